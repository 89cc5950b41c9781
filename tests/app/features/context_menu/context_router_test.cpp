/*
 * Runs two rule-based decisions over tables of cases. routeCommand() takes typed input and yields
 * a tool, a request for permission or a message; recommendContext() takes the app, the selection
 * and the window title and yields a kind with its list of tools. Small builder functions fill in
 * the fields that a group of cases shares, so a row shows only what is special about it. Tools are
 * compared by id and in order, and a last test holds the tool table that both decisions draw on.
 */
#include "app/features/context_menu/context_router.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QStringList>

namespace quillon {
namespace {

// Keeps the order of the tools, so a list with the right ids in another order fails the
// comparison.
QStringList idsOf(const std::vector<ContextTool>& tools) {
    QStringList ids;
    for (const auto& tool : tools) ids << tool.id;
    return ids;
}

// The order in these lists is part of the expectation: qx_academic_polish stands first for e-mail
// but last for documents and the fallback.
const QStringList kFallbackTools = {"ask_ai", "summarize", "qx_academic_polish"};
const QStringList kEmailTools = {"qx_academic_polish", "email_reply", "qx_clarity_improver"};
const QStringList kDocumentTools = {"summarize", "ask_document", "extract_actions", "qx_academic_polish"};
const QStringList kTableTools = {"analyse", "explain", "narrative"};
const QStringList kMeetingTools = {"notetaker", "minutes", "decisions", "action_register"};

// Starts with a space because the refused piece is put in front of it, as in "/foo is not a
// command."
const QString kNotACommand = QStringLiteral(" is not a command. Try /polish, /proofread, /minutes, or /summarise.");
const QString kNoMatch = QStringLiteral("No single tool matched. Ask Quillon, or use a slash command.");
const QString kEmptyHint = QStringLiteral("Type a slash command or describe what you want.");
const QString kPermission =
    QStringLiteral("That asks for more than the selection. Allow additional context, or describe the selected text.");

// One input and the full decision expected for it. The builders below fill it by position, so a
// new field has to be added to them in the same place.
struct RouteCase {
    const char* name;
    QString input;
    bool allowExtraContext;
    QString appKind;
    // Expected:
    bool isCommand;
    // When this is set the decision offers nothing else: the permission rows expect no tool and an
    // empty list.
    bool needsPermission;
    QString message;
    QString toolId;  // empty: no tool
    QStringList toolIds;
    // GoogleTest finds this through the argument's type and prints the case name in place of the
    // object's raw bytes.
    friend void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }
};

class RouteCommandTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteCommandTest, Decides) {
    const auto& c = GetParam();
    // The last two arguments stay empty throughout, so the table covers only what follows from the
    // app kind, the permission flag and the input.
    const RouteDecision decision = routeCommand(c.appKind, c.allowExtraContext, c.input, QString(), QString());
    EXPECT_EQ(decision.isCommand, c.isCommand);
    EXPECT_EQ(decision.needsPermission, c.needsPermission);
    EXPECT_EQ(decision.message, c.message);
    // A decision without a tool is compared as a null QString, which equals the empty toolId of
    // such a row.
    EXPECT_EQ(decision.tool ? decision.tool->id : QString(), c.toolId);
    EXPECT_EQ(idsOf(decision.tools), c.toolIds);
    if (decision.tool) {
        // Compares the whole tool, so a decision with the right id but another label or category
        // fails.
        EXPECT_EQ(*decision.tool, *findContextTool(c.toolId)) << "the table's own entry";
    }
}

// A row where one tool was found. isCommand is true for plain sentences as well as slash commands,
// so "shorten this" counts as one, and no alternatives are listed.
RouteCase command(const char* name, QString input, QString toolId, bool allowExtra = false) {
    return {name, std::move(input), allowExtra, QString(), true, false, QString(), std::move(toolId), {}};
}

// An unknown slash word ends here and is not tried as a sentence: "/shorten" is refused although
// "shorten this" finds a tool. The decision still carries ask_ai, but without a list. The piece is
// what the message quotes, already in lower case.
RouteCase notCommand(const char* name, QString input, QString piece) {
    return {name, std::move(input), false, QString(), false, false, piece + kNotACommand, "ask_ai", {}};
}

// Text without a slash that matches no phrase also gets ask_ai, here together with the recommended
// list, which is the fallback one because no app kind is given.
RouteCase noMatch(const char* name, QString input) {
    return {name, std::move(input), false, QString(), false, false, kNoMatch, "ask_ai", kFallbackTools};
}

// The rows fix an order of checks. A wider scope comes before the slash word, so "/polish the
// Entire Screen" asks for permission; with permission given, "summarise the whole document" goes
// on to summarize. Phrases are tried in a set order and the first match wins: "make this shorter
// and proofread it" fits two tools and gets the clarity one, and "summary of decisions" gets
// decisions. Blank input gives a hint and no tool, but its list follows the app kind, so outlook
// yields the e-mail tools.
INSTANTIATE_TEST_SUITE_P(
    Table, RouteCommandTest,
    ::testing::Values(
        command("SlashCommandWithText", "/Polish this paragraph", "qx_academic_polish"),
        command("SlashCommandUpperCase", "  /SUMMARIZE ", "summarize"),
        command("SlashSummariseSpelling", "/summarise", "summarize"),
        command("SlashAnalyze", "/analyze the numbers", "analyse"),
        command("SlashActions", "/actions", "extract_actions"),
        command("SlashNotetaker", "/notetaker", "notetaker"),
        command("SlashReply", "/reply", "email_reply"),
        command("SlashRewrite", "/rewrite", "qx_scientific_rewrite"),
        command("SlashClarity", "/clarity", "qx_clarity_improver"),
        command("SlashProofread", "/proofread", "qx_scientific_proofread"),
        command("SlashMinutes", "/minutes", "minutes"),
        command("SlashCommandEndsAtNoBreakSpace", QStringLiteral("/polish\u00A0now"), "qx_academic_polish"),
        command("SlashCommandEndsAtIdeographicSpace", QStringLiteral("/polish\u3000now"), "qx_academic_polish"),
        command("SlashCommandEndsAtTab", "/minutes\tof today", "minutes"),
        notCommand("UnknownSlashCommand", "/foo bar", "/foo"),
        notCommand("UnknownSlashCommandIsLowerCased", "/FOO", "/foo"),
        notCommand("ShortenIsNoSlashCommand", "/shorten", "/shorten"),
        // U+0085 is not white space for the split, only for trimming at the ends.
        notCommand("NextLineDoesNotEndTheCommand", QStringLiteral("/minutes\u0085x"), QStringLiteral("/minutes\u0085x")),
        command("ShortenSentence", "shorten this", "qx_clarity_improver"),
        command("EarlierPatternWins", "make this shorter and proofread it", "qx_clarity_improver"),
        command("DecisionsBeforeSummary", "summary of decisions", "decisions"),
        command("ActionRegisterFirst", "Update the ACTION REGISTER", "action_register"),
        command("MeetingNotesAreMinutes", "write meeting notes", "minutes"),
        command("Proofread", "PROOFREAD this", "qx_scientific_proofread"),
        command("AcademicPolish", "academic polish", "qx_academic_polish"),
        command("Rewrite", "rewrite it", "qx_scientific_rewrite"),
        command("Respond", "respond politely", "email_reply"),
        command("Statistics", "statistics please", "analyse"),
        command("Prose", "turn into prose", "narrative"),
        command("Explain", "Explain this", "explain"),
        command("AskTheDocument", "ask the document about methods", "ask_document"),
        command("Tasks", "tasks", "extract_actions"),
        command("ExtractActions", "extract actions", "extract_actions"),
        // Word boundaries are ASCII: an accented letter ends a word, an underscore does not.
        command("AccentedLetterIsABoundary", QStringLiteral("rewrite\u00E9"), "qx_scientific_rewrite"),
        noMatch("UnderscoreIsNoBoundary", "rewrite_now"),
        noMatch("LongerWordIsNoMatch", "polishing"),
        noMatch("SingularTaskMatchesNothing", "task"),
        // Case folding is ASCII only: the long s does not fold to "s".
        noMatch("NoFoldingOutsideAscii", QStringLiteral("\u017Fummarise")),
        RouteCase{"EmptyInput", "", false, QString(), false, false, kEmptyHint, QString(), kFallbackTools},
        RouteCase{"BlankInput", QStringLiteral(" \u00A0\uFEFF "), false, QString(), false, false, kEmptyHint,
                  QString(), kFallbackTools},
        RouteCase{"EmptyInputRecommendsForTheSource", "", false, "outlook", false, false, kEmptyHint, QString(),
                  kEmailTools},
        RouteCase{"WholeDocumentNeedsPermission", "summarise the whole document", false, QString(), false, true,
                  kPermission, QString(), {}},
        RouteCase{"ScopeCheckComesBeforeSlashCommands", "/polish the Entire Screen", false, QString(), false,
                  true, kPermission, QString(), {}},
        command("WholeDocumentAllowed", "summarise the whole document", "summarize", true),
        RouteCase{"ScopeAllowedButNoTask", "full screen", true, QString(), false, false, kNoMatch, "ask_ai",
                  kFallbackTools}),
    [](const auto& info) { return std::string(info.param.name); });

// One captured selection with its app and window title. Source and message are not stored, because
// the test derives them from the kind.
struct ContextCase {
    const char* name;
    QString appKind;
    QString selection;
    QString title;
    QString kind;
    QStringList toolIds;
    friend void PrintTo(const ContextCase& c, std::ostream* os) { *os << c.name; }
};

class RecommendContextTest : public ::testing::TestWithParam<ContextCase> {};

TEST_P(RecommendContextTest, ClassifiesTheSelection) {
    const auto& c = GetParam();
    const ContextDecision decision = recommendContext(c.appKind, c.selection, c.title);
    EXPECT_EQ(decision.kind, c.kind);
    EXPECT_EQ(idsOf(decision.tools), c.toolIds);
    // Fallback is the only kind with its own source and message; the other four share one pair.
    if (c.kind == QLatin1String("fallback")) {
        EXPECT_EQ(decision.source, "fallback");
        EXPECT_EQ(decision.message, "No specific context matched the selection. These tools stay available.");
    } else {
        EXPECT_EQ(decision.source, "rules");
        EXPECT_EQ(decision.message, "Recommended from the captured selection and the active app.");
    }
}

// App, selection or title can each be enough for e-mail. It also outranks a document sign: outlook
// with "Report.docx - Outlook" in the title stays e-mail.
ContextCase email(const char* name, QString app, QString selection, QString title = {}) {
    return {name, std::move(app), std::move(selection), std::move(title), "email", kEmailTools};
}
// A meeting is known by its app, by words in the selection or by words in the title, as with
// "Weekly agenda - Notepad".
ContextCase meeting(const char* name, QString app, QString selection, QString title = {}) {
    return {name, std::move(app), std::move(selection), std::move(title), "meeting", kMeetingTools};
}
// Besides app and extension, the shape of the text counts. "a,b,c\n1,2,3" has two lines with two
// commas each and is a table, while "a,b\n1,2" has one comma a line and is not. Blank lines are
// left out first, so "a\tb\n\n  \nc\td" counts as two lines with a tab each. A single line needs
// two tabs.
ContextCase table(const char* name, QString app, QString selection, QString title = {}) {
    return {name, std::move(app), std::move(selection), std::move(title), "table", kTableTools};
}
// Length alone can make a document, from 800 characters on. The row with 799 letters has two
// spaces on either side, 803 characters in all, and still falls back, so the length is taken after
// trimming.
ContextCase document(const char* name, QString app, QString selection, QString title = {}) {
    return {name, std::move(app), std::move(selection), std::move(title), "document", kDocumentTools};
}
// Used for two situations that look the same in the result: nothing matched, or the signs
// disagree. "Dear Sam, the figures" in excel reads as both e-mail and table, so neither is chosen.
ContextCase fallback(const char* name, QString app, QString selection, QString title = {}) {
    return {name, std::move(app), std::move(selection), std::move(title), "fallback", kFallbackTools};
}

// Only the first extension in the title is looked at: "archive.tar.pdf" gives "tar", which belongs
// to no kind, and the later "pdf" is not tried. The white space rows hold the scans to one
// definition: U+2028 and U+3000 may stand before a colon, U+0085 may not. After "dear" an ASCII
// word character is required, so an accented first letter does not count.
INSTANTIATE_TEST_SUITE_P(
    Table, RecommendContextTest,
    ::testing::Values(
        email("OutlookIsEmail", "outlook", "hello"),
        email("AppKindIsLowerCased", "Mail", "hello"),
        email("EmlFile", "generic", "hello", "message.eml - Viewer"),
        email("SubjectLine", "", "Subject: results"),
        email("SpaceBeforeColon", "", "subject  : results"),
        email("FromLineInAnyCase", "", "FROM: Sam"),
        email("FromWithLineSeparatorBeforeColon", "", QStringLiteral("from\u2028: Sam")),
        fallback("FromWithNextLineBeforeColonIsNotEmail", "", QStringLiteral("from\u0085: Sam")),
        email("DearWithNoBreakSpace", "", QStringLiteral("Dear\u00A0Sam,")),
        email("EmailWinsOverDocument", "outlook", "hello", "Report.docx - Outlook"),
        fallback("DearNeedsAnAsciiWord", "", QStringLiteral("dear \u00E9mile")),
        fallback("EmailAndTableIsAmbiguous", "excel", "Dear Sam, the figures"),
        fallback("EmailAndMeetingIsAmbiguous", "", "Subject: plan\nAgenda for Monday"),
        meeting("TeamsIsMeeting", "teams", "hello"),
        meeting("ZoomIsMeeting", "zoom", "hello"),
        meeting("Attendees", "", "Attendees: Ana and Ben"),
        meeting("AttendeesWithIdeographicSpaceBeforeColon", "", QStringLiteral("Attendees\u3000: Ana")),
        meeting("AgendaInTheTitle", "notepad", "hello", "Weekly agenda - Notepad"),
        meeting("ActionItems", "", "Action items follow"),
        table("ExcelIsTable", "excel", "hello"),
        table("ExtensionFromTitle", "generic", "hello", "Q3 results.xlsx - Excel"),
        table("CsvExtensionInUpperCase", "", "hello", "export.CSV"),
        table("TwoLinesWithTwoCommas", "", "a,b,c\n1,2,3"),
        fallback("TwoLinesWithOneComma", "", "a,b\n1,2"),
        table("TwoLinesWithATab", "", "a\tb\n\n  \nc\td"),
        table("OneLineWithTwoTabs", "", "a\tb\tc"),
        fallback("OneLineWithOneTab", "", "a\tb"),
        fallback("BlankLinesDoNotCount", "", "a,b,c\n   \n"),
        document("WordIsDocument", "word", "hello"),
        document("AcrobatIsDocument", "acrobat", "hello"),
        document("ExtensionInAnyCase", "generic", "hello", "Report.DOCX - Word"),
        document("TxtFile", "", "hello", "notes.txt - Notepad"),
        fallback("FirstExtensionDecides", "", "hello", "archive.tar.pdf"),
        fallback("ExtensionEndsAtAWordBoundary", "", "hello", "data.csv_old"),
        fallback("ExtensionAtMostFiveCharacters", "", "hello", "notes.abcdef"),
        fallback("SevenHundredNinetyNineCharacters", "", "  " + QString(799, QLatin1Char('x')) + "  "),
        document("EightHundredCharacters", "", QString(800, QLatin1Char('x'))),
        fallback("NothingKnown", "", "hello", "Untitled")),
    [](const auto& info) { return std::string(info.param.name); });

// The count together with the first and last entries notices a tool added, removed or moved at
// either end. Lookup by id is case-sensitive, unlike typed commands: "Summarize" finds nothing and
// gives a null pointer.
TEST(ContextToolsTest, SixteenToolsInOrderFoundById) {
    const auto& tools = contextTools();
    // Fatal, because front() and back() below may not be called on an empty list.
    ASSERT_EQ(tools.size(), 16u);
    EXPECT_EQ(tools.front(), (ContextTool{"qx_academic_polish", "Academic Polish", "writing"}));
    EXPECT_EQ(tools.back(), (ContextTool{"ask_ai", "Ask Quillon", "ask"}));
    EXPECT_EQ(findContextTool(u"narrative")->label, "Convert to Narrative");
    EXPECT_EQ(findContextTool(u"summarize")->category, "ask");
    EXPECT_EQ(findContextTool(u"Summarize"), nullptr);
}

}  // namespace
}  // namespace quillon
