// The command palette: what it lists for each input, selection, pin and recent list (one table),
// the row subtitles against the router's slash table, the personal-app filter, and journeys
// through the real root where a row opens its tool and a pin changes the stored preferences.
#include "app/features/context_menu/context_router.h"
#include "app/features/context_menu/context_tool.h"
#include "app/features/floating_ui/widgets/base/delayed_tooltip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/shell/command_palette.h"
#include "app/features/floating_ui/widgets/shell/command_palette_row.h"
#include "tests/app/features/floating_ui/widgets/shell/root_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;

// Checks what the command palette lists for a given input and state, and what its rows do when
// pressed. Most tests build a palette directly from its fields, type into it and read back
// captions, rows, hint and consent. Others call the router itself, so that the commands a palette
// advertises are held against what routing accepts. The last group goes through the shell: a tap
// or a pin travels to the stored preferences and comes back as a redrawn list, so those tests wait
// for each stored or redrawn result before going on.
SelectionContext outlook() {
    return SelectionContext::fromMap(
        {{"text", "Thanks for the draft."}, {"windowTitle", "Inbox - Outlook"}, {"appKind", "outlook"}});
}

// Two entries must never be listed: Hidden Lab is disabled and Lab Orphan has no id. Both contain
// "Lab", so a filter on that word would reveal them if either rule failed. Of the other three,
// Grant Helper lacks the word, which leaves Lab Notes and Étude Lab for the input "  LAB ". The
// accented name also tests case folding beyond ASCII.
const std::vector<PersonalAppSummary> kApps = {{QStringLiteral("a1"), QStringLiteral("Lab Notes"), true},
                                               {QStringLiteral("a2"), QStringLiteral("Grant Helper"), true},
                                               {QStringLiteral("a3"), QStringLiteral("Hidden Lab"), false},
                                               {QString(), QStringLiteral("Lab Orphan"), true},
                                               {QStringLiteral("a5"), QStringLiteral("Étude Lab"), true}};

// The expected hint when a request reaches beyond the selection and consent has not been given. In
// that state the palette lists no rows at all, only the caption.
const char* kScopeMessage =
    "That asks for more than the selection. Allow additional context, or describe the selected text.";

// One palette state with the view it must give. The fields down to allow are what goes in;
// captions, rows, hint, consentShown and note are what must come out after typing and, if asked
// for, consenting.
struct PaletteCase {
    const char* name;
    std::optional<SelectionContext> selection;
    QStringList pinned;
    QStringList recent;
    std::vector<PersonalAppSummary> apps;
    // Typed into the field.
    const char* input;
    // Presses the consent button after typing. The test insists that the button is visible first,
    // so set this just for an input that asks for consent.
    bool allow;
    // In the order drawn. A caption can stand without rows under it: the pinned id "qx_gone"
    // matches no tool, yet "Pinned" is still expected.
    QStringList captions;
    // "Title|subtitle|pin" per row; pin is "pinned", "unpinned" or "" (no pin button).
    QStringList rows;
    // An empty string means that the hint must be hidden, not shown with empty text.
    const char* hint;
    // The state at the end of the case. "summarise the entire screen" expects true without consent
    // and false once the button has been pressed, when the note changes as well.
    bool consentShown = false;
    const char* note = kPaletteNote;
};

// Sections do not remove each other's duplicates. With minutes pinned and the recent list
// summarize, minutes, the rows are one pinned, two recent and three suggested, six in all;
// Generate Minutes appears twice and is marked pinned both times. A leading slash is strict where
// plain words are not: "/shorten" is refused, while "shorten this" finds Clarity Improver.
std::vector<PaletteCase> paletteCases() {
    const QString suggestions = QStringLiteral("Suggestions");
    // What is suggested for an empty input when there is no selection to recommend from. Cases
    // with pins or apps expect these rows after their own sections.
    const QStringList fallbackRows = {"Ask Quillon|ask_ai|unpinned", "Summarise|/summarise|unpinned",
                                      "Academic Polish|/polish|unpinned"};
    return {
        {"AnEmailWithAnEmptyInputSuggestsItsTools", outlook(), {}, {}, {}, "", false, {suggestions},
         {"Academic Polish|/polish|unpinned", "Reply|/reply|unpinned", "Clarity Improver|/clarity|unpinned"},
         "Type a slash command or describe what you want."},
        {"PinnedAndRecentComeFirst", outlook(), {"minutes"}, {"summarize", "minutes"}, {}, "", false,
         {"Pinned", "Recent", suggestions},
         {"Generate Minutes|/minutes|pinned", "Summarise|/summarise|unpinned", "Generate Minutes|/minutes|pinned",
          "Academic Polish|/polish|unpinned", "Reply|/reply|unpinned", "Clarity Improver|/clarity|unpinned"},
         "Type a slash command or describe what you want."},
        {"SlashMinutesIsOneCommand", outlook(), {}, {}, {}, "/minutes", false, {"Command"},
         {"Generate Minutes|/minutes|unpinned"}, ""},
        {"SlashShortenIsNotACommand", outlook(), {}, {}, {}, "/shorten", false, {suggestions},
         {"Ask Quillon|ask_ai|unpinned"},
         "/shorten is not a command. Try /polish, /proofread, /minutes, or /summarise."},
        {"TheWordShortenPicksClarity", outlook(), {}, {}, {}, "shorten this", false, {"Command"},
         {"Clarity Improver|/clarity|unpinned"}, ""},
        {"NoMatchOffersAskQuillonAlone", outlook(), {}, {}, {}, "make it sing", false, {suggestions},
         {"Ask Quillon|ask_ai|unpinned"}, "No single tool matched. Ask Quillon, or use a slash command."},
        {"TheEntireScreenNeedsConsent", outlook(), {}, {}, {}, "summarise the entire screen", false, {suggestions},
         {}, kScopeMessage, true},
        {"ConsentRoutesTheSameRequest", outlook(), {}, {}, {}, "summarise the entire screen", true, {"Command"},
         {"Summarise|/summarise|unpinned"}, "", false, kPaletteConsentNote},
        {"AnUnknownPinnedIdDrawsNoRowButKeepsTheCaption", std::nullopt, {"qx_gone"}, {}, {}, "", false,
         {"Pinned", suggestions}, fallbackRows, "Type a slash command or describe what you want."},
        {"EnabledAppsWithAnIdAreMyTools", std::nullopt, {}, {}, kApps, "", false, {"My tools", suggestions},
         QStringList{"Lab Notes|My tool|", "Grant Helper|My tool|", "Étude Lab|My tool|"} + fallbackRows,
         "Type a slash command or describe what you want."},
        {"TheFilterIgnoresLetterCase", std::nullopt, {}, {}, kApps, "  LAB ", false, {"My tools", suggestions},
         {"Lab Notes|My tool|", "Étude Lab|My tool|", "Ask Quillon|ask_ai|unpinned"},
         "No single tool matched. Ask Quillon, or use a slash command."},
        {"TheFilterFoldsLettersBeyondAscii", std::nullopt, {}, {}, kApps, "ÉTUDE", false, {"My tools", suggestions},
         {"Étude Lab|My tool|", "Ask Quillon|ask_ai|unpinned"},
         "No single tool matched. Ask Quillon, or use a slash command."},
        {"ASlashHidesEveryApp", std::nullopt, {}, {}, kApps, "/lab", false, {suggestions},
         {"Ask Quillon|ask_ai|unpinned"}, "/lab is not a command. Try /polish, /proofread, /minutes, or /summarise."},
    };
}

// Flattens a row so that a whole list can be compared at once and a failure prints readably. The
// pin is an optional with three outcomes, and it is tested before it is read: no value gives an
// empty last part, so an app row reads "Lab Notes|My tool|" with nothing after the bar.
QString rowView(const CommandPaletteRow* row) {
    const auto& f = row->fields();
    const QString pin = !f.pinned ? QString() : *f.pinned ? QStringLiteral("pinned") : QStringLiteral("unpinned");
    return f.title + u'|' + f.subtitle + u'|' + pin;
}

class PaletteTest : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteTest, ListsWhatTheInputRoutesTo) {
    const PaletteCase& c = GetParam();
    CommandPalette palette({.selection = c.selection,
                            .personalApps = c.apps,
                            .pinnedTools = c.pinned,
                            .recentTools = c.recent});
    palette.resize(360, 560);
    // Needed for the visibility checks below: in Qt a child of a window that was never shown
    // reports isVisible() as false, whatever its own state.
    palette.show();
    QTest::keyClicks(palette.field(), QString::fromUtf8(c.input));
    if (c.allow) {
        ASSERT_TRUE(palette.consentButton()->isVisible());
        palette.consentButton()->click();
    }
    EXPECT_EQ(palette.captions(), c.captions);
    QStringList rows;
    for (const CommandPaletteRow* row : palette.rows()) rows << rowView(row);
    EXPECT_EQ(rows, c.rows);
    // The text is compared just when a hint is expected. In the other cases being hidden is
    // enough, and what the label still holds does not matter.
    const bool hinted = *c.hint != '\0';
    EXPECT_EQ(palette.hint()->isVisible(), hinted);
    if (hinted) {
        EXPECT_EQ(palette.hint()->text(), QString::fromUtf8(c.hint));
    }
    // Even an unknown command or a request for consent is worded as guidance, so the hint must not
    // take the error look in any case of the table.
    EXPECT_FALSE(palette.hint()->fields().isError);
    EXPECT_EQ(palette.consentButton()->isVisible(), c.consentShown);
    EXPECT_EQ(palette.header()->fields().subtitle, QString::fromUtf8(c.note));
    EXPECT_EQ(palette.header()->fields().title, QStringLiteral("Ask Quillon"));
}

// The case name becomes the test name's suffix, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, PaletteTest, ::testing::ValuesIn(paletteCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteSubtitleTest, EachToolShowsTheCommandThatOpensItOrItsBareId) {
    // Pairs a tool's id with the subtitle its row shows. A tool that has a slash command shows
    // that command, and one without shows its bare id, as "explain" does.
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"qx_academic_polish", "/polish"}, {"qx_scientific_proofread", "/proofread"},
        {"qx_scientific_rewrite", "/rewrite"}, {"qx_clarity_improver", "/clarity"},
        {"email_reply", "/reply"}, {"summarize", "/summarise"},
        {"ask_document", "ask_document"}, {"extract_actions", "/actions"},
        {"analyse", "/analyse"}, {"explain", "explain"},
        {"narrative", "narrative"}, {"notetaker", "/notetaker"},
        {"minutes", "/minutes"}, {"decisions", "decisions"},
        {"action_register", "action_register"}, {"ask_ai", "ask_ai"}};
    // Ties the table to the tool list: adding a tool changes the count and fails here until the
    // tool has a row above.
    ASSERT_EQ(expected.size(), contextTools().size());
    for (const auto& [id, subtitle] : expected) {
        const QString shown = paletteToolSubtitle(QString::fromUtf8(id));
        EXPECT_EQ(shown, QString::fromUtf8(subtitle)) << id;
        // A bare id is not a command, so there is nothing to route.
        if (!shown.startsWith(u'/')) continue;
        // What a row advertises, routing accepts.
        const RouteDecision decision = routeCommand(QString(), false, shown, QString(), QString());
        EXPECT_TRUE(decision.isCommand) << id;
        // Fatal, because the next line reads through the optional.
        ASSERT_TRUE(decision.tool.has_value()) << id;
        EXPECT_EQ(decision.tool->id, QString::fromUtf8(id));
    }
}

TEST(PaletteSubtitleTest, EveryCommandInTheFieldHintRoutesToATool) {
    // The separator includes the space. Splitting on the comma alone would leave a blank in front
    // of each command after the first.
    for (QString command : QString::fromUtf8(kPaletteFieldHint).split(QStringLiteral(", "))) {
        const RouteDecision decision = routeCommand(QString(), false, command, QString(), QString());
        EXPECT_TRUE(decision.isCommand) << command.toStdString();
    }
}

TEST(PaletteRoutingTest, TheRecommendationTakenOnceRoutesAsTheFullCall) {
    const SelectionContext context = outlook();
    // One overload takes a recommendation made beforehand, the other works from app kind, text and
    // title. The two must agree for each input with and without consent, twelve pairs in all, so
    // that a recommendation can be reused while the typed text changes.
    const ContextDecision recommended = recommendContext(context.appKind(), context.text(), context.windowTitle());
    for (const char* input : {"", "/minutes", "/nope", "make it sing", "the whole document", "tasks"}) {
        for (bool allow : {false, true}) {
            const QString typed = QString::fromUtf8(input);
            EXPECT_EQ(routeCommand(recommended, allow, typed),
                      routeCommand(context.appKind(), allow, typed, context.text(), context.windowTitle()))
                << input << " " << allow;
        }
    }
}

TEST(PaletteRowTest, PinsSayWhatAPressDoesAndReportTheOppositeState) {
    // Declared before the palette because the callback writes to it by reference; locals are
    // destroyed in reverse order, so it outlives the palette.
    std::vector<std::pair<QString, bool>> pins;
    CommandPalette palette({.pinnedTools = {QStringLiteral("summarize")},
                            .onPin = [&](const QString& id, bool pin) { pins.emplace_back(id, pin); }});
    palette.show();
    // The row pointers are fetched once and used again after the first press below. That holds as
    // long as a press just reports the wish and leaves redrawing to whoever owns the pinned list.
    const std::vector<CommandPaletteRow*> rows = palette.rows();
    // Pinned: Summarise; Suggestions: Ask Quillon, Summarise (pinned there too), Academic Polish.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(DelayedTooltip::of(rows[0]->pinButton())->text(), QStringLiteral("Unpin"));
    EXPECT_EQ(DelayedTooltip::of(rows[1]->pinButton())->text(), QStringLiteral("Pin"));
    EXPECT_EQ(rows[2]->fields().pinned, true) << "a pinned tool is drawn pinned in any section";
    // A press reports the state wanted, not the present one: the pinned Summarise sends false, the
    // unpinned Academic Polish sends true.
    rows[0]->pinButton()->click();
    rows[3]->pinButton()->click();
    const std::vector<std::pair<QString, bool>> expected = {{QStringLiteral("summarize"), false},
                                                            {QStringLiteral("qx_academic_polish"), true}};
    EXPECT_EQ(pins, expected);
}

TEST(PaletteRowTest, AFieldTapAsksForFocusAndTheStateStartsAfresh) {
    int taps = 0;
    CommandPalette palette({.onFieldTap = [&] { ++taps; }});
    palette.show();
    // Read before anything is typed or clicked, so these are the values a new palette starts with.
    EXPECT_TRUE(palette.input().isEmpty());
    EXPECT_FALSE(palette.consent());
    EXPECT_EQ(palette.note(), QString::fromUtf8(kPaletteNote));
    EXPECT_EQ(palette.field()->placeholderText(), QStringLiteral("/polish, /clarity, /minutes, /summarise"));
    QTest::mouseClick(palette.field(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // The field is still empty here, so Return must leave the suggestions as they are.
    QTest::keyClick(palette.field(), Qt::Key_Return);
    EXPECT_EQ(palette.captions(), QStringList{QStringLiteral("Suggestions")}) << "Enter submits nothing";
}

// --- Through the real root ---

class PaletteRootTest : public RootTest {
protected:
    // Null while the root shows other content. The waits below use this to tell both that the
    // palette has appeared and that it has gone.
    CommandPalette* palette() const { return contentAs<CommandPalette>(); }
    // Opening is waited for, since the palette may not be in place when the shell call returns.
    // The reference is good for as long as this palette stays the root's content; after a mode
    // change, call this again.
    CommandPalette& openPalette() {
        shell().openPalette();
        EXPECT_TRUE(eventually([&] { return palette() != nullptr && palette()->isVisible(); }));
        return *palette();
    }
    // Gives the topmost match. A tool can be listed in several sections, so a pinned Summarise is
    // found under Pinned before the one in Suggestions. Null when no row has the title; the
    // palette must be open.
    CommandPaletteRow* rowTitled(const char* title) const {
        for (CommandPaletteRow* row : palette()->rows()) {
            if (row->fields().title == QString::fromUtf8(title)) return row;
        }
        return nullptr;
    }
};

TEST_F(PaletteRootTest, ARowTapOpensItsToolAndStoresItAsRecent) {
    CommandPalette& view = openPalette();
    QTest::keyClicks(view.field(), QStringLiteral("/minutes"));
    CommandPaletteRow* row = rowTitled("Generate Minutes");
    ASSERT_NE(row, nullptr);
    // The click goes to the card inside the row, which is the part that opens the tool. The mode
    // and category are checked at once, so the switch has to happen within the click; from here on
    // the old view and row must not be used.
    QTest::mouseClick(row->card(), Qt::LeftButton);
    EXPECT_EQ(shell().state().mode(), FloatingUiMode::selectionWorkbench);
    EXPECT_EQ(shell().state().selectedCategory(), AssistantCategory::meetings);
    // Storing the recent tool is waited for, unlike the switch of mode, because it completes
    // later.
    ASSERT_TRUE(eventually([&] { return !preferences().state().recentTools.isEmpty(); }));
    EXPECT_EQ(preferences().state().recentTools.front(), QStringLiteral("minutes"));

    // Reopened, the palette starts afresh and lists the tool as recent.
    CommandPalette& again = openPalette();
    EXPECT_TRUE(again.input().isEmpty());
    EXPECT_EQ(again.captions(), (QStringList{QStringLiteral("Recent"), QStringLiteral("Suggestions")}));
}

TEST_F(PaletteRootTest, APinMovesTheToolToTheFrontOfPinnedAndTheFilledPinRemovesIt) {
    openPalette();
    // Later steps compare the exact list of pins, so the stored state has to be in place before
    // the first change.
    ASSERT_TRUE(eventually([&] { return preferences().isLoaded(); }));
    // Pins through the preferences and not through the palette. The open palette must pick the
    // change up by itself, which the next wait confirms.
    ASSERT_TRUE(settle(preferences().pinTool(QStringLiteral("minutes"), true)));
    ASSERT_TRUE(eventually([&] { return palette()->captions().startsWith(QStringLiteral("Pinned")); }));
    // Looked up after the Pinned section has appeared, because a redraw may replace the row
    // widgets and leave older pointers behind.
    CommandPaletteRow* summarise = rowTitled("Summarise");
    ASSERT_NE(summarise, nullptr);
    ASSERT_EQ(summarise->fields().pinned, false);
    summarise->pinButton()->click();
    ASSERT_TRUE(eventually([&] { return preferences().state().pinnedTools.size() == 2; }));
    // The newest pin goes first: minutes was pinned before summarize, so the order is summarize,
    // minutes.
    EXPECT_EQ(preferences().state().pinnedTools,
              (QStringList{QStringLiteral("summarize"), QStringLiteral("minutes")}));
    // The store is checked before the view, and the view gets its own wait, since the list is
    // redrawn from the stored state and may lag behind it.
    ASSERT_TRUE(eventually([&] { return palette()->rows().front()->fields().title == QStringLiteral("Summarise"); }));
    EXPECT_EQ(palette()->rows().front()->fields().pinned, true);

    // The front row is now the pinned Summarise, so the same button takes the pin away. That
    // leaves minutes alone in the store and puts Generate Minutes at the front.
    palette()->rows().front()->pinButton()->click();
    ASSERT_TRUE(eventually([&] { return preferences().state().pinnedTools == QStringList{QStringLiteral("minutes")}; }));
    ASSERT_TRUE(eventually([&] { return palette()->rows().front()->fields().title == QStringLiteral("Generate Minutes"); }));
}

TEST_F(PaletteRootTest, ConsentAndInputGoWhenTheModeChanges) {
    CommandPalette& view = openPalette();
    // Asks for more than the selection, which is what makes the consent button appear.
    QTest::keyClicks(view.field(), QStringLiteral("the entire screen"));
    ASSERT_TRUE(view.consentButton()->isVisible());
    view.consentButton()->click();
    EXPECT_TRUE(view.consent());
    // Leaving the mode takes the palette off the root, so view must not be used after this.
    shell().expand();
    ASSERT_TRUE(eventually([&] { return palette() == nullptr; }));
    CommandPalette& again = openPalette();
    // Consent belongs to one stay in the palette. If it carried over, the next request beyond the
    // selection would be routed without asking.
    EXPECT_FALSE(again.consent());
    EXPECT_TRUE(again.input().isEmpty());
    EXPECT_EQ(again.note(), QString::fromUtf8(kPaletteNote));
}

}  // namespace
}  // namespace quillon::test
