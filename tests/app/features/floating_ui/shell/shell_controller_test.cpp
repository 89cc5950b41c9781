// The shell controller's single behaviours: start-up placement and shortcut, the tray, the
// coalesced layout pass, orb taps, context tools and categories, the inputs of a tool run, the
// personal-app list, panel resizing and disposal in the middle of work.
#include "tests/app/features/floating_ui/shell/shell_fixture.h"

#include "app/core/kit/json.h"
#include "app/core/window/floating_placement.h"
#include "app/features/floating_ui/models/floating_metrics.h"

#include <algorithm>
#include <functional>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;

// Takes a C string so that a raw literal can be passed directly; the result serves as stream
// events and as whole reply bodies alike.
Json event(const char* json) { return parseJson(std::string_view(json)); }

// --- Start-up ---

struct StartupCase {
    const char* name;
    const char* storedPreferences;
    std::vector<WorkArea> areas;
    QPointF orb;
    int vk = 82;
    bool shift = false;
};

// ShellTest already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ShellStartupTest : public ShellTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(ShellStartupTest, PlacesTheOrbAndRegistersTheStoredShortcut) {
    const StartupCase& c = GetParam();
    // Preferences and work areas go in first, because start() places the orb and registers the
    // shortcut from them.
    storePreferences(c.storedPreferences);
    host->setWorkAreas(c.areas);
    start();
    // The expected state is the initial one with nothing but the orb moved, so the two views can
    // be compared without spelling out their format.
    EXPECT_EQ(geometryView(shell().state()), geometryView(FloatingShellState().copyWith({.orbScreen = c.orb})));
    ASSERT_EQ(host->hotkeyRequests().size(), 1u);
    EXPECT_EQ(host->hotkeyRequests()[0].vk, c.vk);
    EXPECT_EQ(host->hotkeyRequests()[0].shift, c.shift);
    EXPECT_EQ(host->moves().size(), 1u);
    EXPECT_EQ(host->showCount(), 1);
    EXPECT_FALSE(shell().state().hotkeyError());
}

// On a first start the 56-pixel orb stands 24 from the right edge and halfway down: 1920 - 56 - 24
// = 1840 and (1040 - 56) / 2 = 492. An area that ends at x = 0 gives 0 - 56 - 24 = -80. A saved
// position is used as it is unless the layout has to pull it in, to a margin of 8: 5000 becomes
// 1920 - 56 - 8 = 1856 and -50 becomes 8. The stored shortcut is JSON text held inside a JSON
// string, which is why its quotes are escaped.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellStartupTest,
    ::testing::Values(
        StartupCase{"FirstStartGoesToTheRightEdgeOfThePrimaryArea", "{}",
                    {{QRectF(0, 0, 1920, 1040), 1.0, true}}, {1840, 492}},
        StartupCase{"TheUsersSavedPositionWins", R"({"qx_orbX":100,"qx_orbY":200})",
                    {{QRectF(0, 0, 1920, 1040), 1.0, true}}, {100, 200}},
        StartupCase{"TheUsersSavedShortcutIsRegistered",
                    R"({"qx_hotkey":"{\"control\":true,\"alt\":false,\"shift\":true,\"win\":false,)"
                    R"(\"vk\":75,\"keyName\":\"K\"}"})",
                    {{QRectF(0, 0, 1920, 1080), 1.0, true}}, {1840, 512}, 75, true},
        StartupCase{"ThePrimaryAreaNeedNotBeFirst", "{}",
                    {{QRectF(-1280, 0, 1280, 1024), 1.0, false}, {QRectF(0, 0, 1920, 1080), 1.0, true}},
                    {1840, 512}},
        StartupCase{"WithoutAPrimaryAreaTheFirstIsUsed", "{}", {{QRectF(-1280, 0, 1280, 1024), 1.0, false}},
                    {-80, 484}},
        StartupCase{"ASavedPositionOffTheScreenIsBroughtBackByTheFirstLayout", R"({"qx_orbX":5000,"qx_orbY":-50})",
                    {{QRectF(0, 0, 1920, 1080), 1.0, true}}, {1856, 8}},
        StartupCase{"NoWorkAreasLeavesTheOrbWhereItStarts", "{}", {}, {80, 160}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Tray ---

struct TrayCase {
    const char* name;
    // Hides the window before the action, so that "show" has something to undo.
    bool hiddenBefore;
    const char* action;
    std::string view;  // sessionView after the action
    bool exitRequested = false;
};

class ShellTrayTest : public ShellTest, public ::testing::WithParamInterface<TrayCase> {};

TEST_P(ShellTrayTest, HandlesTheAction) {
    const TrayCase& c = GetParam();
    start();
    // The text is captured before the category opens; the first opening keeps a capture, so the
    // rows share an open workbench with Hello as its context.
    captureText("Hello");
    shell().openCategory(AssistantCategory::email);
    if (c.hiddenBefore) settle(shell().hideOverlay());
    host->emitTrayAction(QString::fromUtf8(c.action));
    // The tray signal hands back no task to wait for, so events are pumped for a while before the
    // state is read.
    processEventsFor(30ms);
    EXPECT_EQ(sessionView(shell().state()), c.view);
    EXPECT_EQ(container->read(appExitRequestedProvider).value(), c.exitRequested);
}

// Hide collapses the panel yet keeps the captured text, unlike collapse(), which ends in an idle
// session. Exit leaves the mode alone, hides the window and sets the exit request. Actions are
// matched by exact words: "Show" with a capital does nothing.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellTrayTest,
    ::testing::Values(
        TrayCase{"HideCollapsesButKeepsTheSession", false, "hide", "hidden collapsed captured ctx=Hello"},
        TrayCase{"ShowBringsBackTheOrbAlone", true, "show", "collapsed captured ctx=Hello"},
        TrayCase{"SettingsOpensSettings", false, "settings", "settings captured ctx=Hello"},
        TrayCase{"ExitHidesAndAsksToEnd", false, "exit", "hidden selectionWorkbench captured ctx=Hello", true},
        TrayCase{"OtherWordsChangeNothing", false, "Show", "selectionWorkbench captured ctx=Hello"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, TrayHideKeepsTheCategory) {
    start();
    shell().openCategory(AssistantCategory::email);
    host->emitTrayAction("hide");
    processEventsFor(30ms);
    EXPECT_EQ(shell().state().selectedCategory(), AssistantCategory::email);
    EXPECT_EQ(host->hideCount(), 1);
}

// --- Layout ---

TEST_F(ShellTest, TenLayoutRequestsInARowGiveOnePass) {
    start();
    // A pass reads the work areas once and moves the window once, so the growth of these two
    // counters gives the number of passes.
    const int areasBefore = host->workAreaRequests();
    const std::size_t movesBefore = host->moves().size();
    int finished = 0;
    // A coroutine's parameters are kept in its frame, but a lambda's captures live in the lambda
    // object; passing the controller and the counter as arguments frees the coroutine from the
    // lambda's lifetime.
    auto request = [](FloatingShellController& c, int& done) -> QCoro::Task<> {
        auto layout = c.applyLayout();
        co_await std::move(layout);
        ++done;
    };
    std::vector<QCoro::Task<>> requests;
    // All ten requests are made before the test pumps events, so they fall into the same pass; the
    // vector holds the tasks until each caller has resumed.
    for (int i = 0; i < 10; ++i) requests.push_back(request(shell(), finished));
    ASSERT_TRUE(eventually([&] { return finished == 10; })) << "every caller resumes once its pass ends";
    EXPECT_EQ(host->workAreaRequests(), areasBefore + 1);
    EXPECT_EQ(host->moves().size(), movesBefore + 1);
}

TEST_F(ShellTest, ARequestAfterThePassStartedGivesASecondPass) {
    start();
    const int areasBefore = host->workAreaRequests();
    // Runs on its own while events are pumped, so that its pass has begun when the second request
    // arrives. A pass under way may already have read what the newcomer wants laid out afresh, so
    // the newcomer must get a pass of its own, and the work areas are read twice.
    runDetached(shell().applyLayout());
    processEventsFor(10ms);
    settle(shell().applyLayout());
    EXPECT_EQ(host->workAreaRequests(), areasBefore + 2);
}

TEST_F(ShellTest, DisplayChangesLayTheWindowOutAgain) {
    start();
    host->setWorkAreas({{QRectF(0, 0, 1280, 720), 1.0, true}});
    host->emitDisplaysChanged();
    // Waits for the new area's size because the display signal gives nothing to await. The orb
    // then stands at 1280 - 56 - 8 = 1216; its y of 512 already fits, as the limit there is 720 -
    // 56 - 8 = 656.
    ASSERT_TRUE(eventually([&] { return shell().state().layout()->workAreaSize == QSizeF(1280, 720); }));
    EXPECT_EQ(geometryView(shell().state()), "orb=(1216,512)");  // clamped into the smaller area
}

// --- Orb taps ---

TEST_F(ShellTest, OrbTapsWithinTheDebounceAreOneTap) {
    setTimeLimitScale(0.1);  // 40 ms between accepted taps
    start();
    settle(shell().toggleExpanded());
    settle(shell().toggleExpanded());
    EXPECT_EQ(shell().state().mode(), FloatingUiMode::expanded) << "the second tap came too soon";
    // 60 ms lies past the shortened limit, so the third tap counts and closes the panel.
    processEventsFor(60ms);
    settle(shell().toggleExpanded());
    EXPECT_EQ(shell().state().mode(), FloatingUiMode::collapsed);
}

TEST_F(ShellTest, ATapWhileAMeetingRecordsOpensTheNotetakerOnItsLivePage) {
    // A live recording takes precedence over the usual menu, and its page must survive: opening
    // the notetaker goes back to the setup page only while nothing records.
    start(MeetingRecorderState{.page = QStringLiteral("live"), .recording = true});
    settle(shell().toggleExpanded());
    EXPECT_EQ(shell().state().mode(), FloatingUiMode::meetingNotetaker);
    EXPECT_EQ(shell().state().selectedCategory(), AssistantCategory::meetings);
    EXPECT_EQ(recorder().state().page, QStringLiteral("live"));
}

TEST_F(ShellTest, ATapOnAHiddenWindowShowsItFirst) {
    start();
    settle(shell().hideOverlay());
    settle(shell().toggleExpanded());
    EXPECT_EQ(sessionView(shell().state()), "expanded idle");
    // One show from start() and one from the tap.
    EXPECT_EQ(host->showCount(), 2);
}

// A tap on the collapsed orb lays the window out for the open panel: without that pass the
// panel would sit where the collapsed layout reserved room for the largest one, away from the orb.
TEST_F(ShellTest, ATapOpensThePanelBesideTheOrb) {
    start();
    const std::size_t movesBefore = host->moves().size();
    settle(shell().toggleExpanded());
    ASSERT_EQ(shell().state().mode(), FloatingUiMode::expanded);
    EXPECT_EQ(host->moves().size(), movesBefore + 1) << "one layout pass";
    // Both offsets are measured from the window's origin, so the window's own position drops out
    // of the difference.
    const OverlayLayout& layout = *shell().state().layout();
    const QSizeF panel = *FloatingMetrics::scaled(1.0).panelSizeFor(FloatingUiMode::expanded, std::nullopt);
    // The orb starts at the right edge: the panel opens to its left, one gap away.
    EXPECT_DOUBLE_EQ(layout.orbOffset.x() - (layout.panelOffset.x() + panel.width()), FloatingMetrics::scaled(1.0).gap);
}

// The state that opens or changes the panel already places it: a view that showed the panel
// where the previous mode's layout kept room for it would show it there until the next pass,
// then move it. The pass that follows confirms the place and keeps the window where it was.
TEST_F(ShellTest, ThePanelIsPlacedByTheStateThatOpensIt) {
    start();
    const QPointF windowBefore = shell().state().layout()->windowOrigin;
    // An index, not an iterator, since states grows while the tap runs and a vector may move its
    // elements.
    const std::size_t from = states.size();
    settle(shell().toggleExpanded());
    ASSERT_EQ(shell().state().mode(), FloatingUiMode::expanded);
    // The first state in the new mode is the one a view would draw first; looking only at the
    // final state would miss a panel that appeared in one place and then moved.
    const auto opened = std::find_if(states.begin() + static_cast<std::ptrdiff_t>(from), states.end(),
                                     [](const FloatingShellState& s) { return s.mode() == FloatingUiMode::expanded; });
    ASSERT_NE(opened, states.end());
    const OverlayLayout& settled = *shell().state().layout();
    EXPECT_EQ(opened->layout()->panelOffset, settled.panelOffset);
    EXPECT_EQ(opened->layout()->windowOrigin, windowBefore);
    EXPECT_EQ(settled.windowOrigin, windowBefore);

    // And again for a panel of another size.
    const std::size_t before = states.size();
    // The layout request that follows gives a settled state to compare the first settings state
    // with.
    shell().openSettings();
    settle(shell().applyLayout());
    ASSERT_EQ(shell().state().mode(), FloatingUiMode::settings);
    const auto changed = std::find_if(states.begin() + static_cast<std::ptrdiff_t>(before), states.end(),
                                      [](const FloatingShellState& s) { return s.mode() == FloatingUiMode::settings; });
    ASSERT_NE(changed, states.end());
    EXPECT_EQ(changed->layout()->panelOffset, shell().state().layout()->panelOffset);
}

// Wherever the orb is, the open panel lies wholly inside the window (so its resize grip is on
// screen) and inside the work area's margins, and beside the orb rather than over it.
struct PanelPlacementCase {
    const char* name;
    QPointF storedOrb;  // before the layout keeps it inside the work area
    std::optional<QSizeF> customPanel;
};

void PrintTo(const PanelPlacementCase& c, std::ostream* out) { *out << c.name; }

class ShellPanelPlacementTest : public ShellTest, public ::testing::WithParamInterface<PanelPlacementCase> {};

TEST_P(ShellPanelPlacementTest, TheOpenPanelLiesInsideTheWindowAndTheWorkArea) {
    const PanelPlacementCase& c = GetParam();
    // The closing brace is added only after the optional panel size, so the text is valid JSON
    // with or without it. Width and height go in together, since one alone makes no custom size.
    std::string prefs = R"({"qx_orbX":)" + number(c.storedOrb.x()) + R"(,"qx_orbY":)" + number(c.storedOrb.y());
    if (c.customPanel) {
        prefs += R"(,"qx_panelWidth":)" + number(c.customPanel->width()) + R"(,"qx_panelHeight":)" +
                 number(c.customPanel->height());
    }
    storePreferences(prefs + "}");
    start();
    settle(shell().toggleExpanded());
    ASSERT_EQ(shell().state().mode(), FloatingUiMode::expanded);
    const OverlayLayout& layout = *shell().state().layout();
    const UiPreferences p = preferences().state();
    // Worked out from the preferences and work area in force, so the panel's expected size follows
    // the scale, preset and saved size rather than a number repeated here.
    const FloatingMetrics metrics = FloatingMetrics::scaled(p.uiScale, p.panelSize, layout.workAreaSize, p.customPanelSize());
    const QSizeF panelSize = *metrics.panelSizeFor(FloatingUiMode::expanded, std::nullopt);
    if (c.customPanel) {
        // If the saved size were capped, the row would test another panel than the one it names.
        ASSERT_EQ(panelSize, *c.customPanel) << "the saved size is the panel's";
    }

    // Everything is brought into screen coordinates: the panel's offset is relative to the window,
    // while orbScreen() is already absolute. Only the work area's size is taken from the layout,
    // so the area is assumed to start at (0, 0).
    const QRectF window(layout.windowOrigin, layout.windowSize);
    const QRectF panel(layout.windowOrigin + layout.panelOffset, panelSize);
    const QRectF orb(layout.orbScreen(), metrics.orb);
    const QRectF inside = QRectF(QPointF(0, 0), layout.workAreaSize).adjusted(kEdgeMarginPx, kEdgeMarginPx,
                                                                             -kEdgeMarginPx, -kEdgeMarginPx);
    const auto box = [](const QRectF& r) {
        return "(" + number(r.left()) + "," + number(r.top()) + " " + number(r.width()) + "x" + number(r.height()) + ")";
    };
    // QRectF::contains accepts shared edges and intersects does not count touching ones, so a
    // panel flush with the window or the margin passes, and one that overlaps the orb fails.
    EXPECT_TRUE(window.contains(panel)) << "panel " << box(panel) << " window " << box(window);
    EXPECT_TRUE(inside.contains(panel)) << "panel " << box(panel);
    EXPECT_TRUE(window.contains(orb)) << "orb " << box(orb) << " window " << box(window);
    EXPECT_FALSE(panel.intersects(orb)) << "panel " << box(panel) << " orb " << box(orb);
}

// Coordinates beyond the screen stand for the nearest edge: the layout pulls -40 in to the margin
// and 5000 back to the far side. The last two rows straddle the middle of an area 1080 high: with
// a 56-pixel orb, y = 500 has its centre at 528 and y = 560 at 588, on either side of 540, so the
// panel is tried with more room below the orb and with more room above it.
INSTANTIATE_TEST_SUITE_P(
    EdgesAndCorners, ShellPanelPlacementTest,
    ::testing::ValuesIn(std::vector<PanelPlacementCase>{
        {"HighOnTheRightEdge", {1856, 300}, std::nullopt},
        {"HighOnTheRightEdgeWithASavedSize", {1856, 300}, QSizeF(560, 760)},
        {"TopLeftCorner", {-40, -40}, std::nullopt},
        {"TopRightCorner", {5000, -40}, QSizeF(560, 760)},
        {"BottomLeftCorner", {-40, 5000}, QSizeF(560, 760)},
        {"BottomRightCorner", {5000, 5000}, std::nullopt},
        {"LeftEdgeMiddle", {-40, 512}, std::nullopt},
        {"TopEdgeMiddle", {932, -40}, QSizeF(560, 760)},
        {"BottomEdgeMiddle", {932, 5000}, std::nullopt},
        {"JustAboveTheMiddle", {1400, 500}, QSizeF(560, 760)},
        {"JustBelowTheMiddle", {1400, 560}, QSizeF(560, 760)},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// --- Context tools and categories ---

struct ContextToolCase {
    const char* name;
    const char* id;
    FloatingUiMode mode;
    std::optional<AssistantCategory> category;
    QString contextToolId;
    std::optional<QString> title;
    QString askPrompt;
    // Rows that do not touch the writing tool expect the initial one to be left in place.
    QString writingToolId = FloatingShellState::kInitialWritingToolId;
};

class ShellContextToolTest : public ShellTest, public ::testing::WithParamInterface<ContextToolCase> {};

TEST_P(ShellContextToolTest, OpensThePanelForTheTool) {
    const ContextToolCase& c = GetParam();
    server->script(ScriptRule::on("GET", "/api/v1/personal-apps")
                       .answer(Response::json(event(R"({"apps":[{"id":"summarize_mine","name":"Mine"}]})"))));
    start(MeetingRecorderState{.page = QStringLiteral("workspace")});
    // The list must be loaded first: the id of a personal app is known only through the refreshed
    // list.
    settle(shell().refreshPersonalApps());
    shell().openContextTool(QString::fromUtf8(c.id));
    const FloatingShellState& s = shell().state();
    EXPECT_EQ(s.mode(), c.mode);
    EXPECT_EQ(s.selectedCategory(), c.category);
    EXPECT_EQ(s.contextToolId(), c.contextToolId);
    EXPECT_EQ(s.resultTitle(), c.title);
    EXPECT_EQ(s.askPrompt(), c.askPrompt);
    EXPECT_EQ(s.writingToolId(), c.writingToolId);
}

// The id asked for and the id kept can differ: minutes opens as meeting_notes. A personal app sets
// neither category nor title, and summarize alone among these rows fills in a prompt. An unknown
// id leaves even the mode as it was, collapsed.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellContextToolTest,
    ::testing::Values(
        ContextToolCase{"MinutesOpenTheMeetingNotesTool", "minutes", FloatingUiMode::selectionWorkbench,
                        AssistantCategory::meetings, "meeting_notes", QStringLiteral("Generate Minutes"), ""},
        ContextToolCase{"SummarizeAsksWithAPrompt", "summarize", FloatingUiMode::selectionWorkbench,
                        AssistantCategory::askAi, "summarize", QStringLiteral("Summarise"),
                        QStringLiteral("Summarise the selected text.")},
        ContextToolCase{"AWritingToolBecomesTheWritingTool", "qx_scientific_rewrite",
                        FloatingUiMode::selectionWorkbench, AssistantCategory::writing, "qx_scientific_rewrite",
                        QStringLiteral("Scientific Rewrite"), "", QStringLiteral("qx_scientific_rewrite")},
        ContextToolCase{"TheNotetakerOpensTheMeetingWorkspace", "notetaker", FloatingUiMode::meetingNotetaker,
                        AssistantCategory::meetings, "", QStringLiteral("Meeting Notetaker"), ""},
        ContextToolCase{"APersonalAppOpensThePersonalApps", "summarize_mine", FloatingUiMode::personalApps,
                        std::nullopt, "summarize_mine", std::nullopt, ""},
        ContextToolCase{"AnUnknownIdDoesNothing", "no_such_tool", FloatingUiMode::collapsed, std::nullopt, "",
                        std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, APersonalAppWinsOverAContextToolOfTheSameId) {
    server->script(ScriptRule::on("GET", "/api/v1/personal-apps")
                       .answer(Response::json(event(R"({"apps":[{"id":"summarize","name":"Mine"}]})"))));
    start();
    settle(shell().refreshPersonalApps());
    // The same id also names a built-in tool, which would open the workbench instead.
    shell().openContextTool("summarize");
    EXPECT_EQ(shell().state().mode(), FloatingUiMode::personalApps);
    EXPECT_EQ(shell().state().contextToolId(), QStringLiteral("summarize"));
}

TEST_F(ShellTest, AContextToolIsRememberedAsRecent) {
    start();
    shell().openContextTool("email_reply");
    ASSERT_FALSE(preferences().state().recentTools.isEmpty());
    EXPECT_EQ(preferences().state().recentTools.front(), QStringLiteral("email_reply"));
}

TEST_F(ShellTest, OpeningTheNotetakerResetsItOnlyWhenNothingRecords) {
    start(MeetingRecorderState{.page = QStringLiteral("workspace"), .message = QStringLiteral("Saved.")});
    shell().openMeetingNotetaker();
    // The whole state is compared, so the old message must be gone as well as the page changed.
    EXPECT_EQ(recorder().state(), (MeetingRecorderState{.page = QStringLiteral("setup")}));
}

TEST_F(ShellTest, SwitchingCategoriesDropsTheCapturedSelectionButTheFirstOpenKeepsIt) {
    start();
    captureText("Hello");
    shell().expand();
    shell().openCategory(AssistantCategory::email);
    EXPECT_EQ(sessionView(shell().state()), "selectionWorkbench captured ctx=Hello");
    EXPECT_EQ(shell().state().resultTitle(), QStringLiteral("Correspondence"));
    // The second opening drops the context but leaves the phase at captured.
    shell().openCategory(AssistantCategory::grants);
    EXPECT_EQ(sessionView(shell().state()), "selectionWorkbench captured");
}

TEST_F(ShellTest, CollapseClearsThePanelButKeepsPromptAndWritingSettings) {
    start();
    captureText("Hello");
    shell().openContextTool("summarize");
    // The two choices are separate fields: picking a writing tool afterwards leaves contextToolId
    // at summarize, and both outlive the collapse.
    shell().selectWritingTool("qx_abstract_writer");
    shell().setHotkeyCapture();
    shell().collapse();
    const FloatingShellState& s = shell().state();
    EXPECT_EQ(sessionView(s), "collapsed idle");
    EXPECT_FALSE(s.selectedCategory());
    EXPECT_FALSE(s.resultTitle());
    EXPECT_FALSE(s.hotkeyCapture());
    EXPECT_EQ(s.askPrompt(), QStringLiteral("Summarise the selected text."));
    EXPECT_EQ(s.contextToolId(), QStringLiteral("summarize"));
    EXPECT_EQ(s.writingToolId(), QStringLiteral("qx_abstract_writer"));
}

// --- What a tool run sends ---

struct RunCase {
    const char* name;
    std::function<void(FloatingShellController&)> prepare;
    const char* sourceText;
    // The stream request's path and body, or, when the run is refused, the failure.
    const char* path;
    const char* body;
    // Set only for a refused run, whose path and body are null; it also selects which half of the
    // test applies.
    const char* errorCode = nullptr;
    const char* errorMessage = nullptr;
};

class ShellRunInputsTest : public ShellTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(ShellRunInputsTest, SendsTheToolItsInputs) {
    const RunCase& c = GetParam();
    start();
    c.prepare(shell());
    settle(shell().runTransform(QString::fromUtf8(c.sourceText)));
    // A refused run has to pass through runInProgress too, so the history is searched, not only
    // the final state.
    EXPECT_TRUE(std::any_of(states.begin(), states.end(), [](const auto& s) { return s.runInProgress(); }));
    EXPECT_FALSE(shell().state().runInProgress()) << "a run that ended, refused or not, is no longer under way";
    // Counts stream requests by the end of the path, whatever the tool, so a refused run that went
    // to the wrong tool is caught as well.
    const auto streams = std::count_if(server->log().entries().begin(), server->log().entries().end(),
                                       [](const auto& e) { return e.request.path.endsWith("/execute/stream"); });
    const SelectionSession& session = shell().state().session();
    if (c.errorCode) {
        EXPECT_EQ(streams, 0) << "a refused run reached the backend";
        EXPECT_EQ(session.phase(), SelectionPhase::failed);
        EXPECT_EQ(session.errorCode(), QString::fromUtf8(c.errorCode));
        EXPECT_EQ(session.errorMessage(), QString::fromUtf8(c.errorMessage));
        // The path is null for a refused row and must not reach requestsTo.
        return;
    }
    const auto requests = requestsTo(c.path);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request.body.toStdString(), c.body);
    EXPECT_EQ(session.phase(), SelectionPhase::preview);
}

const char* kNoSource = "Type or paste the text, or select it in another window and tap Retry.";

// Text and question are trimmed: "  Hi  " is sent as "Hi". An ask with text sends the question
// even when it is empty, but an ask with only a prompt leaves the text out. Blank input counts as
// none, and Ask has a message of its own for that. The drafter needs its two options, not text:
// with comments but no evidence it is refused although "Draft" was given.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellRunInputsTest,
    ::testing::Values(
        RunCase{"WithoutACategoryTheWritingToolRunsWithItsOptions",
                [](FloatingShellController& c) { c.selectWritingTool("qx_abstract_writer"); }, "Some text",
                "/api/v1/apps/qx_abstract_writer/execute/stream",
                R"({"inputs":{"text":"Some text","abstract_style":"structured"}})"},
        RunCase{"AskWithTextSendsAnEmptyQuestion",
                [](FloatingShellController& c) { c.openCategory(AssistantCategory::askAi); }, "  Hi  ",
                "/api/v1/apps/ask_ai/execute/stream", R"({"inputs":{"text":"Hi","question":""}})"},
        RunCase{"AskWithOnlyAPromptSendsTheQuestion",
                [](FloatingShellController& c) {
                    c.openCategory(AssistantCategory::askAi);
                    c.setAskPrompt(" Why? ");
                },
                "", "/api/v1/apps/ask_ai/execute/stream", R"({"inputs":{"question":"Why?"}})"},
        RunCase{"AskWithNeitherIsRefused",
                [](FloatingShellController& c) { c.openCategory(AssistantCategory::askAi); }, "   ", nullptr, nullptr,
                "empty_selection", "Select text or type a question, then retry."},
        RunCase{"SummariseSendsTheTextOnly", [](FloatingShellController& c) { c.openContextTool("summarize"); }, "Hi",
                "/api/v1/apps/summarize/execute/stream", R"({"inputs":{"text":"Hi"}})"},
        RunCase{"SummariseWithoutTextIsRefused", [](FloatingShellController& c) { c.openContextTool("summarize"); },
                "", nullptr, nullptr, "empty_selection", kNoSource},
        RunCase{"ACategoryRunsItsDefaultTool",
                [](FloatingShellController& c) { c.openCategory(AssistantCategory::email); }, "Dear",
                "/api/v1/apps/email_draft/execute/stream", R"({"inputs":{"text":"Dear"}})"},
        RunCase{"NoTextAnywhereIsRefused", [](FloatingShellController&) {}, "", nullptr, nullptr, "empty_selection",
                kNoSource},
        RunCase{"TheResponseDrafterNeedsBothInputs",
                [](FloatingShellController& c) {
                    c.selectWritingTool("qx_reviewer_response_drafter");
                    c.setWritingOption("reviewer_comments", "Clarify the method.");
                },
                "Draft", nullptr, nullptr, "app_input_invalid",
                "Add reviewer comments and evidence of revisions before drafting a response."},
        RunCase{"TheResponseDrafterRunsWithoutSelectedText",
                [](FloatingShellController& c) {
                    // Set in the reverse of the order expected in the body, so the order there
                    // must not follow the order of these calls.
                    c.selectWritingTool("qx_reviewer_response_drafter");
                    c.setWritingOption("revision_evidence", "Added section 2.");
                    c.setWritingOption("reviewer_comments", "Clarify the method.");
                },
                "", "/api/v1/apps/qx_reviewer_response_drafter/execute/stream",
                R"({"inputs":{"reviewer_comments":"Clarify the method.","revision_evidence":"Added section 2."}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, ABlankSourceCapturesFirstAndRunsOnTheCapture) {
    start();
    // The source is two spaces, so the text sent must come from this capture, trimmed. With no
    // tool chosen the run goes to qx_academic_polish.
    selection->setCaptureOutcome(captured(" Captured text "));
    settle(shell().runTransform("  "));
    const auto requests = requestsTo("/api/v1/apps/qx_academic_polish/execute/stream");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request.body.toStdString(), R"({"inputs":{"text":"Captured text"}})");
    EXPECT_EQ(selection->captureCount(), 1);
}

// --- Personal apps ---

struct PersonalAppsCase {
    const char* name;
    Response reply;
    std::vector<PersonalAppSummary> expected;
};

const std::vector<PersonalAppSummary> kEarlierApps = {{QStringLiteral("old"), QStringLiteral("Old"), true}};

class ShellPersonalAppsTest : public ShellTest, public ::testing::WithParamInterface<PersonalAppsCase> {};

TEST_P(ShellPersonalAppsTest, ReplacesTheListOnlyWithAGoodReply) {
    const PersonalAppsCase& c = GetParam();
    // Each rule answers a single request, so the first refresh gets the old list and the second
    // gets the row's reply.
    server->script(ScriptRule::on("GET", "/api/v1/personal-apps")
                       .forNext(1)
                       .answer(Response::json(event(R"({"apps":[{"id":"old","name":"Old"}]})"))));
    server->script(ScriptRule::on("GET", "/api/v1/personal-apps").forNext(1).answer(c.reply));
    start();
    settle(shell().refreshPersonalApps());
    // A list known to be filled is what makes "kept" visible; starting empty, a lost list and a
    // kept one would look the same.
    ASSERT_EQ(shell().state().personalApps(), kEarlierApps);
    settle(shell().refreshPersonalApps());
    EXPECT_EQ(shell().state().personalApps(), c.expected);
    EXPECT_EQ(server->log().entries().back().request.target().toStdString(), "/api/v1/personal-apps?user_id=local");
}

// An entry that is no map is passed over and its neighbours stay; a map whose id has the wrong
// type spoils the whole reply, so the valid "a" before 7 is not taken either. An empty list is a
// good reply and clears what was there. A missing name becomes Tool and a missing enabled counts
// as true.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellPersonalAppsTest,
    ::testing::Values(
        PersonalAppsCase{"MapsBecomeSummariesInOrderOthersAreSkipped",
                         Response::json(event(R"({"apps":[{"id":"a","name":"Alpha"},5,{"id":"b","enabled":false}]})")),
                         {{QStringLiteral("a"), QStringLiteral("Alpha"), true},
                          {QStringLiteral("b"), QStringLiteral("Tool"), false}}},
        PersonalAppsCase{"AnEmptyListEmptiesIt", Response::json(event(R"({"apps":[]})")), {}},
        PersonalAppsCase{"AnEntryOfTheWrongTypeKeepsTheList",
                         Response::json(event(R"({"apps":[{"id":"a"},{"id":7}]})")),
                         kEarlierApps},
        PersonalAppsCase{"AppsThatAreNoListKeepTheList", Response::json(event(R"({"apps":"none"})")), kEarlierApps},
        PersonalAppsCase{"AReplyThatIsNoMapKeepsTheList", Response::json(event("[1,2]")), kEarlierApps},
        PersonalAppsCase{"AFailureKeepsTheList", Response::error(500, "internal", "Broken."), kEarlierApps}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, OpeningTheMenuRefreshesThePersonalApps) {
    server->script(ScriptRule::on("GET", "/api/v1/personal-apps")
                       .answer(Response::json(event(R"({"apps":[{"id":"a","name":"Alpha"}]})"))));
    start();
    shell().expand();
    // expand() starts the refresh without handing back a task, so the test waits for the list to
    // fill.
    ASSERT_TRUE(eventually([&] { return !shell().state().personalApps().empty(); }));
    EXPECT_EQ(shell().state().personalApps()[0].name, QStringLiteral("Alpha"));
}

// --- Panel resize ---

struct ResizeCase {
    const char* name;
    QPointF delta;
    QSizeF expected;
};

class ShellResizeTest : public ShellTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ShellResizeTest, HoldsThePanelBetweenTheMinimumAndTheReservedSize) {
    const ResizeCase& c = GetParam();
    start();
    shell().expand();  // the menu: 520 x 720 under the default preset
    // The step changes the preferences in memory only; endPanelResize() is what writes the result
    // to the store.
    shell().growPanel(c.delta);
    EXPECT_EQ(preferences().state().customPanelSize(), c.expected);
    EXPECT_FALSE(store->getDouble("qx_panelWidth")) << "a resize step is not stored yet";
    settle(shell().endPanelResize());
    EXPECT_EQ(store->getDouble("qx_panelWidth"), c.expected.width());
    EXPECT_EQ(store->getDouble("qx_panelHeight"), c.expected.height());
}

// Width and height are held separately: 520 + 10 = 530 and 720 - 20 = 700, while 520 - 1000 stops
// at 320 and 720 + 5000 stops at 800.
INSTANTIATE_TEST_SUITE_P(Shell, ShellResizeTest,
                         ::testing::Values(ResizeCase{"ASmallStep", {10, -20}, {530, 700}},
                                           ResizeCase{"ShrinkingStopsAtTheMinimum", {-1000, -1000}, {320, 400}},
                                           ResizeCase{"GrowingStopsAtTheReservedSize", {5000, 5000}, {900, 800}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Disposal in the middle of work ---

TEST_F(ShellTest, DisposalStopsARunningCaptureAndRunQuietly) {
    start();
    shell().openCategory(AssistantCategory::writing);
    const Json first = event(R"({"event":"delta","run_id":"run-d","text":"Hel"})");
    // Delivery stalls after the bytes of the first event, so "Hel" arrives, "lo" does not, and the
    // stream is still open when the capture begins.
    server->script(ScriptRule::on("POST", "/api/v1/apps/{appId}/execute/stream")
                       .answer(Response::sse({first, event(R"({"event":"delta","text":"lo"})")}))
                       .deliver(Delivery().stallAfter(Response::sseEventBytes(first).size())));
    runDetached(shell().runTransform("Hello"));
    ASSERT_TRUE(eventually([&] { return shell().state().session().previewText() == QStringLiteral("Hel"); }));
    selection->setCaptureOutcome(captured("Late"));
    // Long enough for the phase to be seen as capturing and for disposal to come before the
    // answer.
    selection->setAnswerDelay(40ms);
    runDetached(shell().captureFromForeground());
    ASSERT_TRUE(eventually([&] { return shell().state().session().phase() == SelectionPhase::capturing; }));
    const std::size_t published = states.size();
    container->dispose();
    EXPECT_FALSE(shell().mounted());
    // The test lets go of its own hold only after mounted() has been read, so the late answer
    // arrives with the controller disposed and released.
    controller.reset();
    processEventsFor(120ms);  // past the capture's answer and its time limit
    EXPECT_EQ(states.size(), published) << "a disposed controller published";
}

}  // namespace
}  // namespace quillon::test
