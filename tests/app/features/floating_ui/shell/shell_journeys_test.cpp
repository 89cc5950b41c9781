// The shell's user journeys end to end, on the fake host and selection service and the stand-in
// backend over HTTP: each journey sets a scene, acts as the views would, and the states the
// controller published meanwhile are compared in order.
#include "tests/app/features/floating_ui/shell/shell_fixture.h"

#include <stdexcept>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;

// The script rules take patterns with placeholders, so one rule serves whichever app or run the
// controller names. The request log is asked for a concrete path instead, which is why
// kPolishExecute is spelled out for one app.
const char* kStreamPattern = "/api/v1/apps/{appId}/execute/stream";
const char* kExecutePattern = "/api/v1/apps/{appId}/execute";
const char* kCancelPattern = "/api/v1/runs/{runId}/cancel";
const char* kPolishExecute = "/api/v1/apps/qx_academic_polish/execute";
const char* kCaptureTimeoutMessage =
    "Could not read the other window. Type or paste the text, or tap Capture selection again.";
// Used on both sides of the paste journey: the fake service fails with this text, and the session
// must then carry it unchanged as its error message.
const char* kPasteRequiredMessage =
    "Native replace is not available. Confirm a controlled paste into the original window.";

// Turns a JSON literal into the value that Response::sse and Response::json take, so the journeys
// can write backend events as they look on the wire.
Json event(const char* json) { return parseJson(std::string_view(json)); }

// Journey holds pointers to functions taking this fixture, while the fixture names Journey as its
// parameter type, so one of the two has to be declared ahead.
class ShellJourneyTest;

// One row of the test table. States published during setup are not compared; those published
// during act are rendered by view and must equal expected, with consecutive repeats merged into
// one line. The steps are plain function pointers, so their lambdas cannot capture anything:
// whatever act hands to check has to travel through a member of the fixture. A row without a check
// leaves it null.
struct Journey {
    const char* name;
    void (*setup)(ShellJourneyTest&);
    void (*act)(ShellJourneyTest&);
    StateView view;
    std::vector<std::string> expected;
    void (*check)(ShellJourneyTest&) = nullptr;
};

// Starts the whole shell for each journey. By the time setup runs, start() has already waited for
// the window to be shown, so counts kept by the fake host include what start-up did.
class ShellJourneyTest : public ShellTest, public ::testing::WithParamInterface<Journey> {
public:
    void SetUp() override {
        ShellTest::SetUp();
        start();
    }

    const SelectionSession& session() { return shell().state().session(); }
    // Scripts a single stream reply that freezes between its two events. The delivery stalls after
    // exactly as many bytes as the first event takes on the wire, so the client gets that event
    // whole and nothing of the second, "lo". The size has to be computed from the same JSON that
    // is sent, or the cut would fall inside an event or beyond it.
    void stopAfterFirstDelta(const char* first) {
        server->script(ScriptRule::on("POST", kStreamPattern)
                           .forNext(1)
                           .answer(Response::sse({event(first), event(R"({"event":"delta","text":"lo"})")}))
                           .deliver(Delivery().stallAfter(Response::sseEventBytes(event(first)).size())));
    }

    // What captureWritingSource returned in act, kept for the check of the time-out journey.
    QString capturedText;
};

// The key code and the key name must agree: 75 is the character code of K, as 74 is of J below.
// The code is what the host is asked to register, the name is what appears in the error text.
const HotkeyBinding kCtrlShiftK{
    .control = true, .alt = false, .shift = true, .win = false, .vk = 75, .keyName = QStringLiteral("K")};
const HotkeyBinding kCtrlShiftJ{
    .control = true, .alt = false, .shift = true, .win = false, .vk = 74, .keyName = QStringLiteral("J")};

// Builds the table when the suite is instantiated, before any fixture exists, so a row may only
// describe work on the fixture it is later given. In the expected lines, the absence of a part
// such as preview= or error= is checked too, because the whole line is compared.
std::vector<Journey> journeys() {
    return {
        {"HotkeyCapturesAndOpensTheMenu",
         [](ShellJourneyTest& t) { t.selection->setCaptureOutcome(ShellTest::captured("Hello")); },
         [](ShellJourneyTest& t) {
             t.host->emitHotkey();
             // Emitting the hotkey gives nothing to wait on, so the journey polls for the last
             // state it expects.
             ASSERT_TRUE(t.eventually([&] { return t.shell().state().mode() == FloatingUiMode::expanded; }));
             // Leaves time for a surplus state after the expanded one. It would be recorded and
             // break the comparison, whereas stopping at once could miss it.
             processEventsFor(20ms);
         },
         sessionView,
         {"collapsed capturing", "collapsed captured ctx=Hello", "expanded captured ctx=Hello"}},

        {"HotkeyWhileHiddenShowsTheWindowFirst",
         [](ShellJourneyTest& t) {
             // Hiding belongs to the setup, so the recorded states begin with the window already
             // hidden. The capture runs to its end in that condition, and only then does the
             // window appear and the menu open.
             settle(t.shell().hideOverlay());
             t.selection->setCaptureOutcome(ShellTest::captured("Hello"));
         },
         [](ShellJourneyTest& t) {
             t.host->emitHotkey();
             ASSERT_TRUE(t.eventually([&] { return t.shell().state().mode() == FloatingUiMode::expanded; }));
             processEventsFor(20ms);
         },
         sessionView,
         {"hidden collapsed capturing", "hidden collapsed captured ctx=Hello", "collapsed captured ctx=Hello",
          "expanded captured ctx=Hello"},
         [](ShellJourneyTest& t) { EXPECT_EQ(t.host->showCount(), 2); }},

        {"CaptureTimeOutDropsThePreviousSelection",
         [](ShellJourneyTest& t) {
             // Gives the session an earlier selection, the ctx=Old that is still visible while
             // capturing and must be gone once the capture fails.
             t.captureText("Old");
             t.selection->setCaptureOutcome(ShellTest::captured("Late"));
             t.selection->setAnswerDelay(300ms);  // the limit passes after 80 ms
         },
         [](ShellJourneyTest& t) { t.capturedText = settle(t.shell().captureWritingSource()); },
         sessionView,
         {"collapsed capturing ctx=Old", "collapsed failed error=capture_timeout"},
         [](ShellJourneyTest& t) {
             // A timed-out capture must return empty text; a null and an empty QString compare
             // equal here.
             EXPECT_EQ(t.capturedText, QString()) << "the old selection came back as a new capture";
             EXPECT_EQ(t.session().errorMessage(), QString::fromUtf8(kCaptureTimeoutMessage));
             // The late answer still arrives; let it, so its task ends before the fixture does.
             processEventsFor(300ms);
             // The 300 ms spent above outlast the delayed answer, so "Late" has been delivered by
             // now and the session must still show the time-out.
             EXPECT_EQ(t.session().errorCode(), std::optional(QStringLiteral("capture_timeout")))
                 << "a late answer revived the session";
         }},

        {"CaptureFindingNothingKeepsTheEarlierSelectionWhenAsked",
         [](ShellJourneyTest& t) { t.captureText("Old"); },
         [](ShellJourneyTest& t) { settle(t.shell().captureFromForeground(true)); },
         sessionView,
         {"collapsed capturing ctx=Old", "collapsed captured ctx=Old"}},

        // Each run first publishes that it is under way ("idle" here: the session has not moved).
        {"ToolRunStreamsDeltasIntoThePreview",
         [](ShellJourneyTest& t) { t.shell().openCategory(AssistantCategory::writing); },
         [](ShellJourneyTest& t) { settle(t.shell().runTransform("Hello world")); },
         sessionView,
         {"selectionWorkbench idle", "selectionWorkbench transforming", "selectionWorkbench preview preview=[qx_academic_polish] ",
          "selectionWorkbench preview preview=[qx_academic_polish] Hello ",
          "selectionWorkbench preview preview=[qx_academic_polish] Hello world"},
         [](ShellJourneyTest& t) { EXPECT_TRUE(t.requestsTo(kPolishExecute).empty()) << "a needless fallback"; }},

        {"AStreamWithoutTextFallsBackToTheWholeResult",
         [](ShellJourneyTest& t) {
             t.shell().openCategory(AssistantCategory::writing);
             // The stream names its run but carries no text, which leaves the controller nothing
             // to preview and makes it ask for the whole result with a second request.
             t.server->script(ScriptRule::on("POST", kStreamPattern)
                                  .forNext(1)
                                  .answer(Response::sse({event(R"({"run_id":"run-7"})")})));
             t.server->script(ScriptRule::on("POST", kExecutePattern)
                                  .forNext(1)
                                  .answer(Response::json(event(R"({"text":"Polished.","note":"Checked."})"))));
         },
         [](ShellJourneyTest& t) { settle(t.shell().runTransform("Hello")); },
         sessionView,
         {"selectionWorkbench idle", "selectionWorkbench transforming", "selectionWorkbench preview preview=Polished. note=Checked."},
         [](ShellJourneyTest& t) {
             const auto requests = t.requestsTo(kPolishExecute);
             // A fatal assertion, since the next line reads the first element and would be out of
             // bounds on an empty list.
             ASSERT_EQ(requests.size(), 1u);
             EXPECT_EQ(requests[0].request.body.toStdString(), R"({"inputs":{"text":"Hello"}})");
         }},

        {"AStreamThatIsNotJsonFallsBackWithoutANote",
         [](ShellJourneyTest& t) {
             t.shell().openCategory(AssistantCategory::writing);
             t.server->script(ScriptRule::on("POST", kStreamPattern)
                                  .forNext(1)
                                  .answer(Response::bytes(200, "data: not json\n\n", "text/event-stream")));
         },
         [](ShellJourneyTest& t) { settle(t.shell().runTransform("Hello")); },
         sessionView,
         {"selectionWorkbench idle", "selectionWorkbench transforming", "selectionWorkbench preview preview=[qx_academic_polish] Hello"}},

        {"AnErrorEventFailsTheRunAndClearsThePreview",
         [](ShellJourneyTest& t) {
             t.shell().openCategory(AssistantCategory::writing);
             // Text first, then the error: "Par" has to reach the preview and then vanish, as the
             // failed line has no preview= part.
             t.server->script(
                 ScriptRule::on("POST", kStreamPattern)
                     .forNext(1)
                     .answer(Response::sse({event(R"({"event":"delta","text":"Par"})"),
                                            event(R"({"event":"error","code":"llm_not_configured",)"
                                                  R"("message":"No key"})")})));
         },
         [](ShellJourneyTest& t) { settle(t.shell().runTransform("Hello")); },
         sessionView,
         {"selectionWorkbench idle", "selectionWorkbench transforming", "selectionWorkbench preview preview=Par",
          "selectionWorkbench failed error=llm_not_configured"},
         [](ShellJourneyTest& t) {
             // The session shows advice chosen for the error code, not the "No key" that the event
             // carried.
             EXPECT_EQ(t.session().errorMessage(),
                       QStringLiteral("AI provider is not configured. Set LLM_API_KEY in Zeph/backend/.env, restart "
                                      "the backend, then tap Try again."));
             // An error event ends the run for good; unlike a stream without text, it must not
             // lead to a second request.
             EXPECT_TRUE(t.requestsTo(kPolishExecute).empty());
         }},

        {"CancelDuringTheStreamClosesThePanelAndEndsCancelled",
         [](ShellJourneyTest& t) {
             t.shell().openCategory(AssistantCategory::writing);
             // The first event carries the run id along with its text. That id is what the cancel
             // request must name, as the check at the end shows with run-c in the path.
             t.stopAfterFirstDelta(R"({"event":"delta","run_id":"run-c","text":"Hel"})");
             t.server->script(ScriptRule::on("POST", kCancelPattern)
                                  .forNext(1)
                                  .answer(Response::json(event(R"({"cancelled":true})"))));
         },
         [](ShellJourneyTest& t) {
             // Detached because the stalled stream keeps the run from finishing; waiting for it
             // here would block before the cancel could be sent.
             runDetached(t.shell().runTransform("Hello"));
             // Once "Hel" is in the preview, the event with the run id has been handled too, so
             // the cancel comes in the middle of a known run.
             ASSERT_TRUE(t.eventually([&] { return t.session().previewText() == QStringLiteral("Hel"); }));
             settle(t.shell().cancelSelection());
             // Cancelling first closes the panel and leaves the session idle; the run itself
             // reports its cancelled end afterwards, so that has to be awaited separately.
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::failed; }));
         },
         sessionView,
         {"selectionWorkbench idle", "selectionWorkbench transforming", "selectionWorkbench preview preview=Hel", "collapsed idle",
          "collapsed failed error=cancelled"},
         [](ShellJourneyTest& t) {
             // Sent after the panel closed, without waiting for its answer.
             EXPECT_TRUE(t.eventually([&] { return t.requestsTo("/api/v1/runs/run-c/cancel").size() == 1u; }));
         }},

        {"CancelDuringTheFallbackPublishesNoResult",
         [](ShellJourneyTest& t) {
             t.shell().openCategory(AssistantCategory::writing);
             t.server->script(ScriptRule::on("POST", kStreamPattern)
                                  .forNext(1)
                                  .answer(Response::sse({event(R"({"run_id":"run-f"})")})));
             // Delays the head of the reply by 150 ms and scripts no answer of its own, which
             // keeps the fallback request open long enough to cancel it.
             t.server->script(
                 ScriptRule::on("POST", kExecutePattern).forNext(1).deliver(Delivery().withHeadDelay(150ms)));
             t.server->script(ScriptRule::on("POST", kCancelPattern)
                                  .forNext(1)
                                  .answer(Response::json(event(R"({"cancelled":true})"))));
         },
         [](ShellJourneyTest& t) {
             runDetached(t.shell().runTransform("Hello"));
             // The logged execute request proves that the stream is over and the fallback under
             // way. Cancelling earlier would test the stream case again.
             ASSERT_TRUE(t.eventually([&] { return !t.requestsTo(kPolishExecute).empty(); }));
             settle(t.shell().cancelSelection());
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::failed; }));
             processEventsFor(20ms);
         },
         sessionView,
         {"selectionWorkbench idle", "selectionWorkbench transforming", "collapsed idle", "collapsed failed error=cancelled"}},

        {"ReplaceWritesThePreviewBackNatively",
         [](ShellJourneyTest& t) {
             t.captureText("Hello");
             // Puts a preview in place without a backend run, so the journey covers the replacing
             // alone.
             t.shell().applyLocalPreview("Hi");
         },
         [](ShellJourneyTest& t) { settle(t.shell().replaceSelection()); },
         sessionView,
         {"collapsed replacing ctx=Hello preview=Hi", "collapsed replaced ctx=Hello preview=Hi via=uia"},
         [](ShellJourneyTest& t) {
             ASSERT_EQ(t.selection->replaceCalls().size(), 1u);
             EXPECT_EQ(t.selection->replaceCalls()[0].replacement, QStringLiteral("Hi"));
             // A plain replace must never give leave to paste; that takes the confirmation in the
             // next journey.
             EXPECT_FALSE(t.selection->replaceCalls()[0].allowPaste);
         }},

        {"PasteRequiredWaitsForApprovalThenPastes",
         [](ShellJourneyTest& t) {
             // A selection that cannot be replaced natively. Its strategy, clipboard_paste, is
             // what the final state reports as via=.
             t.captureText("Hello", false, "clipboard_paste");
             t.shell().applyLocalPreview("Hi");
             t.selection->setReplaceOutcome(
                 SelectionOutcome::fail("paste_required", QString::fromUtf8(kPasteRequiredMessage)));
         },
         [](ShellJourneyTest& t) {
             settle(t.shell().replaceSelection());
             EXPECT_EQ(t.session().errorMessage(), QString::fromUtf8(kPasteRequiredMessage));
             // Removes the scripted refusal so that the fake succeeds again; otherwise the
             // confirmed paste would meet the same paste_required answer.
             t.selection->setReplaceOutcome(std::nullopt);
             settle(t.shell().confirmPaste());
         },
         sessionView,
         {"collapsed replacing ctx=Hello preview=Hi",
          "collapsed awaitingPasteApproval ctx=Hello preview=Hi error=paste_required",
          "collapsed replacing ctx=Hello preview=Hi", "collapsed replaced ctx=Hello preview=Hi via=clipboard_paste"},
         [](ShellJourneyTest& t) {
             ASSERT_EQ(t.selection->replaceCalls().size(), 2u);
             EXPECT_FALSE(t.selection->replaceCalls()[0].allowPaste);
             EXPECT_TRUE(t.selection->replaceCalls()[1].allowPaste);
             // The approved paste must go to the selection of the first attempt, not to something
             // captured in between.
             EXPECT_EQ(t.selection->replaceCalls()[1].context, t.selection->replaceCalls()[0].context);
         }},

        {"AReplaceWhoseServiceThrowsFailsInsteadOfStayingBusy",
         [](ShellJourneyTest& t) {
             t.captureText("Hello");
             t.shell().applyLocalPreview("Hi");
             // Makes the fake throw instead of returning a failed outcome. The controller has to
             // turn that into a failed state, with selection and preview kept; an exception that
             // escaped would leave the session at replacing.
             t.selection->setError(std::make_exception_ptr(std::runtime_error("no handler for the channel")));
         },
         [](ShellJourneyTest& t) { settle(t.shell().replaceSelection()); },
         sessionView,
         {"collapsed replacing ctx=Hello preview=Hi", "collapsed failed ctx=Hello preview=Hi error=failed"},
         [](ShellJourneyTest& t) {
             // The user sees a general message; the text of the exception stays out of the
             // session.
             EXPECT_EQ(t.session().errorMessage(), QStringLiteral("The selection bridge failed."));
         }},

        {"CopyWithoutAPreviewCopiesTheCapturedText",
         [](ShellJourneyTest& t) { t.captureText("Hello"); },
         [](ShellJourneyTest& t) { settle(t.shell().copyPreview()); },
         sessionView,
         {"collapsed copied ctx=Hello"},
         [](ShellJourneyTest& t) {
             EXPECT_EQ(t.selection->copyCalls(), std::vector<QString>{QStringLiteral("Hello")});
         }},

        {"ACopyThatFailsKeepsThePreviewAndASecondSucceeds",
         [](ShellJourneyTest& t) {
             t.captureText("Hello");
             t.shell().applyLocalPreview("Hi");
             t.selection->setCopyOutcome(SelectionOutcome::fail("clipboard_failed", "The clipboard is busy."));
         },
         [](ShellJourneyTest& t) {
             settle(t.shell().copyPreview());
             // Back to the fake's normal success, so the second copy shows that a failed session
             // can still copy its preview and loses the error by doing so.
             t.selection->setCopyOutcome(std::nullopt);
             settle(t.shell().copyPreview());
         },
         sessionView,
         {"collapsed failed ctx=Hello preview=Hi error=clipboard_failed", "collapsed copied ctx=Hello preview=Hi"}},

        {"DragFollowsTheCursorAndStoresTheClampedPosition",
         [](ShellJourneyTest& t) { t.host->setCursorPosition({1850, 500}); },
         [](ShellJourneyTest& t) {
             // Without a grab point, the orb stays where it is and keeps its distance to the
             // pointer: 1840 - 1850 = -10 across and 512 - 500 = 12 down. At a pointer of
             // (5000,5000) that gives (4990,5012), far off the screen, which the release then
             // clamps to (1856,1016).
             settle(t.shell().beginDrag());
             t.host->setCursorPosition({5000, 5000});
             // The release comes while the last move's layout pass is still pending.
             runDetached(t.shell().updateDrag());
             settle(t.shell().endDrag());
         },
         geometryView,
         {"orb=(1840,512) dragging", "orb=(4990,5012) dragging", "orb=(4990,5012)", "orb=(1856,1016)"},
         [](ShellJourneyTest& t) {
             // The stored position must be the clamped one, not the (4990,5012) at which the orb
             // was released.
             EXPECT_EQ(t.preferences().state().orbX, 1856.0);
             EXPECT_EQ(t.preferences().state().orbY, 1016.0);
             // The window's last move must match the final layout; a layout pass left over from
             // the drag must not move it afterwards.
             EXPECT_EQ(t.host->moves().back().origin, t.shell().state().layout()->windowOrigin);
         }},

        {"ADragKeepsThePointThePressGrabbedUnderThePointer",
         [](ShellJourneyTest& t) { t.host->setCursorPosition({1800, 530}); },
         [](ShellJourneyTest& t) {
             // The press took the orb 10 px from its left and 12 px from its top; the drag begins
             // once the pointer is well past the threshold.
             settle(t.shell().beginDrag(QPointF(10, 12)));
             // The drag's start has already put the grabbed point under the pointer: (1800,530)
             // less (10,12) is (1790,518). This move gives (1690,588) in the same way. There is no
             // release, so the last state is still dragging.
             t.host->setCursorPosition({1700, 600});
             settle(t.shell().updateDrag());
         },
         geometryView,
         {"orb=(1840,512) dragging", "orb=(1790,518) dragging", "orb=(1690,588) dragging"}},

        {"AShortcutThatCannotBeRegisteredSaysWhy",
         [](ShellJourneyTest& t) { t.host->setRegisterHotkeyResult(false); },
         [](ShellJourneyTest& t) {
             t.shell().setHotkeyCapture();
             settle(t.shell().assignHotkey(kCtrlShiftK));
         },
         hotkeyView,
         {"recording", "recording error=Could not register Ctrl+Shift+K. Another app may own it.",
          "not recording error=Could not register Ctrl+Shift+K. Another app may own it."},
         [](ShellJourneyTest& t) {
             // The choice is stored even though registering it failed.
             EXPECT_EQ(t.preferences().state().hotkey, kCtrlShiftK);
             ASSERT_FALSE(t.host->hotkeyRequests().empty());
             // The last request is the one to look at, as start-up may have registered a shortcut
             // before it.
             const auto& request = t.host->hotkeyRequests().back();
             EXPECT_TRUE(request.control && request.shift && !request.alt && !request.win);
             EXPECT_EQ(request.vk, 75);
             EXPECT_EQ(t.host->focusCount(), 1);
         }},

        {"AShortcutThatRegistersClearsTheEarlierError",
         [](ShellJourneyTest& t) {
             t.host->setRegisterHotkeyResult(false);
             // Leaves an error behind from a failed attempt. It is still there when recording
             // begins again, and is cleared before the recording ends.
             settle(t.shell().assignHotkey(kCtrlShiftK));
             t.host->setRegisterHotkeyResult(true);
         },
         [](ShellJourneyTest& t) {
             t.shell().setHotkeyCapture();
             settle(t.shell().assignHotkey(kCtrlShiftJ));
         },
         hotkeyView,
         {"recording error=Could not register Ctrl+Shift+K. Another app may own it.", "recording", "not recording"}},
    };
}

// Runs one row. A fatal assertion inside a step only leaves that step's lambda, so the comparison
// and the check still run after it and may report follow-up failures.
TEST_P(ShellJourneyTest, PublishesTheseStatesInOrder) {
    const Journey& journey = GetParam();
    journey.setup(*this);
    // Taken after setup, so that the states published by start-up and by setting the scene stay
    // out of the comparison.
    const std::size_t from = states.size();
    journey.act(*this);
    EXPECT_EQ(viewsSince(from, journey.view), journey.expected);
    if (journey.check) journey.check(*this);
}

// The row's name becomes the last part of the test name, so GoogleTest needs it to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Shell, ShellJourneyTest, ::testing::ValuesIn(journeys()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon::test
