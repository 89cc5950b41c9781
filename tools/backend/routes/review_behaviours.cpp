// The document review tools of the stand-in backend: a critique in mark-up drawn from what the run was given
// (the pasted text, the uploads, the reviewer or supervisor comments, the journal guidelines, the section
// focus, the revision evidence), the sections found in the text and the uploads (as the document reader finds
// them), and for the three board tools a board kept per install and per tool.
//
//   content: {"sections": [{"name", "char_count", "source"}], "word_count"} and, for the board tools,
//   "board": {"board_id", "tool", "items": [{"id", "text", "status", "evidence"}]}.
//
// A board tool needs "board_action": "create" answers a new board (its items drawn from the comments, or the
// text for the progress tracker), "status" the board "board_id" names, with any new comment lines added as
// items; an id this install and tool do not know is 404 "board_not_found". An item is completed only by
// evidence that names it ("2: added the power analysis" or "#2 ..."). The other tools refuse a run with
// nothing to review (no text, upload or comments) with 422 "app_input_invalid".
//
// The methodology, figure and table and the two readiness checkers and the board tools are deterministic; the
// rest stand for language-model critiques and stop while the backend's "AI not configured" switch is on.
#include "tools/backend/backend_context.h"
#include "tools/backend/memory_store.h"
#include "tools/backend/route_error.h"
#include "tools/backend/routes/app_dispatch.h"
#include "tools/backend/routes/app_run_parts.h"

#include <QRegularExpression>
#include <QSet>

#include <utility>

namespace quillon::backend {

namespace {

// Each row of a static table is bound to one dispatch handler, and every handler enters through
// critique(). A run's inputs are first gathered into a Material. Board kinds then leave for
// boardAnswer(), which reads and changes a board in the store, while the other kinds find the
// sections, add an optional focus part and a part chosen by kind, and keep nothing between runs.
// Both paths build mark-up for the reader and a JSON content object side by side from the same
// data. addReviewBehaviours() has to run before the tools can be dispatched.
constexpr char kBoardsArea[] = "review_boards";
constexpr int kListedSentences = 6;

// Selects the branch in kindPart(), and board also diverts the run in critique(). Tools may share
// a kind: all three board tools use board and differ by their id and heading, so a rule for just
// one of them has to test the id.
enum class Kind {
    manuscript,
    section,
    methodology,
    figures,
    journalReadiness,
    commentActions,
    response,
    board,
    proposal,
    chapter,
    coherence,
    supervisor,
    viva,
    thesisReadiness,
};

// The id is the dispatch key and also the test for the progress tracker's special case in
// boardAnswer(). The heading titles the answer and appears in the message for an unknown board.
struct ReviewBehaviour {
    const char* id;
    const char* heading;
    Kind kind;
    AppCompute compute;
};

// Returned by reference to a function-local static, so the rows are built once and live until the
// program ends. The registered handlers keep references to single rows, so the vector must not be
// changed after registration or handed out as a temporary copy.
const std::vector<ReviewBehaviour>& reviewBehaviours() {
    using C = AppCompute;
    static const std::vector<ReviewBehaviour> rows = {
        {"qx_manuscript_reviewer", "Manuscript review", Kind::manuscript, C::generative},
        {"qx_section_critic", "Section critique", Kind::section, C::generative},
        {"qx_methodology_checker", "Methods completeness", Kind::methodology, C::deterministic},
        {"qx_figure_table_reviewer", "Figures and tables", Kind::figures, C::deterministic},
        {"qx_journal_readiness_checker", "Journal readiness", Kind::journalReadiness, C::deterministic},
        {"qx_reviewer_comment_analyser", "Reviewer comment actions", Kind::commentActions, C::generative},
        {"qx_response_to_reviewers", "Response to reviewers", Kind::response, C::generative},
        {"qx_revision_tracker", "Revision board", Kind::board, C::deterministic},
        {"qx_proposal_reviewer", "Proposal review", Kind::proposal, C::generative},
        {"qx_chapter_reviewer", "Chapter critique", Kind::chapter, C::generative},
        {"qx_coherence_checker", "Cross-chapter coherence", Kind::coherence, C::generative},
        {"qx_progress_tracker", "Milestone board", Kind::board, C::deterministic},
        {"qx_supervisor_feedback_interpreter", "Supervisor feedback actions", Kind::supervisor, C::generative},
        {"qx_viva_preparation", "Likely viva questions", Kind::viva, C::generative},
        {"qx_thesis_readiness_checker", "Submission readiness", Kind::thesisReadiness, C::deterministic},
        {"qx_corrections_manager", "Correction register", Kind::board, C::deterministic},
    };
    return rows;
}

// One document the run reviews: the pasted text or an upload.
struct Source {
    QString label;
    QString text;
};

// Everything a run supplied, with its strings already trimmed. An empty string means the input was
// absent or blank, and the parts below test for that instead of going back to the run.
struct Material {
    std::vector<Source> sources;
    QString comments;
    QString focus;
    QString guidelines;
    QString evidence;

    // The newline between sources keeps the last word of one from running into the first word of
    // the next, which would upset the word count and the patterns searched with word boundaries.
    QString allText() const {
        QStringList parts;
        for (const Source& s : sources) parts << s.text;
        return parts.join(u'\n');
    }
};

QString inputText(const AppRun& run, const char* key) { return fromStd(run.input(key)).trimmed(); }

// The pasted text goes first and the uploads follow in run order. That order matters later, since
// sectionsOf() keeps the first section of a given name. An upload is added even when its text is
// empty, so it still counts as a source.
Material materialOf(const AppRun& run) {
    Material m;
    if (const QString text = inputText(run, "text"); !text.isEmpty()) {
        m.sources.push_back({QStringLiteral("pasted text"), text});
    }
    for (const StoredFile& file : run.files) m.sources.push_back({file.filename, uploadText(file).trimmed()});
    m.comments = inputText(run, "reviewer_comments");
    // Supervisor feedback is read only when the reviewer comments are blank. When a run sends
    // both, only the reviewer comments are used.
    if (m.comments.isEmpty()) m.comments = inputText(run, "supervisor_feedback");
    m.focus = inputText(run, "section");
    m.guidelines = inputText(run, "journal_guidelines");
    m.evidence = inputText(run, "revision_evidence");
    return m;
}

QString sourcesLine(const Material& m) {
    // Reached only for runs with comments, because critique() has already refused a run that has
    // neither a source nor comments.
    if (m.sources.empty()) return QStringLiteral("comments only");
    QStringList parts;
    for (const Source& s : m.sources) {
        const int words = wordCount(s.text);
        parts << QStringLiteral("%1 (%2 %3)").arg(s.label).arg(words).arg(words == 1 ? "word" : "words");
    }
    return parts.join(QStringLiteral("; "));
}

QString bullets(const QStringList& items, const QString& whenEmpty) {
    if (items.isEmpty()) return QStringLiteral("- ") + whenEmpty + u'\n';
    QString out;
    for (const QString& item : items) out += QStringLiteral("- ") + item + u'\n';
    return out;
}

// The comments as separate points: one per line, or per sentence when they are one paragraph.
QStringList commentPoints(const QString& comments) {
    // Takes off one leading list marker, so "2) Explain blinding" becomes "Explain blinding".
    // Board items are compared by text, so a comment sent again under another number still matches
    // the item it made before.
    static const QRegularExpression kNumbering(QStringLiteral("^(\\d+[.)]|[-*•])\\s*"));
    QStringList lines = contentLines(comments);
    // Only a single line is split into sentences. With two or more lines each line stays one
    // point, however many sentences it holds.
    if (lines.size() == 1) lines = sentences(comments, 1000);
    QStringList points;
    for (QString line : lines) {
        line.remove(kNumbering);
        // A line holding nothing but a marker, such as "-", is empty by now and gives no point, so
        // it neither takes a number nor becomes a board item.
        if (!line.trimmed().isEmpty()) points << line.trimmed();
    }
    return points;
}

struct FoundSection {
    QString name;
    QString text;
    QString source;
};

// Names are compared in lower case across all sources, and the first one wins. If the pasted text
// has "Methods" and an upload has "METHODS", only the pasted one is listed, with its own text and
// label; the upload's section is missing from the list but still part of allText().
std::vector<FoundSection> sectionsOf(const Material& m) {
    std::vector<FoundSection> found;
    QSet<QString> seen;
    for (const Source& s : m.sources) {
        for (const TextSection& section : textSections(s.text)) {
            const QString key = section.name.toLower();
            if (seen.contains(key)) continue;
            seen.insert(key);
            found.push_back({section.name, section.text, s.label});
        }
    }
    return found;
}

// Compares the whole name without regard to case. A longer name that merely contains the wanted
// one does not match.
bool hasSection(const std::vector<FoundSection>& found, const QString& name) {
    for (const FoundSection& s : found) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

QStringList missingOf(const std::vector<FoundSection>& found, const QStringList& expected) {
    QStringList missing;
    for (const QString& name : expected) {
        if (!hasSection(found, name)) missing << name;
    }
    return missing;
}

// Sentences that leave something open: "TBD", "TODO", "unclear", "??".
QStringList openSentences(const QString& text) {
    static const QRegularExpression kOpen(QStringLiteral("\\b(tbd|todo|to be confirmed|unclear)\\b|\\?\\?"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList open;
    for (const QString& sentence : sentences(text, 10000)) {
        if (sentence.contains(kOpen)) open << sentence;
        // Tested after the append, so the list stops at exactly kListedSentences entries and the
        // rest of the text is not searched.
        if (open.size() >= kListedSentences) break;
    }
    return open;
}

// Each pair is a label and a regular expression looked up anywhere in the text, ignoring case. A
// tick says only that the pattern occurs, not that the subject is dealt with well.
QString checklist(const QString& text, const std::vector<std::pair<const char*, const char*>>& items) {
    QString out;
    for (const auto& [label, pattern] : items) {
        const QRegularExpression word(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
        out += QStringLiteral("- [%1] %2\n")
                   .arg(text.contains(word) ? QStringLiteral("x") : QStringLiteral(" "))
                   .arg(QString::fromLatin1(label));
    }
    return out;
}

// Gives nothing without a focus, a quote of the section's opening when the name matches, and a
// note when it does not. The focus only adds this part: kindPart() still reads the whole material.
QString focusPart(const Material& m, const std::vector<FoundSection>& found) {
    if (m.focus.isEmpty()) return {};
    for (const FoundSection& s : found) {
        if (s.name.compare(m.focus, Qt::CaseInsensitive) != 0) continue;
        const QStringList first = sentences(s.text, 2);
        return QStringLiteral(
                   "\n### Focus: %1\n\n> %2\n\n- %3 words in this "
                   "section (from %4).\n")
            .arg(s.name, first.isEmpty() ? QStringLiteral("(the section is empty)") : first.join(u' '))
            .arg(wordCount(s.text))
            .arg(s.source);
    }
    return QStringLiteral(
               "\n### Focus: %1\n\n- No section of that name was "
               "found; the whole text was read.\n")
        .arg(m.focus);
}

// The switch has no default, so compilers that warn about unhandled enumerators can point out a
// new Kind. Without a case of its own, a new kind would fall through to the empty string at the
// end and its critique would lack a body.
QString kindPart(const ReviewBehaviour& b, const Material& m, const std::vector<FoundSection>& found) {
    const QString text = m.allText();
    const QStringList imrad = {QStringLiteral("Introduction"), QStringLiteral("Methods"), QStringLiteral("Results"),
                               QStringLiteral("Discussion")};
    switch (b.kind) {
    case Kind::manuscript:
    case Kind::section:
    case Kind::chapter:
    case Kind::proposal: {
        QStringList major;
        // These four kinds share one structural check, even when the tool looks at a single
        // section. Text with only Introduction and Results gives two major issues, one for Methods
        // and one for Discussion.
        for (const QString& name : missingOf(found, imrad))
            major << QStringLiteral("No %1 section was found.").arg(name);
        return QStringLiteral("\n### Major issues\n\n") +
               bullets(major, QStringLiteral("None found in the structure.")) + QStringLiteral("\n### Editorial\n\n") +
               bullets(openSentences(text), QStringLiteral("No open placeholders (TBD, TODO) in the text."));
    }
    case Kind::methodology:
        // Several patterns are word stems, open at the end: "\brandomi[sz]" accepts both
        // "randomised" and "randomization", and "\bethic" accepts "ethics" and "ethical".
        return QStringLiteral("\n### Checklist\n\n") +
               checklist(text, {{"Sample and recruitment", "\\b(sample|participants|recruit)"},
                                {"Randomisation", "\\brandomi[sz]"},
                                {"Blinding", "\\b(blind|masked)"},
                                {"Ethics approval", "\\bethic"},
                                {"Statistical analysis", "\\b(statistic|regression|t-test|anova)"}});
    case Kind::figures: {
        // Matching is case-sensitive and keeps only the digits. "Fig. 2", "Figure 2" and "Figure
        // 2a" all become "Figure 2" and are listed once, in order of first mention.
        static const QRegularExpression kRef(QStringLiteral("\\b(Figure|Fig\\.|Table)\\s*(\\d+)"));
        QStringList refs;
        for (auto it = kRef.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            const QString ref = (match.captured(1) == u"Table" ? QStringLiteral("Table ") : QStringLiteral("Figure ")) +
                                match.captured(2);
            if (!refs.contains(ref)) refs << ref;
        }
        return QStringLiteral("\n### References in the text\n\n") +
               bullets(refs, QStringLiteral("No figure or table is referred to.")) +
               QStringLiteral(
                   "\n- Check that each one has a caption and is cited "
                   "in order (text-only check).\n");
    }
    case Kind::journalReadiness: {
        QString out = QStringLiteral("\n### Against %1\n\n")
                          .arg(m.guidelines.isEmpty() ? QStringLiteral("generic guidelines")
                                                      : QStringLiteral("the supplied guidelines"));
        QStringList items;
        // Guideline lines are passed on as things to check and are not compared with the text. The
        // only test made here is for the Abstract and References sections, so the all-present
        // message appears only when no guideline line was given and both were found.
        for (const QString& line : contentLines(m.guidelines)) items << QStringLiteral("Check: ") + line;
        for (const QString& name : missingOf(found, {QStringLiteral("Abstract"), QStringLiteral("References")})) {
            items << QStringLiteral("Missing: ") + name;
        }
        return out + bullets(items, QStringLiteral("Abstract and references present."));
    }
    case Kind::thesisReadiness:
        return QStringLiteral("\n### Checklist\n\n") +
               checklist(text, {{"Abstract", "^\\s*#*\\s*abstract"},
                                {"Literature review", "literature review"},
                                {"Methodology", "\\bmethod"},
                                {"Conclusion", "\\bconclusion"},
                                {"References", "\\breferences"}}) +
               QStringLiteral("- Chapters supplied: %1\n").arg(m.sources.size());
    case Kind::coherence: {
        QStringList lines;
        for (const Source& s : m.sources) {
            QStringList names;
            // Sections are read again for each source because the shared list drops repeated
            // names. If three chapters each have an Introduction, each must show it here.
            for (const TextSection& section : textSections(s.text)) names << section.name;
            lines << QStringLiteral("%1: %2").arg(s.label,
                                                  names.isEmpty() ? QStringLiteral("no headings") : names.join(", "));
        }
        return QStringLiteral("\n### Chapters\n\n") + bullets(lines, QStringLiteral("No chapters supplied."));
    }
    case Kind::commentActions:
    case Kind::supervisor: {
        QString out = QStringLiteral("\n### Actions\n\n");
        int n = 0;
        for (const QString& point : commentPoints(m.comments)) out += QStringLiteral("%1. %2\n").arg(++n).arg(point);
        return n == 0 ? out + QStringLiteral("- No comments were supplied.\n") : out;
    }
    case Kind::response: {
        QString out = QStringLiteral("\n### Point-by-point\n\n");
        int n = 0;
        for (const QString& point : commentPoints(m.comments)) {
            // The full evidence is repeated under every comment; it is not matched by item number
            // as applyEvidence() does. Point and evidence go in through one arg() call, so a "%3"
            // typed in a comment stays text and is not filled in as a placeholder.
            out += QStringLiteral("**Comment %1:** %2\n\n**Response:** %3\n\n")
                       .arg(++n)
                       .arg(point, m.evidence.isEmpty() ? QStringLiteral("No revision is claimed without evidence.")
                                                        : QStringLiteral("See the revision evidence: ") + m.evidence);
        }
        return n == 0 ? out + QStringLiteral("- No comments were supplied.\n") : out;
    }
    case Kind::viva: {
        QStringList questions;
        for (const FoundSection& s : found) {
            questions << QStringLiteral("What would you defend first in your %1?").arg(s.name.toLower());
        }
        // Added whatever sections were found, so the list is never empty and bullets() can be
        // given an empty fallback.
        questions << QStringLiteral("What is the single contribution of this thesis?");
        return QStringLiteral("\n### Questions\n\n") + bullets(questions, {});
    }
    case Kind::board:
        break;
    }
    return {};
}

// --- Boards --------------------------------------------------------------------------------------

Json& boardsOf(const AppRun& run) {
    Json& area = run.context.store.area(run.request.installKey(), kBoardsArea);
    if (!area.contains(run.appId)) area[run.appId] = Json::object();
    return area[run.appId];
}

// Items are matched by exact text, also within one batch, since each new one is in the list before
// the next point is tested. With "Add power analysis" on the board as item 1, sending that and
// "Fix table 2" adds only the second, as item 2. A known item keeps its status and evidence.
void addItems(Json& board, const QStringList& points) {
    Json& items = board["items"];
    for (const QString& point : points) {
        const std::string text = toStd(point);
        bool known = false;
        for (const Json& item : items) known = known || item.at("text") == text;
        if (known) continue;
        // The id is the position counted from 1, taken before the append. Evidence refers to items
        // by this number, so it stays right only while items are neither removed nor reordered.
        items.push_back(
            Json{{"id", std::to_string(items.size() + 1)}, {"text", text}, {"status", "open"}, {"evidence", ""}});
    }
}

// "2: added the analysis", "#2 added ...": evidence for item 2.
void applyEvidence(Json& board, const QString& evidence) {
    // The separator is optional but a space before the text is not: "2: added" and "#2 added" both
    // name item 2, while "2:added" is ignored.
    static const QRegularExpression kLine(QStringLiteral("^#?(\\d+)\\s*[:.)-]?\\s+(.+)$"));
    for (const QString& line : contentLines(evidence)) {
        const auto match = kLine.match(line);
        if (!match.hasMatch()) continue;
        for (Json& item : board["items"]) {
            // Ids are compared as text, so "02" does not name item "2", and a number not on the
            // board changes nothing. If two lines name the same item, the later evidence replaces
            // the earlier.
            if (item.at("id") != toStd(match.captured(1))) continue;
            item["status"] = "completed";
            item["evidence"] = toStd(match.captured(2).trimmed());
        }
    }
}

AppAnswer boardAnswer(const ReviewBehaviour& b, const AppRun& run, const Material& m) {
    const std::string action = trimmed(run.input("board_action"));
    // Checked before boardsOf(), which creates the tool's entry in the store on first use.
    if (action != "create" && action != "status") invalidInput("board_action must be \"create\" or \"status\".");
    // The progress tracker's milestones may come from the text when no comments are given.
    const bool fromText = m.comments.isEmpty() && std::string(b.id) == "qx_progress_tracker";
    // Other board tools do not fall back on the text, so without comments they create a board with
    // no items, shown as a placeholder row. A status run without comments adds nothing.
    const QStringList points = commentPoints(fromText ? inputText(run, "text") : m.comments);
    Json& boards = boardsOf(run);
    std::string id;
    if (action == "create") {
        id = run.context.store.newId("board");
        boards[id] = Json{{"board_id", id}, {"tool", b.id}, {"items", Json::array()}};
    } else {
        id = trimmed(run.input("board_id"));
        if (id.empty()) invalidInput("A board status needs its board_id.");
        // The lookup has to come before boards[id] below, because indexing a missing key would
        // insert an empty member instead of reporting an unknown board.
        if (!boards.contains(id)) {
            throw RouteError(404, "board_not_found", "No " + std::string(b.heading) + " with the id \"" + id + "\".");
        }
    }
    // Taken only after a new board has been inserted: the store's objects keep their members in a
    // vector, so an insertion can move the others and leave an earlier reference dangling.
    Json& board = boards[id];
    // Items go in before the evidence is applied, so one run can do both. A create with the
    // comment "Add power analysis" and the evidence "1: added in section 2" returns a board whose
    // only item is already completed.
    addItems(board, points);
    applyEvidence(board, m.evidence);

    QString text = QStringLiteral(
                       "## %1\n\n**Board:** %2 (%3)\n\n| # | Item | "
                       "Status |\n|---|---|---|\n")
                       .arg(QString::fromLatin1(b.heading), fromStd(id),
                            action == "create" ? QStringLiteral("new") : QStringLiteral("status"));
    int open = 0;
    for (const Json& item : board.at("items")) {
        const bool done = item.at("status") == "completed";
        open += done ? 0 : 1;
        text += QStringLiteral("| %1 | %2 | %3 |\n")
                    .arg(fromStd(item.at("id").get<std::string>()), fromStd(item.at("text").get<std::string>()),
                         done ? QStringLiteral("completed: ") + fromStd(item.at("evidence").get<std::string>())
                              : QStringLiteral("open"));
    }
    if (board.at("items").empty()) text += QStringLiteral("| — | No items yet | — |\n");
    text += QStringLiteral("\n- %1 open; an item completes only with evidence that names it.\n").arg(open);
    text += fromStd(inputsReceived(run, run.files));
    Json content;
    // The whole board is copied into the reply after both updates, so the client sees the same
    // state that the store now holds.
    content["board"] = board;
    return AppAnswer{.text = toStd(text), .content = std::move(content)};
}

// --- Critiques -----------------------------------------------------------------------------------

AppAnswer critique(const ReviewBehaviour& b, const AppRun& run) {
    const Material m = materialOf(run);
    // Boards leave before the check for something to review, because a status run may rightly
    // carry only a board id.
    if (b.kind == Kind::board) return boardAnswer(b, run, m);
    // Guidelines, a focus or revision evidence alone are not enough to review.
    if (m.sources.empty() && m.comments.isEmpty()) {
        invalidInput(
            "Nothing to review: paste a document, upload a file, or send "
            "comments.");
    }
    const std::vector<FoundSection> found = sectionsOf(m);
    QStringList names;
    for (const FoundSection& s : found) names << s.name;
    QString text = QStringLiteral("## %1\n\n**Source:** %2\n").arg(QString::fromLatin1(b.heading), sourcesLine(m));
    if (!names.isEmpty()) text += QStringLiteral("\n**Sections found:** ") + names.join(QStringLiteral(", ")) + u'\n';
    // The three excluded kinds write out each comment in their own part, so a count would add
    // nothing there.
    if (!m.comments.isEmpty() && b.kind != Kind::commentActions && b.kind != Kind::supervisor &&
        b.kind != Kind::response) {
        text += QStringLiteral("\n**Comments considered:** %1\n").arg(commentPoints(m.comments).size());
    }
    text += focusPart(m, found);
    text += kindPart(b, m, found);
    // The id is only echoed, not looked up, so an unknown board is no error for these tools.
    if (const std::string board = trimmed(run.input("board_id")); !board.empty()) {
        text += QStringLiteral("\n- Board %1 is noted; this tool does not change it.\n").arg(fromStd(board));
    }
    text += QStringLiteral("\n*Advisory only: the author, supervisor or examiner decides.*\n");
    text += fromStd(inputsReceived(run, run.files));

    Json sections = Json::array();
    for (const FoundSection& s : found) {
        // The length is QString's, in UTF-16 units: a character outside the basic plane counts as
        // two, and the figure is not a byte size.
        sections.push_back(Json{{"name", toStd(s.name)}, {"char_count", s.text.size()}, {"source", toStd(s.source)}});
    }
    Json content;
    content["sections"] = std::move(sections);
    // Counts all sources in full, including sections left out of the list as repeats, so it can
    // exceed what the listed sections hold.
    content["word_count"] = wordCount(m.allText());
    return AppAnswer{.text = toStd(text), .content = std::move(content)};
}

}  // namespace

void addReviewBehaviours(AppDispatch& dispatch) {
    for (const ReviewBehaviour& b : reviewBehaviours()) {
        // Capturing by reference is sound because b names a row of the static table, not a loop
        // copy, and so outlives the loop and this call.
        dispatch.add(
            b.id, [&b](const AppRun& run) { return critique(b, run); }, b.compute);
    }
}

}  // namespace quillon::backend
