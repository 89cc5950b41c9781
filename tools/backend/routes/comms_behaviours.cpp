// The research communication tools of the stand-in backend. Every tool works
// from the research content ("text", else the upload "file_id") and only
// rearranges what it says: the sentences are sorted into background, methods,
// results and conclusions by their wording, and a part the source does not
// cover is marked for the author to fill, never written for them.
//
// The poster and graphical-abstract planners give content plans, not artwork;
// the presentation tool gives a slide outline in one of the ten slide looks
// ("theme", "ocean" when not sent; any other id answers 422) and, asked for
// "pptx", a real deck of it. These three are deterministic; the abstract,
// impact, public-engagement and seminar writers stand for language-model tools.
#include "tools/backend/files/docx_writer.h"
#include "tools/backend/files/pptx_writer.h"
#include "tools/backend/routes/app_dispatch.h"
#include "tools/backend/routes/app_run_parts.h"

#include <QRegularExpression>

#include <array>

namespace quillon::backend {

namespace {

// Turns research text into abstracts, plans, outlines and summaries by sorting its sentences into
// four parts and laying them out in fixed templates. A behaviour first calls readRun, which finds
// the content, refuses an empty one and sorts it, then builds the Markdown text and the JSON
// content side by side from the same sentences. Most behaviours end in finish, which makes the
// Word export and adds the list of inputs; the presentation does these steps itself because its
// export is a deck. Nothing is kept between runs except constant patterns and texts.
constexpr int kMaxPointsPerPart = 4;
// Compared with "greater than": an abstract of exactly 300 words gets no advice, one of 301 does.
constexpr int kAbstractWordLimit = 300;
constexpr int kLongWordLetters = 12;
constexpr int kPointsPerSlide = 3;
// Limits the slides made from the sorted parts. The closing "Questions" slide comes on top, so
// such a deck has at most nine; an author's own outline is not cut here.
constexpr int kMaxSlides = 8;
constexpr int kSeminarTalkingPoints = 5;
constexpr qsizetype kMaxFileStemChars = 80;

// --- The content
// ---------------------------------------------------------------------------------

enum class Part { background, methods, results, conclusions };

// Holds each sentence twice: once in the part it was sorted into, and once in "all", which keeps
// the order of the source. The array is indexed by the numeric value of Part, so a new Part needs
// a larger array.
struct Sorted {
  std::array<QStringList, 4> parts;
  QStringList all;

  const QStringList &operator[](Part part) const {
    return parts[static_cast<std::size_t>(part)];
  }
};

// Puts each sentence into exactly one part. The tests run from conclusions through results to
// methods, and the first match wins; what matches nothing is background. "The results suggest a
// benefit." holds a word of two lists and goes to conclusions, and "In the survey, 40% agreed."
// goes to results, not methods.
Sorted sortSentences(const QString &content) {
  // The closing word boundary means whole words only: "design" counts, "designed" does not.
  static const QRegularExpression kMethods(
      QStringLiteral("\\b(method|methods|we used|we "
                     "measured|participants|sample|design|recruited|survey|"
                     "interview|randomi[sz]ed|cohort)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  // This pattern has no closing word boundary, unlike the other two. A boundary after "%" would
  // fail before a space, so "40% of" would be missed. It also lets longer forms such as
  // "significantly" match.
  static const QRegularExpression kResults(
      QStringLiteral("\\b(result|results|found|showed|shows|increased?|"
                     "decreased?|rose|fell|significant|\\d+(?:\\.\\d+)?\\s*%)"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression kConclusions(
      QStringLiteral("\\b(conclude|conclusion|suggests?|implications?|"
                     "therefore|in summary|we recommend)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  Sorted sorted;
  sorted.all = sentences(content, 10000);
  for (const QString &sentence : sorted.all) {
    Part part = Part::background;
    if (sentence.contains(kConclusions)) {
      part = Part::conclusions;
    } else if (sentence.contains(kResults)) {
      part = Part::results;
    } else if (sentence.contains(kMethods)) {
      part = Part::methods;
    }
    sorted.parts[static_cast<std::size_t>(part)] << sentence;
  }
  return sorted;
}

// One shared text for all gaps, so a part the source lacks looks the same in each tool.
const QString &missingPart() {
  static const QString text =
      QStringLiteral("[Not in your source: add it yourself.]");
  return text;
}

// Holds a reference to the run, not a copy, so it must not outlive the AppRun it was made from.
// The behaviours use it only inside their own call.
struct CommsRun {
  const AppRun &run;
  QString content;
  Sorted sorted;

  // Only the first upload counts as the source; null when the run has none.
  const StoredFile *file() const {
    return run.files.empty() ? nullptr : &run.files.front();
  }
};

// Typed text wins over the upload. When neither gives any content the run ends here with a 422, so
// the behaviours can rely on content that is not empty.
CommsRun readRun(const AppRun &run) {
  const StoredFile *file = run.files.empty() ? nullptr : &run.files.front();
  QString content = typedOrUploaded(run, "text", file);
  if (content.isEmpty())
    invalidInput(
        "This tool needs research content: send \"text\" or \"file_id\".");
  // Must come before the content is moved into the result below, as sorting reads it.
  Sorted sorted = sortSentences(content);
  return CommsRun{
      .run = run, .content = std::move(content), .sorted = std::move(sorted)};
}

// Follows the same preference as typedOrUploaded: the file is named only when the typed text is
// blank. With both sent, the line reads like "pasted text (120 words)", because the typed text is
// what was used.
std::string sourceLine(const CommsRun &comms) {
  const bool fromFile =
      comms.file() && trimmed(comms.run.input("text")).empty();
  return "**Source:** " +
         (fromFile ? toStd(comms.file()->filename)
                   : "pasted text (" +
                         std::to_string(wordCount(comms.content)) + " words)") +
         "\n";
}

// One block of a plan. The same list of panels feeds panelsJson and panelsText, so the structured
// content and the readable text agree.
struct Panel {
  QString title;
  QStringList points;
};

Json panelsJson(const std::vector<Panel> &panels) {
  Json list = Json::array();
  for (const Panel &panel : panels) {
    Json points = Json::array();
    for (const QString &point : panel.points)
      points.push_back(toStd(point));
    list.push_back(
        Json{{"title", toStd(panel.title)}, {"points", std::move(points)}});
  }
  return list;
}

std::string panelsText(const std::vector<Panel> &panels) {
  std::string out;
  for (const Panel &panel : panels) {
    out += "### " + toStd(panel.title) + "\n\n";
    for (const QString &point : panel.points)
      out += "- " + toStd(point) + "\n";
    out += "\n";
  }
  return out;
}

// The result is never empty: no sentences give the one marker for a missing part, and seven
// sentences give the first four.
QStringList pointsOf(const QStringList &sentences) {
  return sentences.isEmpty() ? QStringList{missingPart()}
                             : sentences.mid(0, kMaxPointsPerPart);
}

// The answer with its text, the inputs it was given and, when asked for, the
// Word file of it.
AppAnswer finish(const CommsRun &comms, const char *title, const char *filename,
                 std::string text, Json content) {
  // A null filename means that the tool has no file to offer; the empty format then makes
  // requestedExport refuse any export. The call is made on each run, so a wrong format is refused
  // and not ignored.
  if (!requestedExport(comms.run, filename ? QStringLiteral("docx") : QString())
           .isEmpty()) {
    // Built before the inputs are appended to the text, so the Word file holds the result alone.
    // Swapping the two steps would put the inputs list into the document.
    attachExport(content, QStringLiteral("docx"), QString::fromLatin1(filename),
                 docxBytes(QString::fromLatin1(title), fromStd(text),
                           fromStd(comms.run.appId)));
  }
  text += inputsReceived(comms.run, comms.run.files);
  return AppAnswer{.text = std::move(text), .content = std::move(content)};
}

// The deck's file name from its title: no path characters, no leading dots (a
// hidden file, or
// ".." with the extension) and none at the end, at most 80 characters before
// ".pptx".
QString deckFileName(const QString &title) {
  // The start also loses hyphens, the end only dots and white space.
  static const QRegularExpression kEdgeDots(
      QStringLiteral("^[.\\s-]+|[.\\s]+$"));
  const QString fallback = QStringLiteral("research-presentation");
  // The cut to 80 characters comes before the trimming, because it can leave a dot or a space at
  // the new end. Trimming can also empty the stem, as with "...", and then the fallback name is
  // used.
  const QString stem =
      safeFileStem(title, fallback).left(kMaxFileStemChars).remove(kEdgeDots);
  return (stem.isEmpty() ? fallback : stem) + QStringLiteral(".pptx");
}

// --- Behaviours
// ----------------------------------------------------------------------------------

AppAnswer writeAbstract(const AppRun &run) {
  const CommsRun comms = readRun(run);
  // Fixes the order of the sections, whatever order the source has them in.
  const std::vector<std::pair<const char *, Part>> order = {
      {"Background", Part::background},
      {"Methods", Part::methods},
      {"Results", Part::results},
      {"Conclusions", Part::conclusions}};
  Json sections = Json::array();
  std::string body;
  for (const auto &[title, part] : order) {
    const QStringList &found = comms.sorted[part];
    // At most four sentences per section; an empty part gets the marker, so all four sections are
    // present in each answer.
    const QString text = found.isEmpty()
                             ? missingPart()
                             : found.mid(0, kMaxPointsPerPart).join(u' ');
    sections.push_back(Json{{"title", title}, {"text", toStd(text)}});
    body += std::string("**") + title + ":** " + toStd(text) + "\n\n";
  }
  // Counted on the assembled body, so the four headings add one word each and a marker for a
  // missing part adds seven. The title, source and conference lines are not counted.
  const int words = wordCount(fromStd(body));
  std::string text = "## Conference abstract\n\n" + sourceLine(comms);
  if (const std::string conference = trimmed(run.input("conference"));
      !conference.empty()) {
    text += "\n**Conference:** " + conference + "\n";
  }
  text += "\n" + body + "*" + std::to_string(words) + " words.*" +
          (words > kAbstractWordLimit ? " Most conferences cap abstracts at "
                                        "250 to 300 words: shorten it.\n"
                                      : "\n");
  Json content = Json::object();
  content["kind"] = "abstract";
  content["sections"] = std::move(sections);
  content["word_count"] = words;
  return finish(comms, "Conference Abstract Writer", "conference-abstract.docx",
                std::move(text), std::move(content));
}

AppAnswer planPoster(const AppRun &run) {
  const CommsRun comms = readRun(run);
  // The title panel takes the first sentence of the source, whichever part it was sorted into, so
  // the same sentence can appear again in a later panel.
  const std::vector<Panel> panels = {
      {QStringLiteral("Title and authors"),
       {comms.sorted.all.isEmpty() ? missingPart() : comms.sorted.all.front()}},
      {QStringLiteral("Introduction"),
       pointsOf(comms.sorted[Part::background])},
      {QStringLiteral("Methods"), pointsOf(comms.sorted[Part::methods])},
      {QStringLiteral("Results"), pointsOf(comms.sorted[Part::results])},
      {QStringLiteral("Conclusions"),
       pointsOf(comms.sorted[Part::conclusions])},
      {QStringLiteral("References and contact"),
       {QStringLiteral("Your key references and a QR code to the paper.")}},
  };
  std::string text =
      "## Poster content plan\n\n" + sourceLine(comms) + "\n" +
      panelsText(panels) +
      "Content plan only: the layout, figures and artwork are yours to make.\n";
  Json content = Json::object();
  content["kind"] = "poster_plan";
  content["panels"] = panelsJson(panels);
  return finish(comms, "Scientific Poster Assistant",
                "poster-content-plan.docx", std::move(text),
                std::move(content));
}

AppAnswer planGraphicalAbstract(const AppRun &run) {
  const CommsRun comms = readRun(run);
  // One sentence per panel, where the poster takes up to four. The lambda returns a copy, so the
  // panels do not depend on the sorted lists.
  const auto first = [](const QStringList &found) {
    return found.isEmpty() ? missingPart() : found.front();
  };
  const std::vector<Panel> panels = {
      {QStringLiteral("1. Problem"),
       {first(comms.sorted[Part::background]),
        QStringLiteral("Visual: the setting, one icon.")}},
      {QStringLiteral("2. Approach"),
       {first(comms.sorted[Part::methods]),
        QStringLiteral("Visual: the method as an arrow of steps.")}},
      {QStringLiteral("3. Key finding"),
       {first(comms.sorted[Part::results]),
        QStringLiteral("Visual: one chart of your own data.")}},
      {QStringLiteral("4. Implication"),
       {first(comms.sorted[Part::conclusions]),
        QStringLiteral("Visual: who benefits.")}},
  };
  std::string text = "## Graphical abstract layout\n\n" + sourceLine(comms) +
                     "\nFour panels, left to right:\n\n" + panelsText(panels) +
                     "Layout plan only: no images are generated, and no data "
                     "is drawn that your source does not hold.\n";
  Json content = Json::object();
  content["kind"] = "graphical_abstract_plan";
  content["panels"] = panelsJson(panels);
  // The null filename tells finish that this plan has no export: a run that sends "export" is
  // answered with a 422.
  return finish(comms, "Graphical Abstract Planner", nullptr, std::move(text),
                std::move(content));
}

AppAnswer outlinePresentation(const AppRun &run) {
  const CommsRun comms = readRun(run);
  const QString theme = fromStd(trimmed(run.input("theme")));
  // A blank theme falls back to "ocean"; a name that is sent must be known, and the null check
  // below has to come before look is used.
  const DeckLook *look =
      deckLook(theme.isEmpty() ? QStringLiteral("ocean") : theme);
  if (!look)
    invalidInput("Unknown slide look \"" + toStd(theme) + "\".");
  // Asked for before any slide is built, so a wrong format fails early. The result is kept and
  // decides at the end whether a deck is attached.
  const QString format = requestedExport(run, QStringLiteral("pptx"));
  const QString title = fromStd(trimmed(run.input("title")));
  const QString deckTitle =
      title.isEmpty() ? QStringLiteral("Research presentation") : title;
  std::vector<DeckSlide> slides;
  // With the multiline option "^" matches at the start of each line, so one line beginning with
  // "## " anywhere is enough. "###" does not match, because white space must follow the second
  // sign.
  if (comms.content.contains(QRegularExpression(
          QStringLiteral("^##\\s"), QRegularExpression::MultilineOption))) {
    // An outline of the author's own keeps its slides.
    slides = outlineSlides(comms.content);
  } else {
    const std::vector<std::pair<const char *, Part>> order = {
        {"Background", Part::background},
        {"Methods", Part::methods},
        {"Results", Part::results},
        {"Conclusions", Part::conclusions}};
    for (const auto &[heading, part] : order) {
      const QStringList &found = comms.sorted[part];
      // A part without sentences gets no slide here, while the other tools show the marker for it.
      if (found.isEmpty())
        continue;
      // Cuts a part into slides of three points: seven results give slides of 3, 3 and 1, the last
      // two marked "(cont.)". The limit counts the slides of all parts together, so once eight
      // exist the remaining sentences get none.
      for (int i = 0;
           i < found.size() && static_cast<int>(slides.size()) < kMaxSlides;
           i += kPointsPerSlide) {
        const QString suffix = i == 0 ? QString() : QStringLiteral(" (cont.)");
        slides.push_back(
            DeckSlide{.title = QString::fromLatin1(heading) + suffix,
                      .points = found.mid(i, kPointsPerSlide),
                      .paragraphs = {}});
      }
    }
    // Added outside the loop, so the limit cannot push the closing slide out.
    slides.push_back(DeckSlide{.title = QStringLiteral("Questions"),
                               .points = {QStringLiteral("Thank you.")},
                               .paragraphs = {}});
  }
  std::string text = "# " + toStd(deckTitle) + "\n\n" + sourceLine(comms) +
                     "\n**Slide look:** " + toStd(look->name) + "\n\n";
  Json slidesJson = Json::array();
  // Writes each slide into the text and the JSON in one pass. The text also shows a slide's
  // paragraphs; the JSON carries the title and the points.
  for (const DeckSlide &slide : slides) {
    text += "## " + toStd(slide.title) + "\n\n";
    Json points = Json::array();
    for (const QString &point : slide.points) {
      text += "- " + toStd(point) + "\n";
      points.push_back(toStd(point));
    }
    for (const QString &paragraph : slide.paragraphs)
      text += toStd(paragraph) + "\n";
    text += "\n";
    slidesJson.push_back(
        Json{{"title", toStd(slide.title)}, {"points", std::move(points)}});
  }
  Json content = Json::object();
  content["kind"] = "presentation";
  content["theme"] = toStd(look->id);
  content["slides"] = std::move(slidesJson);
  // The deck is built from the slides, not from the text, so the source line and the inputs list
  // do not get into it.
  if (!format.isEmpty()) {
    attachExport(content, format, deckFileName(deckTitle),
                 pptxBytes(deckTitle, slides, *look));
  }
  text += inputsReceived(run, run.files);
  return AppAnswer{.text = std::move(text), .content = std::move(content)};
}

AppAnswer summariseImpact(const AppRun &run) {
  const CommsRun comms = readRun(run);
  // Shares "suggest" with the pattern for conclusions, so "This suggests a link." is both sorted
  // as a conclusion and listed as uncertain.
  static const QRegularExpression kHedge(
      QStringLiteral("\\b(may|might|could|suggests?|uncertain|preliminary|"
                     "limited|likely|possibly|not yet)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  const std::string audience = trimmed(run.input("audience")).empty()
                                   ? "stakeholders"
                                   : trimmed(run.input("audience"));
  // Searches all sentences, not one part, and keeps their order. Results and conclusions are cut
  // to four points each; this list is not cut, so no stated doubt is dropped.
  const QStringList hedged = comms.sorted.all.filter(kHedge);
  std::string text = "## Impact summary for " + audience + "\n\n" +
                     sourceLine(comms) + "\n### What the research found\n\n";
  for (const QString &point : pointsOf(comms.sorted[Part::results]))
    text += "- " + toStd(point) + "\n";
  text += "\n### Why it matters to " + audience + "\n\n";
  for (const QString &point : pointsOf(comms.sorted[Part::conclusions]))
    text += "- " + toStd(point) + "\n";
  text += "\n### What is still uncertain\n\n";
  // The section is not left empty: without a hedged sentence it tells the author not to add
  // certainty.
  if (hedged.isEmpty()) {
    text += "- The source states no uncertainty; do not add certainty it does "
            "not claim.\n";
  }
  for (const QString &sentence : hedged)
    text += "- " + toStd(sentence) + "\n";
  Json content = Json::object();
  content["kind"] = "impact_summary";
  content["audience"] = audience;
  return finish(comms, "Research Impact Summariser", "impact-summary.docx",
                std::move(text), std::move(content));
}

AppAnswer writePublicEngagement(const AppRun &run) {
  const CommsRun comms = readRun(run);
  // The limit is filled into the pattern, which then asks for whole words of 12 letters or more:
  // "participants" has 12 and is listed, "significant" has 11 and is not.
  static const QRegularExpression kWord(
      QStringLiteral("\\b\\p{L}{%1,}\\b").arg(kLongWordLetters));
  QStringList jargon;
  auto matches = kWord.globalMatch(comms.content);
  while (matches.hasNext()) {
    // Lower-cased before the comparison, so "Participants" and "participants" give one entry. The
    // list keeps the order in which the words first appear.
    const QString word = matches.next().captured(0).toLower();
    if (!jargon.contains(word))
      jargon << word;
  }
  std::string text =
      "## Our research in plain words\n\n" + sourceLine(comms) + "\n";
  for (const auto &[heading, part] : std::vector<std::pair<const char *, Part>>{
           {"Why we did this", Part::background},
           {"What we did", Part::methods},
           {"What we found", Part::results},
           {"What it means", Part::conclusions}}) {
    // The points are joined into running text, as this piece is to be read as prose; a missing
    // part shows the marker.
    text += std::string("### ") + heading + "\n\n" +
            toStd(pointsOf(comms.sorted[part]).join(u' ')) + "\n\n";
  }
  if (!jargon.isEmpty()) {
    text += "**Words to explain for a general audience:** " +
            toStd(jargon.join(QStringLiteral(", "))) + "\n";
  }
  Json content = Json::object();
  content["kind"] = "public_engagement";
  // Always present in the content, as an empty array when no long word was found, while the text
  // then leaves its line out.
  Json words = Json::array();
  for (const QString &word : jargon)
    words.push_back(toStd(word));
  content["jargon"] = std::move(words);
  return finish(comms, "Public Engagement Writer", "public-engagement.docx",
                std::move(text), std::move(content));
}

AppAnswer planSeminar(const AppRun &run) {
  const CommsRun comms = readRun(run);
  // The minutes add up to 5 + 10 + 10 + 15 + 15 + 5 = 60. The agenda heading states 60 as fixed
  // text, so a change here needs one there.
  const std::vector<std::pair<int, const char *>> agenda = {
      {5, "Welcome and aims of the session"},
      {10, "Background"},
      {10, "Methods"},
      {15, "Findings"},
      {15, "Discussion"},
      {5, "Close and next steps"}};
  Json agendaJson = Json::array();
  std::string text =
      "## Seminar plan\n\n" + sourceLine(comms) +
      "\n### Agenda (60 minutes)\n\n| Minutes | Item |\n|---|---|\n";
  for (const auto &[minutes, item] : agenda) {
    agendaJson.push_back(Json{{"minutes", minutes}, {"item", item}});
    text += "| " + std::to_string(minutes) + " | " + item + " |\n";
  }
  text += "\n### Talking points\n\n";
  // Takes the first five sentences in source order, without regard to their part; a shorter source
  // gives fewer points.
  for (const QString &sentence : comms.sorted.all.mid(0, kSeminarTalkingPoints))
    text += "- " + toStd(sentence) + "\n";
  text += "\n### Questions for discussion\n\n- What would change your mind "
          "about the main finding?\n"
          "- Where else could the method apply?\n";
  Json content = Json::object();
  content["kind"] = "seminar";
  content["agenda"] = std::move(agendaJson);
  return finish(comms, "Research Seminar Assistant", "seminar-plan.docx",
                std::move(text), std::move(content));
}

} // namespace

// Ties each tool id to its behaviour. The four writers are marked generative; the poster,
// presentation and graphical-abstract planners keep the default of add. A behaviour not added here
// cannot be reached, as the functions are local to this source.
void addCommsBehaviours(AppDispatch &dispatch) {
  dispatch.add("qx_conference_abstract_writer", writeAbstract,
               AppCompute::generative);
  dispatch.add("qx_poster_assistant", planPoster);
  dispatch.add("qx_research_presentation", outlinePresentation);
  dispatch.add("qx_graphical_abstract_planner", planGraphicalAbstract);
  dispatch.add("qx_impact_summariser", summariseImpact, AppCompute::generative);
  dispatch.add("qx_public_engagement_writer", writePublicEngagement,
               AppCompute::generative);
  dispatch.add("qx_seminar_assistant", planSeminar, AppCompute::generative);
}

} // namespace quillon::backend
