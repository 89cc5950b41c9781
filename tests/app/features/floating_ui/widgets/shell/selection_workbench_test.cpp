// The selection workbench through the real root, on the shell controller, the fake window host
// and selection service and the stand-in backend over loopback: each journey captures (or not),
// runs the Ask tool, and acts on the controls as a user would.
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/shell/orb_view.h"
#include "app/features/floating_ui/widgets/shell/selection_workbench.h"
#include "app/features/floating_ui/widgets/shell/workbench_text_pane.h"
#include "tests/app/features/floating_ui/widgets/shell/root_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using C = AssistantCategory;

// Checks what the workbench's controls, the session and the calls recorded by the fakes say at
// each phase of capture, run and write-back. One suite runs a table of journeys, each a name and a
// function on its own fixture: a journey scripts the backend before it starts a run, waits for a
// state with `eventually`, then lets events run before it reads widgets. The second suite needs no
// window or backend: it hands built sessions to the static `writeBackFor` and compares the offer.
// This path is the stream pattern with its app id filled in, used to count the requests made.
const char* kAskStream = "/api/v1/apps/ask_ai/execute/stream";

// Declared ahead because the alias below is named in the class's own base list. An incomplete type
// is enough there, as a journey holds only a pointer to a function taking a reference.
class WorkbenchTest;
using WorkbenchJourney = Journey<WorkbenchTest>;

// `WithParamInterface` adds only the parameter; `RootTest` already brings the gtest fixture base,
// and `TestWithParam` would bring a second one.
class WorkbenchTest : public RootTest, public ::testing::WithParamInterface<WorkbenchJourney> {
public:
    // Looked up afresh at each call, and null while the panel is missing or holds some other
    // content.
    SelectionWorkbench* workbench() const { return contentAs<SelectionWorkbench>(); }
    // A journey that needs a selection captures it before calling this. The wait is an EXPECT
    // because ASSERT macros return without a value and so cannot stand in a function that returns
    // a reference.
    SelectionWorkbench& openAsk() {
        shell().openCategory(C::askAi);
        EXPECT_TRUE(eventually([&] { return workbench() != nullptr && workbench()->isVisible(); }));
        return *workbench();
    }

    // An answer of three deltas, `pace` apart, carrying a run id.
    void scriptSlowAnswer(std::chrono::milliseconds pace = 60ms) { scriptAnswer({"Hel", "lo ", "there"}, pace); }
    // Captures, opens the Ask workbench, asks, and waits for the whole streamed answer.
    SelectionWorkbench& answered(bool nativeReplace = true) {
        captureText("Selected words", nativeReplace);
        SelectionWorkbench& view = openAsk();
        QTest::keyClicks(view.askField(), QStringLiteral("Why?"));
        // Scripted before the click, since the rule answers only the next run. Its deltas "Hel",
        // "lo " and "there" join to the "Hello there" expected below, and 5 ms apart keeps the
        // journeys that only need a finished answer short.
        scriptSlowAnswer(5ms);
        view.runButton()->click();
        EXPECT_TRUE(eventually([&] { return !shell().state().runInProgress(); }));
        // Also catches a wait that ended before the whole answer was in: the run flag alone does
        // not say what arrived.
        EXPECT_EQ(session().previewText(), QStringLiteral("Hello there"));
        // Lets pending events run, so that callers read labels and enabled states that match the
        // finished run.
        processEventsFor(5ms);
        // Looked up again, so the caller gets the view the panel holds now.
        return *workbench();
    }
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointer in
// `Journey`. Each name becomes a gtest name, so it must be unique in the table and hold no spaces
// or punctuation.
std::vector<WorkbenchJourney> journeys() {
    return {
        {"NoSelectionShowsTheInstructionAndHoldsWriteBackAndCopy",
         [](WorkbenchTest& t) {
             SelectionWorkbench& view = t.openAsk();
             EXPECT_EQ(view.header()->fields().subtitle, QStringLiteral("No captured selection yet"));
             EXPECT_EQ(view.header()->fields().title, QStringLiteral("Ask Quillon"));
             EXPECT_EQ(view.selectionPane()->plainLabel()->text(), QString::fromUtf8(kWorkbenchInstruction));
             EXPECT_FALSE(view.writeBackButton()->isEnabled());
             EXPECT_FALSE(view.copyButton()->isEnabled());
             // Without a selection only the actions that need an answer are held back; retry and
             // cancel stay available.
             EXPECT_TRUE(view.retryButton()->isEnabled());
             EXPECT_TRUE(view.cancelButton()->isEnabled());
             EXPECT_TRUE(view.askField()->isVisibleTo(&view));
             EXPECT_FALSE(view.previewPane()->isVisibleTo(&view));
             EXPECT_FALSE(view.busyBanner()->isVisibleTo(&view));
             EXPECT_EQ(view.runButton()->objectName(), QStringLiteral("workbench-run"));
         }},

        {"NativeReplaceWaitsForTheWholeAnswerThenWritesItBack",
         [](WorkbenchTest& t) {
             // Text that a markup view could read as emphasis and a heading, so the check on the
             // plain label would notice any formatting.
             t.captureText("2*3*4 # tag", true, "uia");
             SelectionWorkbench& view = t.openAsk();
             EXPECT_EQ(view.selectionPane()->plainLabel()->text(), QStringLiteral("2*3*4 # tag")) << "verbatim";
             QTest::keyClicks(view.askField(), QStringLiteral("Why?"));
             EXPECT_EQ(t.shell().state().askPrompt(), QStringLiteral("Why?"));
             t.scriptSlowAnswer();
             view.runButton()->click();
             // Stops after the first of three deltas. At 60 ms apart the other two take about 120
             // ms more, which is the time the checks on a running answer have.
             ASSERT_TRUE(t.eventually([&] { return t.session().previewText() == QStringLiteral("Hel"); }));
             processEventsFor(5ms);
             SelectionWorkbench* live = t.workbench();
             // An ASSERT, because everything after it goes on using `view`, which would refer to
             // the wrong widget had the panel swapped its content.
             ASSERT_EQ(live, &view) << "the same view streams";
             EXPECT_TRUE(t.shell().state().runInProgress());
             EXPECT_EQ(t.session().phase(), SelectionPhase::preview);
             EXPECT_FALSE(view.writeBackButton()->isEnabled()) << "half an answer is not written back";
             EXPECT_FALSE(view.copyButton()->isEnabled());
             EXPECT_FALSE(view.retryButton()->isEnabled());
             EXPECT_FALSE(view.captureButton()->isEnabled());
             EXPECT_TRUE(view.cancelButton()->isEnabled());
             EXPECT_TRUE(view.busyBanner()->isVisibleTo(&view));
             EXPECT_TRUE(view.runButton()->fields().busy);
             EXPECT_TRUE(t.root->orb()->looks().busy);
             EXPECT_TRUE(view.previewPane()->isVisibleTo(&view));

             ASSERT_TRUE(t.eventually([&] { return !t.shell().state().runInProgress(); }));
             processEventsFor(5ms);
             EXPECT_EQ(view.previewPane()->markupView()->text(), QStringLiteral("Hello there"));
             EXPECT_FALSE(t.root->orb()->looks().busy);
             EXPECT_EQ(view.writeBackButton()->text(), QStringLiteral("Replace"));
             ASSERT_TRUE(view.writeBackButton()->isEnabled());
             view.writeBackButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::replaced; }));
             processEventsFor(5ms);
             EXPECT_TRUE(WorkbenchTest::shownHint(view.replacedHint()));
             EXPECT_EQ(view.replacedHint()->text(), QStringLiteral("Replaced with uia."));
             ASSERT_EQ(t.selection->replaceCalls().size(), 1u);
             EXPECT_EQ(t.selection->replaceCalls().back().replacement, QStringLiteral("Hello there"));
             // The capture allowed a native replace, so the one call must not carry leave to
             // paste.
             EXPECT_FALSE(t.selection->replaceCalls().back().allowPaste);
         }},

        {"AnAppThatCannotBeEditedDirectlyConfirmsAPaste",
         [](WorkbenchTest& t) {
             // With native replace off at capture, the button asks for the paste from the start.
             // One click is therefore the consent, and the single call already allows it.
             SelectionWorkbench& view = t.answered(false);
             EXPECT_EQ(view.writeBackButton()->text(), QStringLiteral("Confirm paste"));
             EXPECT_TRUE(WorkbenchTest::shownHint(view.pasteHint()));
             view.writeBackButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::replaced; }));
             ASSERT_EQ(t.selection->replaceCalls().size(), 1u);
             EXPECT_TRUE(t.selection->replaceCalls().back().allowPaste);
         }},

        {"AHostThatAsksForAPasteIsApprovedWithConfirmPaste",
         [](WorkbenchTest& t) {
             SelectionWorkbench& view = t.answered(true);
             // The capture promised a native replace, but the host turns it down when asked. The
             // need for a paste is thus learned only from the first call's failure.
             t.selection->setReplaceOutcome(
                 SelectionOutcome::fail(QStringLiteral("paste_required"), QString::fromUtf8(kPasteRequiredMessage)));
             view.writeBackButton()->click();
             ASSERT_TRUE(
                 t.eventually([&] { return t.session().phase() == SelectionPhase::awaitingPasteApproval; }));
             processEventsFor(5ms);
             EXPECT_EQ(view.writeBackButton()->text(), QStringLiteral("Confirm paste"));
             EXPECT_TRUE(view.writeBackButton()->isEnabled());
             EXPECT_TRUE(WorkbenchTest::shownHint(view.errorHint()));
             EXPECT_EQ(view.errorHint()->text(), QString::fromUtf8(kPasteRequiredMessage));
             EXPECT_FALSE(view.errorHint()->fields().isError) << "a question, not a failure";
             EXPECT_TRUE(WorkbenchTest::shownHint(view.pasteHint()));

             // Takes the forced failure away, so the approved second call can go through.
             t.selection->setReplaceOutcome(std::nullopt);
             view.writeBackButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::replaced; }));
             ASSERT_EQ(t.selection->replaceCalls().size(), 2u);
             // The refused attempt came without leave to paste; only the click on "Confirm paste"
             // gave it.
             EXPECT_FALSE(t.selection->replaceCalls()[0].allowPaste);
             EXPECT_TRUE(t.selection->replaceCalls()[1].allowPaste);
         }},

        {"CopyShowsItsHintAndKeepsReplaceOffered",
         [](WorkbenchTest& t) {
             SelectionWorkbench& view = t.answered(true);
             view.copyButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::copied; }));
             processEventsFor(5ms);
             EXPECT_TRUE(WorkbenchTest::shownHint(view.copiedHint()));
             EXPECT_EQ(view.copiedHint()->text(), QStringLiteral("Preview copied to the clipboard."));
             // Comparing the whole list proves one copy was made as well as what it held.
             EXPECT_EQ(t.selection->copyCalls(), std::vector<QString>{QStringLiteral("Hello there")});
             EXPECT_EQ(view.writeBackButton()->text(), QStringLiteral("Replace"));
             EXPECT_TRUE(view.writeBackButton()->isEnabled());
             EXPECT_TRUE(view.copyButton()->isEnabled());
             // Copying does not use up the answer: the same preview can still be written back,
             // natively, from the copied phase.
             view.writeBackButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::replaced; }));
             EXPECT_FALSE(t.selection->replaceCalls().back().allowPaste);
         }},

        {"AnUnconfiguredProviderShowsItsSentenceAndClearsThePreview",
         [](WorkbenchTest& t) {
             t.captureText("Selected words");
             SelectionWorkbench& view = t.openAsk();
             // A piece of text comes first and the error 20 ms later, so there is a partial
             // preview for the failure to clear.
             t.server->script(
                 ScriptRule::on("POST", kStreamPattern)
                     .forNext(1)
                     .answer(Response::sse(
                         {event(R"({"event":"delta","text":"Par"})"),
                          event(R"({"event":"error","code":"llm_not_configured","message":"LLM missing"})")}))
                     .deliver(Delivery().inPieces(0, 20ms)));
             view.runButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::failed; }));
             // Waited for apart from the phase, because retry, checked below, is disabled while a
             // run is in progress.
             ASSERT_TRUE(t.eventually([&] { return !t.shell().state().runInProgress(); }));
             processEventsFor(5ms);
             EXPECT_EQ(t.session().errorCode(), QStringLiteral("llm_not_configured"));
             EXPECT_TRUE(WorkbenchTest::shownHint(view.errorHint()));
             EXPECT_TRUE(view.errorHint()->fields().isError);
             // Compared with the session's own message, so the test holds the hint to the session
             // without fixing the wording.
             EXPECT_EQ(view.errorHint()->text(), *t.session().errorMessage());
             EXPECT_FALSE(view.previewPane()->isVisibleTo(&view));
             EXPECT_FALSE(view.writeBackButton()->isEnabled());
             EXPECT_TRUE(view.retryButton()->isEnabled());
         }},

        {"EnterAndGetAnswerMidStreamStartNoSecondRun",
         [](WorkbenchTest& t) {
             t.captureText("Selected words");
             SelectionWorkbench& view = t.openAsk();
             QTest::keyClicks(view.askField(), QStringLiteral("Why?"));
             t.scriptSlowAnswer();
             // Return in the field must start a run just as the button does; the wait for "Hel"
             // fails if it does not.
             QTest::keyClick(view.askField(), Qt::Key_Return);
             ASSERT_TRUE(t.eventually([&] { return t.session().previewText() == QStringLiteral("Hel"); }));
             processEventsFor(5ms);
             QTest::keyClick(view.askField(), Qt::Key_Return);
             view.runButton()->click();
             // Even a caller that gets past the view starts nothing.
             runDetached(t.shell().runTransform());
             ASSERT_TRUE(t.eventually([&] { return !t.shell().state().runInProgress(); }));
             // Gives a stray second request time to reach the server before the requests are
             // counted.
             processEventsFor(30ms);
             EXPECT_EQ(t.requestsTo(kAskStream).size(), 1u);
             EXPECT_EQ(t.session().previewText(), QStringLiteral("Hello there")) << "one answer, not two interleaved";
         }},

        {"CancelMidStreamClosesAtOnceAndNoLaterPreviewArrives",
         [](WorkbenchTest& t) {
             t.captureText("Selected words");
             SelectionWorkbench& view = t.openAsk();
             t.scriptSlowAnswer(80ms);
             // The cancel request gets no answer for five seconds, so a panel that closes at once
             // cannot have waited for the backend.
             t.server->script(ScriptRule::on("POST", kCancelPattern)
                                  .forNext(1)
                                  .answer(Response::json(event(R"({"cancelled":true})")))
                                  .deliver(Delivery().withHeadDelay(5000ms)));
             view.runButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().previewText() == QStringLiteral("Hel"); }));
             processEventsFor(5ms);
             // States recorded from this index on are those published after the cancel click.
             const std::size_t before = t.states.size();
             t.workbench()->cancelButton()->click();
             // Read straight after the click with no events run between, so the close has to
             // happen within the click itself.
             EXPECT_EQ(t.shell().state().mode(), FloatingUiMode::collapsed) << "closed before any answer";
             // Longer than the two deltas still due, at 80 ms each about 160 ms, and far shorter
             // than the cancel answer's delay.
             processEventsFor(300ms);
             // Goes through each state published since the click, as a preview that flashed up and
             // vanished would not show in the last one.
             for (std::size_t i = before; i < t.states.size(); ++i) {
                 EXPECT_FALSE(t.states[i].session().previewText().has_value()) << sessionView(t.states[i]);
                 EXPECT_EQ(t.states[i].mode(), FloatingUiMode::collapsed) << sessionView(t.states[i]);
             }
             EXPECT_TRUE(t.eventually([&] { return !t.shell().state().runInProgress(); }));
             // The run id in this path is the one the scripted deltas carried.
             EXPECT_EQ(t.requestsTo("/api/v1/runs/run-w/cancel").size(), 1u);
         }},

        {"CancelHoldsBackWhileTheHostWritesThePreview",
         [](WorkbenchTest& t) {
             SelectionWorkbench& view = t.answered(true);
             // Holds the host's answer back for 150 ms, so the replacing phase lasts long enough
             // to be inspected.
             t.selection->setAnswerDelay(150ms);
             view.writeBackButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::replacing; }));
             processEventsFor(5ms);
             EXPECT_FALSE(view.cancelButton()->isEnabled());
             EXPECT_FALSE(view.writeBackButton()->isEnabled());
             EXPECT_FALSE(view.copyButton()->isEnabled());
             // Qt ignores `click()` on a disabled button, so the workbench must still be open
             // afterwards.
             view.cancelButton()->click();
             EXPECT_EQ(t.shell().state().mode(), FloatingUiMode::selectionWorkbench);
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::replaced; }));
             processEventsFor(5ms);
             EXPECT_TRUE(view.cancelButton()->isEnabled());
         }},
    };
}

// An ASSERT that fails inside a journey returns only from its lambda, so nothing may follow the
// call here that relies on the journey having finished.
TEST_P(WorkbenchTest, Journey) { GetParam().run(*this); }

INSTANTIATE_TEST_SUITE_P(Journeys, WorkbenchTest, ::testing::ValuesIn(journeys()), journeyName<WorkbenchTest>);

// The write-back button's offer for each phase it can meet.
struct WriteBackCase {
    const char* name;
    SelectionPhase phase;
    // Reaches the session as `canNativeReplace` in the captured context.
    bool nativeReplace;
    // When false the preview is left unset, which is not the same as an empty text.
    bool withPreview;
    // Passed beside the session, as a run in progress is not part of it.
    bool busy;
    const char* label;
    // True in the table only for a preview or copied phase that has a preview and no run in
    // progress.
    bool enabled;
    // Goes with the label: the rows that expect "Confirm paste" expect true, the "Replace" rows
    // false.
    bool paste;
};

class WriteBackTest : public ::testing::TestWithParam<WriteBackCase> {};

TEST_P(WriteBackTest, OffersTheRightWriteBack) {
    const WriteBackCase& c = GetParam();
    // Only the named fields are set; `copyWith` lays them over a default session, so each case
    // differs from it just in what its row says.
    SelectionSession::Changes changes{
        .phase = c.phase,
        .context = SelectionContext::fromMap({{"text", "Words"}, {"canNativeReplace", c.nativeReplace}})};
    if (c.withPreview) changes.previewText = QStringLiteral("Better words");
    const SelectionWorkbench::WriteBack offer =
        SelectionWorkbench::writeBackFor(SelectionSession().copyWith(changes), c.busy);
    EXPECT_EQ(offer.label, QString::fromUtf8(c.label));
    EXPECT_EQ(offer.enabled, c.enabled);
    EXPECT_EQ(offer.paste, c.paste);
}

// Neighbouring rows change one thing at a time. `CopiedNative` is enabled, and taking its preview
// away in `CopiedWithoutPreview` disables it. `Replaced` still has its preview but is disabled, so
// one answer is not offered for writing twice. Disabled rows keep the "Replace" label.
INSTANTIATE_TEST_SUITE_P(
    Phases, WriteBackTest,
    ::testing::Values(WriteBackCase{"PreviewNative", SelectionPhase::preview, true, true, false, "Replace", true, false},
                      WriteBackCase{"PreviewNeedsPaste", SelectionPhase::preview, false, true, false, "Confirm paste",
                                    true, true},
                      WriteBackCase{"PreviewWhileBusy", SelectionPhase::preview, true, true, true, "Replace", false,
                                    false},
                      WriteBackCase{"CopiedNative", SelectionPhase::copied, true, true, false, "Replace", true, false},
                      WriteBackCase{"CopiedNeedsPaste", SelectionPhase::copied, false, true, false, "Confirm paste",
                                    true, true},
                      WriteBackCase{"CopiedWithoutPreview", SelectionPhase::copied, true, false, false, "Replace",
                                    false, false},
                      WriteBackCase{"Replaced", SelectionPhase::replaced, true, true, false, "Replace", false, false},
                      WriteBackCase{"FailedAfterAPreview", SelectionPhase::failed, true, true, false, "Replace", false,
                                    false},
                      WriteBackCase{"Captured", SelectionPhase::captured, true, false, false, "Replace", false,
                                    false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon::test
