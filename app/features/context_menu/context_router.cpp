/*
 * Sorts a captured selection into a kind with a fixed tool list, and turns typed input into one
 * tool, a hint or a refusal. For a selection, recommendContext takes the extension from the window
 * title, lets classify weigh it with the app and the text, and copies that kind's tools from the
 * context tool table. Typed input is trimmed, checked for a refusal, then matched as a slash
 * command if it starts with a slash and as a task phrase if not. The tables here name tools by id,
 * so each id must have a row in contextTools().
 */
#include "app/features/context_menu/context_router.h"

#include "app/core/kit/text.h"
#include "app/features/context_menu/context_text_patterns.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

namespace quillon {

namespace {

// A selection at least this long (in characters, after trimming) reads as a document.
constexpr qsizetype kDocumentMinCharacters = 800;

// Case-insensitive matching of these ASCII patterns folds ASCII letters only (no letter outside
// ASCII folds onto one inside it), so lowering A-Z and matching case-sensitively is the same.
QString asciiLower(QString text) {
    // Changes the by-value copy unit by unit, so the caller's string and the length stay as they
    // were.
    for (QChar& c : text) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            c = QChar(c.unicode() + ('a' - 'A'));
        }
    }
    return text;
}

// Phrases must be lower case, because naturalTool matches them against lowered input. Order
// settles inputs with several phrases: "summarise the minutes" opens minutes, whose row comes
// before the one for summaries.
struct TaskSentence {
    std::initializer_list<QStringView> words;
    const char* toolId;
};

// Tried in this order; the first match decides.
const TaskSentence kTaskSentences[] = {
    {{u"action register"}, "action_register"},
    {{u"minutes", u"meeting notes"}, "minutes"},
    {{u"decisions"}, "decisions"},
    {{u"shorten", u"make shorter", u"make this shorter", u"clarity"}, "qx_clarity_improver"},
    {{u"proofread"}, "qx_scientific_proofread"},
    {{u"polish", u"academic polish"}, "qx_academic_polish"},
    {{u"rewrite"}, "qx_scientific_rewrite"},
    {{u"reply", u"respond"}, "email_reply"},
    {{u"summarise", u"summarize", u"summary"}, "summarize"},
    {{u"analyse", u"analyze", u"statistics"}, "analyse"},
    {{u"narrative", u"prose"}, "narrative"},
    {{u"explain"}, "explain"},
    {{u"ask the document", u"ask document"}, "ask_document"},
    {{u"extract actions", u"tasks"}, "extract_actions"},
};

// Requests that reach beyond the selection; matched against ASCII-lowered text.
bool asksForMore(const QString& lowered) {
    return containsWords(lowered, {u"whole document", u"entire document", u"full document", u"entire screen",
                                   u"full screen", u"everything on screen"});
}

// Copies the rows in the order of `ids`. An id without a row is skipped, so the result can be
// shorter than the list.
std::vector<ContextTool> toolsFor(std::initializer_list<const char*> ids) {
    std::vector<ContextTool> tools;
    for (const char* id : ids) {
        if (const ContextTool* tool = findContextTool(QString::fromLatin1(id))) {
            tools.push_back(*tool);
        }
    }
    return tools;
}

std::vector<ContextTool> recommendedTools(const QString& kind) {
    if (kind == QLatin1String("email")) return toolsFor({"qx_academic_polish", "email_reply", "qx_clarity_improver"});
    if (kind == QLatin1String("document")) return toolsFor({"summarize", "ask_document", "extract_actions", "qx_academic_polish"});
    if (kind == QLatin1String("table")) return toolsFor({"analyse", "explain", "narrative"});
    if (kind == QLatin1String("meeting")) return toolsFor({"notetaker", "minutes", "decisions", "action_register"});
    return toolsFor({"ask_ai", "summarize", "qx_academic_polish"});
}

// Dereferences the lookup unchecked, so the "ask_ai" row must stay in the table.
ContextTool askTool() { return *findContextTool(u"ask_ai"); }

// Lowered here because firstFileExtension keeps the title's case and classify compares with
// lower-case names. "v1.2 Report.DOCX" gives "docx": the single "2" after the first dot is too
// short to count.
QString fileType(const QString& windowTitle) { return firstFileExtension(windowTitle).toLower(); }

// With two or more non-blank lines, at least two must hold a tab, or at least two must hold two
// commas; one line of each sort is not enough. "a,b,c" over "1,2,3" passes. Otherwise only tabs
// count, and two are needed, so a single line of prose with commas is not a table.
bool looksLikeTable(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!isBlank(line)) lines << line;
    }
    if (lines.size() >= 2) {
        int withTab = 0;
        int withCommas = 0;
        for (const QString& line : lines) {
            if (line.contains(QLatin1Char('\t'))) ++withTab;
            if (line.count(QLatin1Char(',')) >= 2) ++withCommas;
        }
        return withTab >= 2 || withCommas >= 2;
    }
    return text.count(QLatin1Char('\t')) >= 2;
}

qsizetype characterCount(const QString& text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the high half of a surrogate pair and counts the low half, so a pair adds one. An
        // unpaired half also adds one.
        if (!(text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())) {
            ++count;
        }
    }
    return count;
}

QString classify(const QString& selectionText, const QString& appKind, const QString& windowTitle,
                 const QString& type) {
    const QString app = appKind.toLower();
    // The newline keeps the last word of the selection apart from the first of the title: "agenda"
    // before "q3.docx" would otherwise run on as "agendaq3" and fail the whole-word test.
    const QString haystack = selectionText.toLower() + QLatin1Char('\n') + windowTitle.toLower();
    const auto is = [](const QString& value, std::initializer_list<const char*> options) {
        for (const char* option : options) {
            if (value == QLatin1String(option)) return true;
        }
        return false;
    };
    const bool email = is(app, {"outlook", "mail"}) || is(type, {"eml", "msg"}) || looksLikeEmailText(haystack);
    const bool meeting = is(app, {"teams", "zoom"}) || looksLikeMeetingText(haystack);
    const bool table = app == QLatin1String("excel") || is(type, {"xlsx", "csv", "tsv"}) ||
                       looksLikeTable(selectionText);
    // Two signals cancel each other instead of one taking precedence: "agenda" in text from
    // "excel" holds meeting and table, giving 2 and "ambiguous".
    const int held = int(email) + int(meeting) + int(table);
    if (held >= 2) return QStringLiteral("ambiguous");
    if (email) return QStringLiteral("email");
    if (meeting) return QStringLiteral("meeting");
    if (table) return QStringLiteral("table");
    // Document signals are read only once the three kinds above have failed, so they never cause
    // ambiguity: text with "agenda" from "word" is a meeting. This also spares the character count
    // when an earlier kind decides.
    const bool document = is(app, {"word", "acrobat"}) || is(type, {"docx", "pdf", "txt"}) ||
                          characterCount(trimWhiteSpace(selectionText)) >= kDocumentMinCharacters;
    return document ? QStringLiteral("document") : QStringLiteral("fallback");
}

std::optional<QString> naturalTool(const QString& trimmedInput) {
    const QString folded = asciiLower(trimmedInput);
    for (const TaskSentence& sentence : kTaskSentences) {
        if (containsWords(folded, sentence.words)) {
            return QString::fromLatin1(sentence.toolId);
        }
    }
    return std::nullopt;
}

}  // namespace

ContextDecision recommendContext(const QString& appKind, const QString& selectionText,
                                 const QString& windowTitle) {
    QString kind = classify(selectionText, appKind, windowTitle, fileType(windowTitle));
    // "ambiguous" stays internal to classify; callers get the fallback kind, tools and message for
    // it.
    if (kind == QLatin1String("ambiguous")) kind = QStringLiteral("fallback");
    const bool fallback = kind == QLatin1String("fallback");
    ContextDecision decision;
    decision.tools = recommendedTools(kind);
    // Moved only after the fallback test and recommendedTools have read `kind`.
    decision.kind = std::move(kind);
    decision.source = fallback ? QStringLiteral("fallback") : QStringLiteral("rules");
    decision.message = fallback
        ? QStringLiteral("No specific context matched the selection. These tools stay available.")
        : QStringLiteral("Recommended from the captured selection and the active app.");
    return decision;
}

const std::vector<SlashCommand>& slashCommands() {
    // Commands must be lower case, since routeCommand lowers what was typed before comparing.
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<SlashCommand> commands = {
        {QStringLiteral("/polish"), QStringLiteral("qx_academic_polish")},
        {QStringLiteral("/proofread"), QStringLiteral("qx_scientific_proofread")},
        {QStringLiteral("/rewrite"), QStringLiteral("qx_scientific_rewrite")},
        {QStringLiteral("/clarity"), QStringLiteral("qx_clarity_improver")},
        {QStringLiteral("/notetaker"), QStringLiteral("notetaker")},
        {QStringLiteral("/minutes"), QStringLiteral("minutes")},
        {QStringLiteral("/summarise"), QStringLiteral("summarize")},
        {QStringLiteral("/summarize"), QStringLiteral("summarize")},
        {QStringLiteral("/reply"), QStringLiteral("email_reply")},
        {QStringLiteral("/analyse"), QStringLiteral("analyse")},
        {QStringLiteral("/analyze"), QStringLiteral("analyse")},
        {QStringLiteral("/actions"), QStringLiteral("extract_actions")},
    };
    return commands;
}

QString slashCommandFor(QStringView toolId) {
    for (const SlashCommand& slash : slashCommands()) {
        if (slash.toolId == toolId) return slash.command;
    }
    return {};
}

RouteDecision routeCommand(const QString& appKind, bool allowExtraContext, const QString& input,
                           const QString& selectionText, const QString& windowTitle) {
    const QString trimmed = trimWhiteSpace(input);
    // The refusal needs no recommendation, and classifying a long selection is the costly part.
    if (!allowExtraContext && asksForMore(asciiLower(trimmed))) {
        // The other overload trims and tests the same input again, so it returns the refusal
        // before it would read the empty recommendation.
        return routeCommand(ContextDecision(), false, input);
    }
    return routeCommand(recommendContext(appKind, selectionText, windowTitle), allowExtraContext, input);
}

// The order of the checks matters. The refusal comes first, so "/summarise whole document" is
// refused without extra context although its command is valid; with extra context allowed it opens
// summarize.
RouteDecision routeCommand(const ContextDecision& recommended, bool allowExtraContext, const QString& input) {
    const QString trimmed = trimWhiteSpace(input);
    if (!allowExtraContext && asksForMore(asciiLower(trimmed))) {
        return {false, true,
                QStringLiteral("That asks for more than the selection. Allow additional context, or describe the selected text."),
                std::nullopt, {}};
    }
    if (trimmed.isEmpty()) {
        return {false, false, QStringLiteral("Type a slash command or describe what you want."),
                std::nullopt, recommended.tools};
    }

    std::optional<QString> toolId;
    if (trimmed.startsWith(QLatin1Char('/'))) {
        qsizetype end = 0;
        while (end < trimmed.size() && !isEcmaWhiteSpace(trimmed.at(end).unicode())) ++end;
        // Only the text up to the first white space is the command and the rest is ignored:
        // "/Polish this" becomes "/polish". Punctuation stays attached, so "/polish," is unknown.
        const QString command = trimmed.left(end).toLower();
        for (const SlashCommand& slash : slashCommands()) {
            if (slash.command == command) toolId = slash.toolId;
        }
        if (!toolId) {
            return {false, false,
                    command + QStringLiteral(" is not a command. Try /polish, /proofread, /minutes, or /summarise."),
                    askTool(), {}};
        }
    } else {
        toolId = naturalTool(trimmed);
        if (!toolId) {
            return {false, false, QStringLiteral("No single tool matched. Ask Quillon, or use a slash command."),
                    askTool(), recommended.tools};
        }
    }
    // Both sources of `toolId` are tables in this file; an id added there needs a row in
    // contextTools() for this dereference to hold.
    return {true, false, QString(), *findContextTool(*toolId), {}};
}

}  // namespace quillon
