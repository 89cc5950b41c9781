// The grant tools of the stand-in backend. The funding call (typed "call_text",
// else the upload "call_file_id" names) is read as "Key: value" lines into
// seven requirement maps
// ({"status": "found" | "not_stated", "value"}); nothing the call does not
// state is filled in. The project text ("text", else the upload "file_id")
// feeds the planners and writers:
//
// - budget totals from "Label: amount" lines, added as exact decimals (digit
// strings, never
//   floating point), and checked against the call's funding amount when it
//   states one;
// - work packages from "WP1: Title (depends on WP2)" lines, else one per
// project line, each
//   after the one before; milestones spread over "duration_months" (a whole
//   number from 1 to 120 for that tool, 422 otherwise), with spans of more than
//   six months without one flagged;
// - review issues of the proposal against the call's required documents and
// criteria.
//
// Call extraction, budget totals and the two planners are deterministic; the
// other five stand for language-model tools. Missing required inputs answer 422
// "app_input_invalid".
#include "tools/backend/files/docx_writer.h"
#include "tools/backend/files/xlsx_writer.h"
#include "tools/backend/routes/app_dispatch.h"
#include "tools/backend/routes/app_run_parts.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <optional>

namespace quillon::backend {

namespace {

// Turns a request to one of the grant tools into an answer made of Markdown text and a JSON
// content object, with a Word or Excel export for some tools. Each tool function starts with
// readRun, which gathers the call and the project text into a GrantRun and turns away a request
// that lacks what that tool needs. Shared readers then cut the two texts into requirements, list
// items, amounts or work packages, and the tool builds its text and its JSON from the same values.
// Most tools end in finish, which attaches the Word file and lists the inputs; justifyBudget does
// that work itself. Nothing is kept between requests, since the function-local statics are
// constant tables and patterns.
constexpr int kMaxDurationMonths = 120;
// The gap test is strictly greater, so milestones exactly six months apart raise no flag and seven
// months do.
constexpr int kMilestoneGapMonths = 6;
// Limits only the packages made up from plain project lines; a plan that numbers its own packages
// is taken whole, however long it is.
constexpr int kMaxDerivedWorkPackages = 8;
constexpr int kDerivedTitleWords = 8;
// A proposal of 79 words is reported as too short to judge, one of 80 is not.
constexpr int kThinProposalWords = 80;
constexpr qsizetype kMaxBudgetLabelChars = 80;

// --- The call
// -----------------------------------------------------------------------------------

struct RequirementKey {
  // Serves three purposes at once: the field name in the JSON content, the key of Call::stated,
  // and, with underscores turned into spaces, the label in the requirements table. Renaming one
  // changes the answer's format.
  const char *key;
  std::vector<const char *>
      aliases; // normalised: lower case, words joined by "_"
};

// The order here is the row order of the requirements table. readCall stops at the first entry
// whose aliases hold the key, so an alias must not appear under two entries, or the later one
// would never receive it. analyseCall also writes the count of seven into its text.
const std::array<RequirementKey, 7> &requirementKeys() {
  static const std::array<RequirementKey, 7> keys = {{
      {"eligibility",
       {"eligibility", "eligible", "who_can_apply", "eligibility_criteria"}},
      {"funding_amount",
       {"funding_amount", "funding", "amount", "budget", "max_funding",
        "maximum_funding", "grant_size"}},
      {"submission_deadline",
       {"submission_deadline", "deadline", "closing_date", "submission"}},
      {"evaluation_criteria",
       {"evaluation_criteria", "criteria", "evaluation", "assessment",
        "assessment_criteria"}},
      {"required_documents",
       {"required_documents", "documents", "attachments", "annexes"}},
      {"restrictions",
       {"restrictions", "restriction", "exclusions", "limitations"}},
      {"reporting_obligations",
       {"reporting_obligations", "reporting", "reports"}},
  }};
  return keys;
}

// Brings a key as written into the form the alias lists use: "Who can-apply " becomes
// "who_can_apply". Trimming comes first, otherwise outer spaces would turn into underscores and
// the key would match no alias. The budget tool uses the same form to recognise total lines.
QString normalisedKey(const QString &key) {
  static const QRegularExpression kJoin(QStringLiteral("[\\s_\\-]+"));
  return key.trimmed().toLower().replace(kJoin, QStringLiteral("_"));
}

// "Key: value" lines of a text, bullets and bold markers stripped; the key as
// written.
std::vector<std::pair<QString, QString>> keyValueLines(const QString &text) {
  // The key cannot contain a colon, so the split falls on the first one and later colons stay in
  // the value: "Deadline: 1 May, 17:00" gives "Deadline" and "1 May, 17:00". Asterisks are
  // accepted on either side of the colon, which covers both "**Budget**: 5000" and "**Budget:**
  // 5000". A key part longer than 80 characters makes the line fail to match, which keeps long
  // prose sentences with a colon out.
  static const QRegularExpression kLine(QStringLiteral(
      "^[\\-*•\\s]*\\**([^:\\n]{1,80}?)\\**\\s*:\\s*\\**\\s*(.+)$"));
  std::vector<std::pair<QString, QString>> lines;
  for (const QString &line : contentLines(text)) {
    const auto match = kLine.match(line);
    if (match.hasMatch())
      lines.emplace_back(match.captured(1).trimmed(),
                         match.captured(2).trimmed());
  }
  return lines;
}

struct Call {
  QString text;
  // By requirement key; empty when the call does not state it.
  std::map<std::string, QString> stated;

  // Gives an empty string for a requirement the call does not state, and callers test for that
  // with isEmpty() instead of looking into the map.
  QString value(const char *key) const {
    const auto it = stated.find(key);
    return it == stated.end() ? QString() : it->second;
  }
};

// Sorts the key-value lines of the call into requirements through the alias lists; a line whose
// key matches no alias is dropped. An entry is created only on a match, so the size of the map is
// the number of requirements stated, which analyseCall reports.
Call readCall(const QString &text) {
  Call call{.text = text, .stated = {}};
  for (const auto &[key, value] : keyValueLines(text)) {
    const QString normal = normalisedKey(key);
    for (const RequirementKey &requirement : requirementKeys()) {
      // The whole normalised key has to equal an alias. "Funding" is accepted, while "Funding
      // body" is not taken for an amount.
      if (std::find(requirement.aliases.begin(), requirement.aliases.end(),
                    toStd(normal)) == requirement.aliases.end()) {
        continue;
      }
      // A requirement stated on several lines keeps them all, in call order: "Deadline: 1 May" and
      // "Closing date: 3 May" become "1 May; 3 May". The semicolon is also a separator for
      // listItems, so documents listed over several lines still come apart into single items.
      QString &held = call.stated[requirement.key];
      held = held.isEmpty() ? value : held + QStringLiteral("; ") + value;
      break;
    }
  }
  return call;
}

// Writes an entry for every known requirement, stated or not, so a reader of the content can rely
// on the fields being there and look at the status.
void addRequirementMaps(Json &content, const Call &call) {
  for (const RequirementKey &requirement : requirementKeys()) {
    const QString value = call.value(requirement.key);
    content[requirement.key] =
        value.isEmpty() ? Json{{"status", "not_stated"},
                               {"value", "Not stated in the call."}}
                        : Json{{"status", "found"}, {"value", toStd(value)}};
  }
}

std::string requirementsTable(const Call &call) {
  std::string out = "| Requirement | Status | Value |\n|---|---|---|\n";
  for (const RequirementKey &requirement : requirementKeys()) {
    const QString value = call.value(requirement.key);
    // Makes the label from the key: "funding_amount" becomes "Funding amount". Taking the first
    // character relies on no key being empty.
    QString label = QString::fromLatin1(requirement.key).replace(u'_', u' ');
    label[0] = label[0].toUpper();
    out += "| " + toStd(label) + " | " +
           (value.isEmpty() ? "not stated" : "found") + " | " +
           (value.isEmpty() ? std::string("—") : toStd(value)) + " |\n";
  }
  return out;
}

// Items of a listed requirement ("CV; ethics statement, budget table").
QStringList listItems(const QString &value) {
  // Splits on semicolons, commas and the separate lower-case word "and"; the word boundaries keep
  // "and" inside a word such as "standards" from splitting it. A phrase joined by "and" therefore
  // becomes two items, each checked by itself.
  static const QRegularExpression kSeparator(
      QStringLiteral("\\s*(?:[;,]|\\band\\b)\\s*"));
  QStringList items;
  for (const QString &item : value.split(kSeparator, Qt::SkipEmptyParts)) {
    if (!item.trimmed().isEmpty())
      items << item.trimmed();
  }
  return items;
}

// The words of an item that carry its meaning (four letters or more).
QStringList keyWords(const QString &item) {
  // Counts letters and digits of any script. Short words such as "of" or "the" drop out, so they
  // do not decide whether an item is mentioned. An item made only of short words, such as "CV",
  // yields an empty list, which mentions handles separately.
  static const QRegularExpression kWord(QStringLiteral("[\\p{L}\\p{N}]{4,}"));
  QStringList words;
  auto matches = kWord.globalMatch(item.toLower());
  while (matches.hasNext())
    words << matches.next().captured(0);
  return words;
}

// Tells whether a text covers an item by looking for each of its key words anywhere in the text,
// in any order and regardless of case. "Ethics statement" is thus met by "a statement on research
// ethics". The words are matched as substrings, so "statements" also counts for "statement".
bool mentions(const QString &haystack, const QString &item) {
  const QStringList words = keyWords(item);
  const QString lower = haystack.toLower();
  // Without this branch an item with no key words would always count as mentioned, because all_of
  // is true for an empty list. Such an item, "CV" for example, is searched for as a whole instead.
  if (words.isEmpty())
    return lower.contains(item.toLower());
  return std::all_of(words.begin(), words.end(),
                     [&](const QString &word) { return lower.contains(word); });
}

// --- Inputs
// ------------------------------------------------------------------------------------

struct GrantRun {
  // A reference, so a GrantRun must not outlive the request it was read from. projectFile also
  // returns a pointer into that request's files.
  const AppRun &run;
  std::optional<StoredFile> callFile;
  // The request's files followed by the call's upload when there is one; kept only to list the
  // received inputs at the end of the answer.
  std::vector<StoredFile> uploads;
  Call call;
  QString project;

  const StoredFile *projectFile() const {
    return run.files.empty() ? nullptr : &run.files.front();
  }
};

// Bit flags, so a tool that needs both texts passes kNeedsCall | kNeedsProject. A further flag
// would have to be the next free power of two.
constexpr int kNeedsCall = 1;
constexpr int kNeedsProject = 2;

// Collects both texts for a tool and then enforces what the tool declared in needs. A text that is
// not required is still read, so a tool can use it when present; the eligibility check does this
// with the project text.
GrantRun readRun(const AppRun &run, int needs) {
  GrantRun grant{.run = run,
                 .callFile = namedUpload(run, "call_file_id"),
                 .uploads = run.files,
                 .call = {},
                 .project = {}};
  if (grant.callFile)
    grant.uploads.push_back(*grant.callFile);
  grant.call = readCall(typedOrUploaded(
      run, "call_text", grant.callFile ? &*grant.callFile : nullptr));
  grant.project = typedOrUploaded(run, "text", grant.projectFile());
  // The check is on the text that was obtained, not on which field was sent, so an upload that
  // gives no text is refused in the same way as a missing one.
  if ((needs & kNeedsCall) && grant.call.text.isEmpty()) {
    invalidInput("This tool needs the funding call: send \"call_text\" or "
                 "\"call_file_id\".");
  }
  if ((needs & kNeedsProject) && grant.project.isEmpty()) {
    invalidInput("This tool needs the project or proposal text: send \"text\" "
                 "or \"file_id\".");
  }
  return grant;
}

// Says where each text came from. It names the file only when the typed field is blank, following
// the rule that typed text wins over an upload; otherwise it gives the word count of the pasted
// text. A text that is absent gets no line.
std::string sourceLine(const GrantRun &grant) {
  std::string out;
  if (!grant.call.text.isEmpty()) {
    out += "**Call:** " +
           (grant.callFile && trimmed(grant.run.input("call_text")).empty()
                ? toStd(grant.callFile->filename)
                : "pasted text (" + std::to_string(wordCount(grant.call.text)) +
                      " words)") +
           "\n";
  }
  if (!grant.project.isEmpty()) {
    // The extra line break leaves an empty line after the call's line, so Markdown shows the two
    // sources as separate paragraphs.
    out += std::string(out.empty() ? "" : "\n") + "**Project:** " +
           (grant.projectFile() && trimmed(grant.run.input("text")).empty()
                ? toStd(grant.projectFile()->filename)
                : "pasted text (" + std::to_string(wordCount(grant.project)) +
                      " words)") +
           "\n";
  }
  return out;
}

// The answer with its text, the inputs it was given and, when asked for, the
// Word file of it.
AppAnswer finish(const GrantRun &grant, const char *title, const char *filename,
                 std::string text, Json content) {
  // A tool that passes a null filename offers no Word file as its default export. The null is
  // turned into an empty QString here, which is why the filename may be omitted.
  if (!requestedExport(grant.run, filename ? QStringLiteral("docx") : QString())
           .isEmpty()) {
    attachExport(content, QStringLiteral("docx"), QString::fromLatin1(filename),
                 docxBytes(QString::fromLatin1(title), fromStd(text),
                           fromStd(grant.run.appId)));
  }
  // Appended after the export was made, so the Word file holds the answer itself without the list
  // of received inputs. Swapping the two steps would put that list into the document.
  text += inputsReceived(grant.run, grant.uploads);
  return AppAnswer{.text = std::move(text), .content = std::move(content)};
}

// --- Exact decimals
// -----------------------------------------------------------------------------

// A non-negative decimal: digits / 10^scale, digits without leading zeros (at
// least "0").
struct Decimal {
  // Read together with scale: "120050" with scale 2 is 1200.50. Having no leading zeros matters to
  // compare, which takes a longer string for a larger number.
  std::string digits = "0";
  int scale = 0;

  // Expresses the same value with more decimal places by appending zeros: 5 with scale 0 becomes
  // "500" with scale 2. The target must not be below the current scale, because the difference is
  // used as an unsigned count. Called with its own scale, it only strips leading zeros.
  Decimal scaledTo(int target) const {
    Decimal out = *this;
    out.digits.append(static_cast<std::size_t>(target - scale), '0');
    out.scale = target;
    // For a zero value, "000" has no non-zero digit, so the erase removes the whole string and the
    // next check puts back a single "0".
    if (out.digits.size() > 1 && out.digits.front() == '0')
      out.digits.erase(0, out.digits.find_first_not_of('0'));
    if (out.digits.empty())
      out.digits = "0";
    return out;
  }

  std::string text() const {
    std::string padded = digits;
    // Pads small values so that at least one digit stands before the point. With digits "5" and
    // scale 2, two zeros are added, "005", and the result is "0.05".
    if (padded.size() <= static_cast<std::size_t>(scale)) {
      padded.insert(0, static_cast<std::size_t>(scale) - padded.size() + 1,
                    '0');
    }
    if (scale == 0)
      return padded;
    return padded.substr(0, padded.size() - static_cast<std::size_t>(scale)) +
           "." + padded.substr(padded.size() - static_cast<std::size_t>(scale));
  }
};

// Accepts plain digits or properly grouped thousands, with an optional fraction. "1,200.50"
// becomes digits "120050" with scale 2, while "1,20" is refused because a comma must be followed
// by three digits. The fraction's trailing zeros are kept and later show in the printed amount.
std::optional<Decimal> parseDecimal(QString number) {
  static const QRegularExpression kNumber(
      QStringLiteral("^(?:\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.\\d+)?$"));
  number = number.trimmed();
  if (!kNumber.match(number).hasMatch())
    return std::nullopt;
  number.remove(u',');
  const qsizetype point = number.indexOf(u'.');
  Decimal value;
  value.scale = point < 0 ? 0 : static_cast<int>(number.size() - point - 1);
  value.digits =
      toStd(point < 0 ? number : number.left(point) + number.mid(point + 1));
  // The scale stays the same; the call is made to strip leading zeros, so "0.50", held as "050" at
  // this point, ends as "50" with scale 2.
  return value.scaledTo(value.scale);
}

// Adds column by column from the right after bringing both numbers to the larger scale, so length
// is not bound by an integer type. For 0.5 + 0.75 the strings are "50" and "75": 0+5 gives 5, 5+7
// gives 2 carry 1, and the carry gives 1, which reversed is "125", or 1.25.
Decimal add(const Decimal &a, const Decimal &b) {
  const int scale = std::max(a.scale, b.scale);
  const std::string x = a.scaledTo(scale).digits;
  const std::string y = b.scaledTo(scale).digits;
  std::string sum;
  int carry = 0;
  // The carry is part of the condition so that a final carry still gets its own digit after both
  // numbers have run out.
  for (std::size_t i = 0; i < std::max(x.size(), y.size()) || carry; ++i) {
    const int dx = i < x.size() ? x[x.size() - 1 - i] - '0' : 0;
    const int dy = i < y.size() ? y[y.size() - 1 - i] - '0' : 0;
    const int d = dx + dy + carry;
    sum.push_back(static_cast<char>('0' + d % 10));
    carry = d / 10;
  }
  std::reverse(sum.begin(), sum.end());
  return Decimal{.digits = sum, .scale = scale}.scaledTo(scale);
}

// Negative when a < b, zero when equal, positive when a > b.
int compare(const Decimal &a, const Decimal &b) {
  const int scale = std::max(a.scale, b.scale);
  const std::string x = a.scaledTo(scale).digits;
  const std::string y = b.scaledTo(scale).digits;
  // With equal scales and no leading zeros, the longer string is the larger number, and strings of
  // equal length sort as numbers do. For 1000 against 999.5 the strings are "10000" and "9995", so
  // length decides; plain text order would put "9995" higher.
  if (x.size() != y.size())
    return x.size() < y.size() ? -1 : 1;
  return x.compare(y);
}

// An amount as users write it: "50000", "1,200.50", "EUR 3000", "€250", "250
// GBP".
std::optional<Decimal> parseAmount(const QString &value) {
  // The whole value has to be an amount, with at most a currency mark before and after it. "250
  // per month" does not match, and neither does a range. The mark is recognised but not returned;
  // only the number is.
  static const QRegularExpression kAmount(
      QStringLiteral("^(?:[€$£]|EUR|USD|GBP|CHF)?\\s*([0-9][0-9,]*(?:\\.[0-9]+)"
                     "?)\\s*(?:[€$£]|EUR|USD|GBP|CHF)?$"),
      QRegularExpression::CaseInsensitiveOption);
  const auto match = kAmount.match(value.trimmed());
  return match.hasMatch() ? parseDecimal(match.captured(1)) : std::nullopt;
}

// The first amount a sentence names ("Up to EUR 500,000 per project").
std::optional<Decimal> firstAmount(const QString &text) {
  // The grouped form is tried first; in the other order "500,000" would be read as 500. Both forms
  // are ones parseDecimal accepts, so the result is empty only when the text has no digit.
  static const QRegularExpression kNumber(
      QStringLiteral("\\d{1,3}(?:,\\d{3})+(?:\\.\\d+)?|\\d+(?:\\.\\d+)?"));
  const auto match = kNumber.match(text);
  return match.hasMatch() ? parseDecimal(match.captured(0)) : std::nullopt;
}

// --- Work packages
// -------------------------------------------------------------------------------

struct WorkPackage {
  QString id;
  QString title;
  QStringList dependsOn;
};

// Gives declared ids and references the same form, "wp 2" and "WP2" alike, so that dependencies
// can be checked against the list by plain comparison.
QString workPackageId(QString written) {
  return written.remove(QRegularExpression(QStringLiteral("\\s+"))).toUpper();
}

// Looks first for lines that number their own packages. If there is even one, the plan is made of
// those lines alone and the other lines are ignored. Otherwise the packages are derived from the
// project's lines or sentences as a simple chain.
std::vector<WorkPackage> workPackages(const QString &project) {
  static const QRegularExpression kLine(
      QStringLiteral("^[\\-*•\\s]*(WP\\s*\\d+)\\s*[:.\\-–]\\s*(.+)$"),
      QRegularExpression::CaseInsensitiveOption);
  // Captures the whole run of references after the phrase, joined by commas, "&" or "and", with or
  // without brackets; kReference then picks the single ids out of it. "Analysis (depends on WP1
  // and WP2)" gives WP1 and WP2 and leaves the title "Analysis".
  static const QRegularExpression kDepends(
      QStringLiteral("\\(?\\s*(?:depends\\s+on|after|requires|needs)\\s*:?\\s*("
                     "(?:WP\\s*\\d+[\\s,&]*(?:and\\s+)?)+)\\)?"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression kReference(
      QStringLiteral("WP\\s*\\d+"), QRegularExpression::CaseInsensitiveOption);
  std::vector<WorkPackage> packages;
  for (const QString &line : contentLines(project)) {
    const auto match = kLine.match(line);
    if (!match.hasMatch())
      continue;
    WorkPackage wp{.id = workPackageId(match.captured(1)),
                   .title = match.captured(2).trimmed(),
                   .dependsOn = {}};
    if (const auto depends = kDepends.match(wp.title); depends.hasMatch()) {
      auto references = kReference.globalMatch(depends.captured(1));
      while (references.hasNext())
        wp.dependsOn << workPackageId(references.next().captured(0));
      // Cuts the phrase out by its positions in the title, so the title must not be changed before
      // this point. The line after removes punctuation left hanging: "Analysis, after WP1" first
      // becomes "Analysis," and then "Analysis".
      wp.title = (wp.title.left(depends.capturedStart(0)) +
                  wp.title.mid(depends.capturedEnd(0)))
                     .trimmed();
      wp.title.remove(QRegularExpression(QStringLiteral("[\\s,;.]+$")));
    }
    packages.push_back(std::move(wp));
  }
  if (!packages.empty())
    return packages;
  // No numbered plan: the project's own lines, in order, each after the one
  // before.
  QStringList steps = contentLines(project);
  // A text written as one paragraph would give a single package, so it is split into sentences
  // instead.
  if (steps.size() < 2)
    steps = sentences(project, kMaxDerivedWorkPackages);
  for (int i = 0; i < steps.size() && i < kMaxDerivedWorkPackages; ++i) {
    QString title = firstWords(steps[i], kDerivedTitleWords);
    title.remove(
        QRegularExpression(QStringLiteral("^[\\-*•#\\s]+|[\\s,;:.]+$")));
    WorkPackage wp{.id = QStringLiteral("WP%1").arg(i + 1),
                   .title = title,
                   .dependsOn = {}};
    // One package is pushed in each pass, so the last one in the list is the previous step. The
    // first has no predecessor and no dependency.
    if (i > 0)
      wp.dependsOn << packages.back().id;
    packages.push_back(std::move(wp));
  }
  return packages;
}

Json workPackagesJson(const std::vector<WorkPackage> &packages) {
  Json list = Json::array();
  for (const WorkPackage &wp : packages) {
    Json depends = Json::array();
    for (const QString &id : wp.dependsOn)
      depends.push_back(toStd(id));
    list.push_back(Json{{"id", toStd(wp.id)},
                        {"title", toStd(wp.title)},
                        {"depends_on", std::move(depends)}});
  }
  return list;
}

std::string workPackagesText(const std::vector<WorkPackage> &packages) {
  std::string out = "| WP | Title | Depends on |\n|---|---|---|\n";
  QStringList known;
  // The ids are gathered before the rows are written, so a package may depend on one listed
  // further down without a warning.
  for (const WorkPackage &wp : packages)
    known << wp.id;
  // Warnings are collected apart and added after the last row, because text between the rows would
  // break the Markdown table.
  std::string warnings;
  for (const WorkPackage &wp : packages) {
    out += "| " + toStd(wp.id) + " | " + toStd(wp.title) + " | " +
           (wp.dependsOn.isEmpty()
                ? std::string("—")
                : toStd(wp.dependsOn.join(QStringLiteral(", ")))) +
           " |\n";
    for (const QString &id : wp.dependsOn) {
      // Tested before the lookup, since a package's own id is in the known list and a
      // self-reference would otherwise pass unnoticed.
      if (id == wp.id) {
        warnings += "- " + toStd(wp.id) + " depends on itself.\n";
      } else if (!known.contains(id)) {
        warnings += "- " + toStd(wp.id) + " depends on " + toStd(id) +
                    ", which the plan does not list.\n";
      }
    }
  }
  if (!warnings.empty())
    out += "\n**Check the dependencies:**\n\n" + warnings;
  return out;
}

// --- Behaviours
// ----------------------------------------------------------------------------------

AppAnswer analyseCall(const AppRun &run) {
  const GrantRun grant = readRun(run, kNeedsCall);
  Json content = Json::object();
  addRequirementMaps(content, grant.call);
  // The number of different requirements found, not of lines read. The 7 used in the text and the
  // comparison below has to stay equal to the size of requirementKeys().
  const auto stated = static_cast<int>(grant.call.stated.size());
  std::string text =
      "## Funding call analysis\n\n" + sourceLine(grant) + "\n" +
      requirementsTable(grant.call) + "\n" + std::to_string(stated) +
      " of 7 requirements are stated in the call. " +
      (stated < 7 ? "Ask the funder about the others; none is guessed.\n"
                  : "Check each against the official call text.\n");
  return finish(grant, "Funding Call Analyser", "funding-call-analysis.docx",
                std::move(text), std::move(content));
}

AppAnswer checkEligibility(const AppRun &run) {
  const GrantRun grant = readRun(run, kNeedsCall);
  const QString facts = fromStd(run.input("applicant_facts")).trimmed();
  // readRun demands only the call here, because either the typed facts or the project text can
  // serve as evidence; the tool refuses only when both are empty.
  if (facts.isEmpty() && grant.project.isEmpty()) {
    invalidInput(
        "Eligibility checking needs \"applicant_facts\" or the project text.");
  }
  const QString evidence = facts + u'\n' + grant.project;
  const QString rule = grant.call.value("eligibility");
  Json checks = Json::array();
  std::string table = "| Condition | Verdict |\n|---|---|\n";
  int passed = 0;
  int failed = 0;
  const QStringList conditions = listItems(rule);
  for (const QString &condition : conditions) {
    std::string verdict = "unknown";
    const QStringList words = keyWords(condition);
    const QString lower = evidence.toLower();
    // One key word directly after "not " or "no " is enough for a denial. For the condition
    // "registered charity", the facts "we are not registered" contain "not registered" and the
    // verdict is fail.
    const bool denied =
        std::any_of(words.begin(), words.end(), [&](const QString &word) {
          return lower.contains(QStringLiteral("not ") + word) ||
                 lower.contains(QStringLiteral("no ") + word);
        });
    // Denial is tested before mention, because "we are not a charity, nor registered" still
    // contains the condition's words and would pass on those alone. A condition that is neither
    // denied nor mentioned stays unknown.
    if (denied) {
      verdict = "fail";
      ++failed;
    } else if (mentions(evidence, condition)) {
      verdict = "pass";
      ++passed;
    }
    checks.push_back(
        Json{{"condition", toStd(condition)}, {"verdict", verdict}});
    table += "| " + toStd(condition) + " | " + verdict + " |\n";
  }
  // One failure decides the whole; a pass needs every condition to pass. Two passes and one
  // unknown give unknown. The emptiness test matters because with no conditions 0 equals 0, and a
  // call that states no rules would come out as a pass.
  const std::string status =
      failed > 0                                             ? "fail"
      : !conditions.isEmpty() && passed == conditions.size() ? "pass"
                                                             : "unknown";
  Json content = Json::object();
  content["eligibility"] =
      Json{{"status", status},
           {"value", rule.isEmpty() ? "Not stated in the call." : toStd(rule)}};
  // Restrictions are passed on for a person to confirm, with the status "check", and have no
  // effect on the overall verdict.
  const QString restrictions = grant.call.value("restrictions");
  content["restrictions"] =
      restrictions.isEmpty()
          ? Json{{"status", "not_stated"}, {"value", "Not stated in the call."}}
          : Json{{"status", "check"}, {"value", toStd(restrictions)}};
  content["checks"] = std::move(checks);
  std::string text =
      "## Eligibility check\n\n" + sourceLine(grant) +
      "\n**Overall: " + status + "**\n\n" +
      (conditions.isEmpty()
           ? std::string(
                 "The call states no eligibility conditions; ask the funder.\n")
           : table) +
      (restrictions.isEmpty()
           ? std::string()
           : "\n**Restrictions to confirm:** " + toStd(restrictions) + "\n") +
      "\n\"unknown\" means your facts do not say; the funder decides.\n";
  return finish(grant, "Eligibility Checker", nullptr, std::move(text),
                std::move(content));
}

AppAnswer developProposal(const AppRun &run) {
  const GrantRun grant = readRun(run, kNeedsCall | kNeedsProject);
  std::vector<std::pair<QString, QString>> sections = {
      {QStringLiteral("Summary"),
       QStringLiteral(
           "One paragraph: the problem, the aim and the expected outcome.")},
      {QStringLiteral("Objectives"),
       QStringLiteral(
           "Two to four measurable objectives taken from your project text.")},
      {QStringLiteral("Methodology"),
       QStringLiteral(
           "Design, data and analysis; name what is not yet decided.")},
      {QStringLiteral("Work plan"),
       QStringLiteral("Work packages, milestones and deliverables over the "
                      "project's duration.")},
      {QStringLiteral("Impact"),
       QStringLiteral("Who benefits and how; only outcomes you can support.")},
      {QStringLiteral("Budget justification"),
       QStringLiteral("Each cost line with its purpose; your own figures.")},
  };
  // Adds one section for each criterion the call lists, after the fixed ones and in the call's
  // order. A call without criteria leaves the six fixed sections.
  for (const QString &criterion :
       listItems(grant.call.value("evaluation_criteria"))) {
    sections.emplace_back(QStringLiteral("Criterion: ") + criterion,
                          QStringLiteral("Show how the proposal meets \"%1\", "
                                         "with evidence from your project.")
                              .arg(criterion));
  }
  Json list = Json::array();
  std::string text = "## Proposal outline\n\n" + sourceLine(grant) + "\n";
  // JSON and Markdown are filled in the same loop, so both show the same sections in the same
  // order.
  for (const auto &[title, guidance] : sections) {
    list.push_back(
        Json{{"title", toStd(title)}, {"guidance", toStd(guidance)}});
    text += "### " + toStd(title) + "\n\n- " + toStd(guidance) + "\n\n";
  }
  if (const QStringList opening = sentences(grant.project, 2);
      !opening.isEmpty()) {
    text += "**From your text:** " + toStd(opening.join(u' ')) + "\n\n";
  }
  text += "Results and preliminary data are left for you to add; none are "
          "invented.\n";
  Json content = Json::object();
  content["sections"] = std::move(list);
  return finish(grant, "Grant Proposal Developer", "proposal-outline.docx",
                std::move(text), std::move(content));
}

AppAnswer writeAimsImpact(const AppRun &run) {
  const GrantRun grant = readRun(run, kNeedsCall | kNeedsProject);
  static const QRegularExpression kAim(
      QStringLiteral("\\b(aim|aims|objective|goal|we will|to "
                     "(?:test|develop|measure|assess|build|understand))\\b"),
      QRegularExpression::CaseInsensitiveOption);
  // Matches the beginnings of words, so "benefits" and "policymakers" count as well.
  static const QRegularExpression kImpact(
      QStringLiteral("\\b(impact|benefit|policy|society|patients|practice|"
                     "industry|public)\\w*"),
      QRegularExpression::CaseInsensitiveOption);
  // The high limit stands for the whole text. A sentence that matches both patterns appears under
  // aims and under impact.
  const QStringList all = sentences(grant.project, 10000);
  QStringList aims = all.filter(kAim);
  QStringList impact = all.filter(kImpact);
  if (aims.isEmpty())
    aims = all.mid(0, 2);
  Json aimsJson = Json::array();
  Json impactJson = Json::array();
  std::string text =
      "## Aims and impact\n\n" + sourceLine(grant) + "\n### Aims\n\n";
  for (int i = 0; i < aims.size(); ++i) {
    aimsJson.push_back(toStd(aims[i]));
    text += std::to_string(i + 1) + ". " + toStd(aims[i]) + "\n";
  }
  text += "\n### Impact\n\n";
  if (impact.isEmpty()) {
    text += "- Your text names no beneficiaries yet: say who benefits and how, "
            "from your own evidence.\n";
  }
  for (const QString &sentence : impact) {
    impactJson.push_back(toStd(sentence));
    text += "- " + toStd(sentence) + "\n";
  }
  if (const QString criteria = grant.call.value("evaluation_criteria");
      !criteria.isEmpty()) {
    text += "\n**The call assesses:** " + toStd(criteria) + "\n";
  }
  Json content = Json::object();
  content["aims"] = std::move(aimsJson);
  content["impact"] = std::move(impactJson);
  return finish(grant, "Aims & Impact Writer", "aims-and-impact.docx",
                std::move(text), std::move(content));
}

// Sums the project's "Label: amount" lines, then compares the sum with the call's amount and with
// the user's own total. With "Staff: 30,000" and "Travel: 1200.50" the total is 31200.50, carrying
// the larger number of decimals.
AppAnswer justifyBudget(const AppRun &run) {
  const GrantRun grant = readRun(run, kNeedsCall | kNeedsProject);
  std::vector<std::pair<QString, Decimal>> lines;
  QStringList unread;
  Decimal total;
  static const QRegularExpression kDigit(QStringLiteral("\\d"));
  std::optional<Decimal> statedTotal;
  static const QStringList kTotalLabels = {
      QStringLiteral("total"), QStringLiteral("grand_total"),
      QStringLiteral("total_budget"), QStringLiteral("budget_total")};
  for (const auto &[label, value] : keyValueLines(grant.project)) {
    if (label.size() > kMaxBudgetLabelChars)
      continue;
    // The user's own total is checked, not added.
    if (kTotalLabels.contains(normalisedKey(label))) {
      statedTotal = parseAmount(value);
      continue;
    }
    if (const auto amount = parseAmount(value)) {
      lines.emplace_back(label, *amount);
      total = add(total, *amount);
    } else if (value.contains(kDigit)) {
      unread << label + QStringLiteral(": ") + value;
    }
  }
  if (lines.empty()) {
    invalidInput("No budget lines (\"Label: amount\") in the project text; no "
                 "figures are invented.");
  }
  const QString format = requestedExport(run, QStringLiteral("xlsx"));
  const std::optional<Decimal> cap =
      firstAmount(grant.call.value("funding_amount"));
  Json linesJson = Json::array();
  std::string text = "## Budget justification\n\n" + sourceLine(grant) +
                     "\n| Line | Amount |\n|---|---|\n";
  std::vector<QStringList> rows = {
      {QStringLiteral("Label"), QStringLiteral("Amount")}};
  for (const auto &[label, amount] : lines) {
    // Amounts go into the JSON as strings, because a JSON number could be read as floating point
    // and lose its exact digits.
    linesJson.push_back(
        Json{{"label", toStd(label)}, {"amount", amount.text()}});
    text += "| " + toStd(label) + " | " + amount.text() + " |\n";
    rows.push_back({label, fromStd(amount.text())});
  }
  text += "| **Total** | **" + total.text() + "** |\n";
  rows.push_back({QStringLiteral("Total"), fromStd(total.text())});
  Json budget;
  budget["lines"] = std::move(linesJson);
  budget["total"] = total.text();
  budget["cap"] = cap ? Json(cap->text()) : Json(nullptr);
  // Null means there was no cap to check against, which differs from false, a total above the cap.
  // A total equal to the cap is within it.
  budget["within_cap"] = cap ? Json(compare(total, *cap) <= 0) : Json(nullptr);
  if (cap) {
    text += compare(total, *cap) <= 0
                ? "\nThe total is within the call's funding amount (" +
                      cap->text() + ").\n"
                : "\n**The total exceeds the call's funding amount (" +
                      cap->text() + ").**\n";
  } else {
    text += "\nThe call states no funding amount to check the total against.\n";
  }
  // Compared by value, not by spelling, so a stated total of 31200.5 agrees with a sum of
  // 31200.50.
  if (statedTotal && compare(*statedTotal, total) != 0) {
    text += "\n**Your stated total (" + statedTotal->text() +
            ") differs from the sum of the lines (" + total.text() + ").**\n";
  }
  if (!unread.isEmpty()) {
    text += "\n**Not counted** (the amount could not be read; write it as "
            "12500 or 12,500.00):\n\n";
    for (const QString &line : unread)
      text += "- " + toStd(line) + "\n";
  }
  text += "\nTotals are computed in exact decimals from your lines only.\n" +
          inputsReceived(run, grant.uploads);
  Json content = Json::object();
  content["budget"] = std::move(budget);
  // This tool does not go through finish, since its file is a spreadsheet; for that reason it adds
  // the received inputs itself just above. The rows are moved into the sheet, so nothing may read
  // them afterwards.
  if (!format.isEmpty()) {
    attachExport(
        content, format, QStringLiteral("budget-justification.xlsx"),
        xlsxBytes({XlsxSheet{QStringLiteral("Budget"), std::move(rows)}}));
  }
  return AppAnswer{.text = std::move(text), .content = std::move(content)};
}

AppAnswer planWorkPackages(const AppRun &run) {
  const GrantRun grant = readRun(run, kNeedsProject);
  const std::vector<WorkPackage> packages = workPackages(grant.project);
  Json content = Json::object();
  content["work_packages"] = workPackagesJson(packages);
  return finish(grant, "Work Package Planner", nullptr,
                "## Work packages\n\n" + sourceLine(grant) + "\n" +
                    workPackagesText(packages),
                std::move(content));
}

AppAnswer planMilestones(const AppRun &run) {
  const GrantRun grant = readRun(run, kNeedsProject);
  const QString written = fromStd(run.input("duration_months")).trimmed();
  if (written.isEmpty())
    invalidInput("The milestone planner needs \"duration_months\".");
  static const QRegularExpression kWhole(QStringLiteral("^\\d{1,3}$"));
  // The pattern refuses signs, decimals and units before the conversion. Anything it refuses
  // becomes 0, which the range check below rejects with the same message as a number out of range.
  const int duration = kWhole.match(written).hasMatch() ? written.toInt() : 0;
  if (duration < 1 || duration > kMaxDurationMonths) {
    invalidInput(
        "\"duration_months\" must be a whole number of months from 1 to 120.");
  }
  const std::vector<WorkPackage> packages = workPackages(grant.project);
  const auto count = static_cast<int>(packages.size());
  Json milestones = Json::array();
  Json gaps = Json::array();
  std::string table = "| Milestone | Month | Title | WP |\n|---|---|---|---|\n";
  std::string gapText;
  int previous = 0;
  for (int i = 0; i < count; ++i) {
    // Spreads the milestones evenly and rounds to the nearest month; adding count / 2 does the
    // rounding in integers. For 12 months and 5 packages the months are 2, 5, 7, 10 and 12, and
    // the last always falls on the full duration. The minimum of 1 covers short projects: 1 month
    // and 4 packages would put the first at month 0. The division sits inside the loop, so an
    // empty plan never reaches it.
    const int month = std::max(1, (duration * (i + 1) + count / 2) / count);
    const std::string id = "M" + std::to_string(i + 1);
    const std::string title =
        toStd(packages[static_cast<std::size_t>(i)].title) + " complete";
    const std::string wp = toStd(packages[static_cast<std::size_t>(i)].id);
    milestones.push_back(Json{
        {"id", id}, {"month", month}, {"title", title}, {"linked_wp", wp}});
    table += "| " + id + " | " + std::to_string(month) + " | " + title + " | " +
             wp + " |\n";
    // Counted from month 0, so a late first milestone is flagged too. With 24 months and 3
    // packages the milestones fall on 8, 16 and 24, and all three spans are reported.
    if (month - previous > kMilestoneGapMonths) {
      gaps.push_back(Json{{"from_month", previous}, {"to_month", month}});
      gapText += "- No milestone between month " + std::to_string(previous) +
                 " and month " + std::to_string(month) +
                 ": add a progress check.\n";
    }
    // Updated for each milestone, flagged or not, so every span is measured from its direct
    // predecessor.
    previous = month;
  }
  Json content = Json::object();
  content["work_packages"] = workPackagesJson(packages);
  content["milestones"] = std::move(milestones);
  content["gaps"] = std::move(gaps);
  std::string text =
      "## Milestones over " + std::to_string(duration) + " months\n\n" +
      sourceLine(grant) + "\n" + table +
      (gapText.empty()
           ? "\nNo span of more than six months without a milestone.\n"
           : "\n**Gaps flagged:**\n\n" + gapText);
  return finish(grant, "Milestone Planner", nullptr, std::move(text),
                std::move(content));
}

AppAnswer assessRisks(const AppRun &run) {
  const GrantRun grant = readRun(run, kNeedsProject);
  struct Risk {
    const char *pattern;
    const char *risk;
    const char *likelihood;
    const char *impact;
    const char *mitigation;
  };
  // Each entry is added when its pattern occurs in the project text, at most once however many
  // words match. The patterns are word stems without boundaries, so "laborator" finds both
  // "laboratory" and "laboratories". Likelihood and impact are fixed ratings and do not depend on
  // the project.
  static const std::vector<Risk> risks = {
      {"recruit|participant|patient|cohort|volunteer",
       "Recruitment falls short of the target", "medium", "high",
       "Pre-screen sites, open a second recruitment channel and track "
       "enrolment monthly."},
      {"data|dataset|database|records", "Data access or quality is delayed",
       "medium", "high",
       "Agree data-sharing terms before the start and keep a public fallback "
       "dataset."},
      {"staff|postdoc|student|hire|personnel|researcher",
       "Key staff leave or are hired late", "low", "high",
       "Document methods as you go and plan overlapping handovers."},
      {"equipment|instrument|device|laborator|sensor",
       "Equipment arrives late or fails", "low", "medium",
       "Order early, keep a service contract and book shared facilities as "
       "backup."},
      {"ethic|consent|approval|irb",
       "Ethics approval takes longer than planned", "medium", "medium",
       "Submit in the first month and start with the tasks that need no "
       "approval."},
      {"partner|collaborat|consortium|industry",
       "A partner withdraws or delivers late", "low", "medium",
       "Sign a consortium agreement with named deliverables and exit terms."},
  };
  Json list = Json::array();
  std::string text =
      "## Risk register\n\n" + sourceLine(grant) +
      "\n| Risk | Likelihood | Impact | Mitigation |\n|---|---|---|---|\n";
  // Writes a risk to the JSON list and to the table together, so the two cannot drift apart. It
  // captures both by reference and must not be called after the list has been moved into the
  // content.
  const auto addRisk = [&](const Risk &r) {
    list.push_back(Json{{"risk", r.risk},
                        {"likelihood", r.likelihood},
                        {"impact", r.impact},
                        {"mitigation", r.mitigation}});
    text += std::string("| ") + r.risk + " | " + r.likelihood + " | " +
            r.impact + " | " + r.mitigation + " |\n";
  };
  for (const Risk &r : risks) {
    if (grant.project.contains(
            QRegularExpression(QString::fromLatin1(r.pattern),
                               QRegularExpression::CaseInsensitiveOption))) {
      addRisk(r);
    }
  }
  // Added whatever the project says, so the register is never empty. The pattern is left blank
  // because addRisk does not read it.
  addRisk(Risk{
      "", "The schedule slips", "medium", "medium",
      "Keep a time buffer of about 10% and review milestones each quarter."});
  Json content = Json::object();
  content["risks"] = std::move(list);
  return finish(grant, "Risk Assessment", nullptr, std::move(text),
                std::move(content));
}

// Collects issues in a fixed order: missing documents, criteria not covered, length, strong
// claims, then one general suggestion. Documents and criteria are checked with mentions, so an
// item counts as addressed once its key words appear in the proposal; how well it is treated is
// not judged.
AppAnswer reviewProposal(const AppRun &run) {
  const GrantRun grant = readRun(run, kNeedsCall | kNeedsProject);
  Json issues = Json::array();
  const auto issue = [&](const char *kind, const char *severity,
                         const QString &title, const QString &detail) {
    issues.push_back(Json{{"kind", kind},
                          {"severity", severity},
                          {"title", toStd(title)},
                          {"detail", toStd(detail)}});
  };
  // Requirements the call does not state give an empty list, so they raise no issue here; the
  // table at the end still shows them as not stated.
  for (const QString &document :
       listItems(grant.call.value("required_documents"))) {
    if (!mentions(grant.project, document)) {
      issue("compliance", "major",
            QStringLiteral("Required document not addressed"),
            QStringLiteral(
                "The call asks for \"%1\"; the proposal does not mention it.")
                .arg(document));
    }
  }
  for (const QString &criterion :
       listItems(grant.call.value("evaluation_criteria"))) {
    if (!mentions(grant.project, criterion)) {
      issue(
          "merit", "minor",
          QStringLiteral("Criterion not addressed: ") + criterion,
          QStringLiteral("Say how the proposal meets \"%1\".").arg(criterion));
    }
  }
  if (const int words = wordCount(grant.project); words < kThinProposalWords) {
    issue(
        "merit", "major", QStringLiteral("Too short to judge merit"),
        QStringLiteral(
            "%1 words; state the aims, the methods and the expected outcomes.")
            .arg(words));
  }
  static const QRegularExpression kClaim(
      QStringLiteral(
          "\\b(proven|revolutionary|first ever|guaranteed?|unprecedented|will "
          "(?:cure|solve|eliminate))\\b"),
      QRegularExpression::CaseInsensitiveOption);
  // Each sentence with a strong claim gets its own issue, with the sentence as its detail so the
  // user can find it.
  for (const QString &sentence :
       sentences(grant.project, 10000).filter(kClaim)) {
    issue("evidence", "minor", QStringLiteral("Claim without evidence"),
          sentence);
  }
  // Added to every review, so the issue list always has at least one entry.
  issue("improvement", "minor", QStringLiteral("Lead with the aims"),
        QStringLiteral("Reviewers read the opening first: name the aims and "
                       "the expected impact there."));
  std::string text = "## Proposal review\n\n" + sourceLine(grant) + "\n";
  // The text is made from the finished issue list, so it has to be written before the list is
  // moved into the content below.
  for (const Json &i : issues) {
    text += "- **[" + i.at("kind").get<std::string>() + "/" +
            i.at("severity").get<std::string>() + "] " +
            i.at("title").get<std::string>() +
            "**: " + i.at("detail").get<std::string>() + "\n";
  }
  text += "\n### Call requirements\n\n" + requirementsTable(grant.call);
  Json content = Json::object();
  addRequirementMaps(content, grant.call);
  content["issues"] = std::move(issues);
  return finish(grant, "Grant Proposal Reviewer", "proposal-review.docx",
                std::move(text), std::move(content));
}

} // namespace

// Ties each tool id to the function that answers it. The tools that stand for language models pass
// AppCompute::generative, and the others leave the compute kind at the default of add. A new tool
// needs an entry here to be registered with the dispatcher.
void addGrantsBehaviours(AppDispatch &dispatch) {
  dispatch.add("qx_funding_call_analyser", analyseCall);
  dispatch.add("qx_eligibility_checker", checkEligibility,
               AppCompute::generative);
  dispatch.add("qx_grant_proposal_developer", developProposal,
               AppCompute::generative);
  dispatch.add("qx_aims_impact_writer", writeAimsImpact,
               AppCompute::generative);
  dispatch.add("qx_budget_justification", justifyBudget);
  dispatch.add("qx_work_package_planner", planWorkPackages);
  dispatch.add("qx_milestone_planner", planMilestones);
  dispatch.add("qx_risk_assessment", assessRisks, AppCompute::generative);
  dispatch.add("qx_grant_proposal_reviewer", reviewProposal,
               AppCompute::generative);
}

} // namespace quillon::backend
