// The writing preview through the real root, on the shell controller, the fake window host and
// selection service and the stand-in backend over loopback: each journey gives the Original (a
// capture, typing or a blank), runs a tool or the protect mode, and acts on the controls as a
// user would.
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/toggle_switch.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/panels/secure_text_form.h"
#include "app/features/floating_ui/widgets/workspaces/research/writing_pane.h"
#include "app/features/floating_ui/widgets/workspaces/research/writing_preview.h"
#include "app/features/floating_ui/widgets/workspaces/studios/studio_text_field.h"
#include "tests/app/features/floating_ui/widgets/shell/root_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using C = AssistantCategory;

const char* kStreamPattern = "/api/v1/apps/{appId}/execute/stream";
const char* kCancelPattern = "/api/v1/runs/{runId}/cancel";
const char* kPolishStream = "/api/v1/apps/qx_academic_polish/execute/stream";
const char* kPasteRequiredMessage =
    "Native replace is not available. Confirm a controlled paste into the original window.";

Json event(const char* json) { return parseJson(std::string_view(json)); }

class WritingTest;

struct WritingJourney {
    const char* name;
    void (*run)(WritingTest&);
};

class WritingTest : public RootTest, public ::testing::WithParamInterface<WritingJourney> {
public:
    WritingPreview* view() const { return contentAs<WritingPreview>(); }
    WritingPreview& open() {
        shell().openCategory(C::writing);
        EXPECT_TRUE(eventually([&] { return view() != nullptr && view()->isVisible(); }));
        return *view();
    }
    const SelectionSession& session() { return shell().state().session(); }
    static bool shown(const QWidget* widget) { return widget->isVisibleTo(widget->window()); }
    static bool shownHint(const OverlayHint* hint) { return hint->parentWidget()->isVisibleTo(hint->window()); }

    // An answer of `words` deltas, `pace` apart, carrying a run id.
    void scriptAnswer(std::vector<const char*> deltas, std::chrono::milliseconds pace = 5ms) {
        std::vector<Json> events;
        for (const char* delta : deltas) {
            Json one = event(R"({"event":"delta","run_id":"run-w"})");
            one["text"] = delta;
            events.push_back(std::move(one));
        }
        server->script(ScriptRule::on("POST", kStreamPattern)
                           .forNext(1)
                           .answer(Response::sse(std::move(events)))
                           .deliver(Delivery().inPieces(0, pace)));
    }
    // Runs the shown tool and waits for its whole answer.
    void runToEnd(WritingPreview& preview) {
        preview.runButton()->click();
        ASSERT_TRUE(eventually([&] { return shell().state().runInProgress() || session().phase() == SelectionPhase::failed; }));
        ASSERT_TRUE(eventually([&] { return !shell().state().runInProgress() && !view()->isBusy(); }));
        processEventsFor(5ms);
    }
    // Captures "alpha beta gamma", opens the view and runs the polish tool to "alpha delta gamma".
    WritingPreview& answered(bool nativeReplace = true) {
        captureText("alpha beta gamma", nativeReplace);
        WritingPreview& preview = open();
        scriptAnswer({"alpha ", "delta ", "gamma"});
        runToEnd(preview);
        EXPECT_EQ(session().previewText(), QStringLiteral("alpha delta gamma"));
        return *view();
    }
    std::size_t requestsUnder(const char* prefix) const {
        std::size_t count = 0;
        for (const auto& entry : server->log().entries()) {
            if (entry.request.path.startsWith(QString::fromUtf8(prefix))) ++count;
        }
        return count;
    }
    void chooseTool(WritingPreview& preview, const char* id) {
        preview.toolPicker()->choose(QString::fromLatin1(id));
        processEventsFor(5ms);
    }
};

std::vector<WritingJourney> journeys() {
    return {
        {"ASelectionFillsTheOriginalUntilTheUserEditsIt",
         [](WritingTest& t) {
             t.captureText("First words");
             WritingPreview& view = t.open();
             EXPECT_EQ(view.sourceField()->toPlainText(), QStringLiteral("First words"));
             EXPECT_TRUE(WritingTest::shown(view.sourceLabelHint()));
             t.captureText("Second words");
             processEventsFor(5ms);
             EXPECT_EQ(view.sourceField()->toPlainText(), QStringLiteral("Second words")) << "not edited: follows";
             EXPECT_EQ(view.sourceField()->textCursor().position(), 12) << "cursor at the end";
             view.sourceField()->moveCursor(QTextCursor::End);
             QTest::keyClicks(view.sourceField(), QStringLiteral(" mine"));
             t.captureText("Third words");
             processEventsFor(5ms);
             EXPECT_EQ(view.sourceField()->toPlainText(), QStringLiteral("Second words mine")) << "edited: kept";
             // Capture replaces regardless of edits.
             t.selection->setCaptureOutcome(WritingTest::captured("Fourth words"));
             view.captureButton()->click();
             ASSERT_TRUE(t.eventually([&] { return view.sourceField()->toPlainText() == QStringLiteral("Fourth words"); }));
         }},

        {"ABlankCaptureSaysNothingWasSelectedAndKeepsTheOriginal",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             view.sourceField()->setPlainText(QStringLiteral("typed text"));
             view.captureButton()->click();
             ASSERT_TRUE(t.eventually([&] { return !view.localError().isEmpty(); }));
             processEventsFor(5ms);
             EXPECT_EQ(view.errorLine()->text(), QString::fromUtf8(kWritingNothingSelectedMessage));
             EXPECT_TRUE(WritingTest::shownHint(view.errorLine()));
             EXPECT_EQ(view.sourceField()->toPlainText(), QStringLiteral("typed text"));
             EXPECT_FALSE(WritingTest::shownHint(view.sessionErrorHint())) << "the session's empty_selection is quiet";
         }},

        {"RunOnABlankOriginalCapturesOnceAndSendsNothing",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             const int before = t.selection->captureCount();
             view.runButton()->click();
             ASSERT_TRUE(t.eventually([&] { return !view.localError().isEmpty(); }));
             processEventsFor(30ms);
             EXPECT_EQ(t.selection->captureCount(), before + 1);
             EXPECT_EQ(t.requestsUnder("/api/v1/apps/"), 0u);
             EXPECT_TRUE(WritingTest::shownHint(view.errorLine()));
             EXPECT_FALSE(view.isBusy());
             // Try again with a blank capture and a blank Original says the same and sends nothing.
             view.retryButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.selection->captureCount() == before + 2 && !view.isBusy(); }));
             processEventsFor(30ms);
             EXPECT_EQ(t.requestsUnder("/api/v1/apps/"), 0u);
             EXPECT_EQ(view.localError(), QString::fromUtf8(kWritingNothingSelectedMessage));
         }},

        {"AnEarlierErrorGoesWhenARunIsSent",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             view.runButton()->click();
             ASSERT_TRUE(t.eventually([&] { return !view.localError().isEmpty() && !view.isBusy(); }));
             view.sourceField()->setPlainText(QStringLiteral("now some text"));
             t.scriptAnswer({"done"});
             t.runToEnd(view);
             EXPECT_TRUE(view.localError().isEmpty());
             EXPECT_FALSE(WritingTest::shownHint(view.errorLine()));
             EXPECT_EQ(t.requestsTo(kPolishStream).size(), 1u);
         }},

        {"TheLengthLimitHoldsForRewritingToolsOnly",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             view.sourceField()->setPlainText(QString(64000, u'a'));
             t.scriptAnswer({"ok"});
             t.runToEnd(view);
             EXPECT_EQ(t.requestsTo(kPolishStream).size(), 1u) << "64000 is within the limit";
             EXPECT_TRUE(view.scopeNote().isEmpty());

             view.sourceField()->setPlainText(QStringLiteral("  ") + QString(64001, u'a') + QStringLiteral("\n"));
             view.runButton()->click();
             processEventsFor(30ms);
             EXPECT_EQ(t.requestsTo(kPolishStream).size(), 1u) << "one more is not sent";
             EXPECT_TRUE(view.scopeNote().startsWith(QStringLiteral("This text is too long for a single polish/rewrite (64001 characters).")))
                 << view.scopeNote().toStdString();
             EXPECT_TRUE(view.scopeNote().endsWith(QStringLiteral("For whole-manuscript critique, use Document Review.")));
             EXPECT_TRUE(WritingTest::shownHint(view.noteLine()));

             // Try again takes the same text.
             t.selection->setCaptureOutcome(std::nullopt);
             t.scriptAnswer({"ok"});
             view.retryButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.requestsTo(kPolishStream).size() == 2u; }));
             ASSERT_TRUE(t.eventually([&] { return !view.isBusy(); }));

             // Another kind of tool has no limit.
             t.chooseTool(view, "qx_argument_strengthener");
             ASSERT_EQ(t.shell().state().writingToolId(), QStringLiteral("qx_argument_strengthener"));
             WritingPreview& same = *t.view();
             ASSERT_EQ(&same, &view) << "the Original survives the tool change";
             t.scriptAnswer({"ok"});
             t.runToEnd(same);
             EXPECT_EQ(t.requestsTo("/api/v1/apps/qx_argument_strengthener/execute/stream").size(), 1u);
         }},

        {"AStreamedRunHoldsEveryStartingControlUntilItEnds",
         [](WritingTest& t) {
             t.captureText("alpha beta gamma");
             WritingPreview& view = t.open();
             t.scriptAnswer({"alpha ", "delta ", "gamma"}, 80ms);
             view.runButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().previewText() == QStringLiteral("alpha "); }));
             processEventsFor(5ms);
             EXPECT_EQ(t.session().phase(), SelectionPhase::preview);
             EXPECT_TRUE(view.isBusy());
             EXPECT_TRUE(WritingTest::shown(view.revisedBlock())) << "the preview streams in";
             EXPECT_FALSE(view.applyButton()->isEnabled());
             EXPECT_FALSE(view.retryButton()->isEnabled());
             EXPECT_TRUE(view.cancelButton()->isEnabled());
             EXPECT_TRUE(view.runButton()->fields().busy);
             view.runButton()->click();
             view.retryButton()->click();
             view.applyButton()->click();
             ASSERT_TRUE(t.eventually([&] { return !t.shell().state().runInProgress(); }));
             processEventsFor(30ms);
             EXPECT_EQ(t.requestsTo(kPolishStream).size(), 1u);
             EXPECT_TRUE(t.selection->replaceCalls().empty()) << "half an answer never reaches the selection";
             EXPECT_EQ(view.revisedPane()->markupView()->text(), QStringLiteral("alpha delta gamma"));
         }},

        {"TheDiffMarksDeletedAndInsertedWords",
         [](WritingTest& t) {
             WritingPreview& view = t.answered();
             EXPECT_FALSE(WritingTest::shown(view.comparedOriginal()));
             view.diffSwitch()->click();
             ASSERT_TRUE(t.eventually([&] { return t.shell().state().showWritingDiff(); }));
             processEventsFor(5ms);
             ASSERT_TRUE(WritingTest::shown(view.comparedOriginal()));
             EXPECT_FALSE(WritingTest::shown(view.sourceCard()));
             const std::vector<DiffPiece> original{{DiffKind::equal, QStringLiteral("alpha")},
                                                   {DiffKind::delete_, QStringLiteral("beta")},
                                                   {DiffKind::equal, QStringLiteral("gamma")}};
             EXPECT_EQ(view.comparedOriginal()->fields().pieces, original);
             EXPECT_EQ(view.comparedOriginal()->fields().highlightKind, DiffKind::delete_);
             EXPECT_TRUE(view.comparedOriginal()->piecesLabel()->text().contains(QStringLiteral("line-through")));
             ASSERT_TRUE(view.revisedPane()->fields().pieces.has_value());
             EXPECT_EQ(view.revisedPane()->fields().pieces->at(1), (DiffPiece{DiffKind::insert, QStringLiteral("delta")}));
             view.diffSwitch()->click();
             ASSERT_TRUE(t.eventually([&] { return !t.shell().state().showWritingDiff(); }));
             processEventsFor(5ms);
             EXPECT_TRUE(WritingTest::shown(view.sourceCard()));
             EXPECT_FALSE(view.revisedPane()->fields().pieces.has_value());
         }},

        {"MarkupLookingTextShowsLiterallyInBothPanes",
         [](WritingTest& t) {
             t.captureText("<b>bold</b> <a href='x'>link</a>");
             WritingPreview& view = t.open();
             t.scriptAnswer({"<i>new</i> ", "<a href='x'>link</a>"});
             t.runToEnd(view);
             view.diffSwitch()->click();
             ASSERT_TRUE(t.eventually([&] { return WritingTest::shown(view.comparedOriginal()); }));
             const QString original = view.comparedOriginal()->piecesLabel()->text();
             const QString revised = view.revisedPane()->piecesLabel()->text();
             EXPECT_TRUE(original.contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;"))) << original.toStdString();
             EXPECT_FALSE(original.contains(QStringLiteral("<b>")));
             EXPECT_TRUE(revised.contains(QStringLiteral("&lt;i&gt;new&lt;/i&gt;"))) << revised.toStdString();
             EXPECT_FALSE(revised.contains(QStringLiteral("<a ")));
         }},

        {"NativeReplaceWritesTheWholeAnswerBack",
         [](WritingTest& t) {
             WritingPreview& view = t.answered();
             EXPECT_EQ(view.applyButton()->text(), QStringLiteral("Replace Selection"));
             ASSERT_TRUE(view.applyButton()->isEnabled());
             view.applyButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::replaced; }));
             processEventsFor(5ms);
             EXPECT_TRUE(WritingTest::shownHint(view.replacedHint()));
             EXPECT_EQ(view.replacedHint()->text(), QStringLiteral("Replaced with uia."));
             ASSERT_EQ(t.selection->replaceCalls().size(), 1u);
             EXPECT_EQ(t.selection->replaceCalls().back().replacement, QStringLiteral("alpha delta gamma"));
             EXPECT_FALSE(t.selection->replaceCalls().back().allowPaste);
         }},

        {"APasteRequiredIsApprovedWithConfirmPaste",
         [](WritingTest& t) {
             WritingPreview& view = t.answered();
             t.selection->setReplaceOutcome(
                 SelectionOutcome::fail(QStringLiteral("paste_required"), QString::fromUtf8(kPasteRequiredMessage)));
             view.applyButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::awaitingPasteApproval; }));
             processEventsFor(5ms);
             EXPECT_EQ(view.applyButton()->text(), QStringLiteral("Confirm paste"));
             EXPECT_TRUE(WritingTest::shownHint(view.pasteHint()));
             EXPECT_EQ(view.pasteHint()->text(), QString::fromUtf8(kWritingPasteHint));
             EXPECT_FALSE(WritingTest::shownHint(view.sessionErrorHint())) << "paste_required is not an error";
             t.selection->setReplaceOutcome(std::nullopt);
             view.applyButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::replaced; }));
             ASSERT_EQ(t.selection->replaceCalls().size(), 2u);
             EXPECT_TRUE(t.selection->replaceCalls()[1].allowPaste);
         }},

        {"CopyPutsThePreviewOnTheClipboard",
         [](WritingTest& t) {
             WritingPreview& view = t.answered();
             EXPECT_TRUE(WritingTest::shown(view.downloadButton()));
             EXPECT_TRUE(view.downloadButton()->isEnabled());
             view.copyButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::copied; }));
             processEventsFor(5ms);
             EXPECT_TRUE(WritingTest::shownHint(view.copiedHint()));
             EXPECT_EQ(t.selection->copyCalls(), std::vector<QString>{QStringLiteral("alpha delta gamma")});
         }},

        {"AToolWithoutTheReplaceFlagOnlyCopies",
         [](WritingTest& t) {
             t.captureText("alpha beta gamma");
             WritingPreview& view = t.open();
             t.chooseTool(view, "qx_argument_strengthener");
             t.scriptAnswer({"Consider ", "evidence"});
             t.runToEnd(view);
             EXPECT_EQ(view.applyButton()->text(), QStringLiteral("Copy only"));
             EXPECT_FALSE(view.applyButton()->isEnabled());
             view.applyButton()->click();
             ASSERT_TRUE(view.copyButton()->isEnabled());
             view.copyButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::copied; }));
             EXPECT_TRUE(t.selection->replaceCalls().empty());
         }},

        {"TheDrafterWithoutItsOptionsSaysWhatIsMissing",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             t.chooseTool(view, "qx_reviewer_response_drafter");
             ASSERT_NE(view.optionField(QStringLiteral("reviewer_comments")), nullptr);
             view.sourceField()->setPlainText(QStringLiteral("Our manuscript"));
             t.runToEnd(view);
             EXPECT_EQ(t.session().phase(), SelectionPhase::failed);
             EXPECT_TRUE(WritingTest::shownHint(view.sessionErrorHint()));
             EXPECT_EQ(view.sessionErrorHint()->text(), *t.session().errorMessage());
             EXPECT_EQ(t.requestsUnder("/api/v1/apps/"), 0u);
         }},

        {"TypingAnOptionKeepsTheCaret",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             t.chooseTool(view, "qx_reviewer_response_drafter");
             StudioTextField* field = view.optionField(QStringLiteral("reviewer_comments"));
             ASSERT_NE(field, nullptr);
             QTest::keyClicks(field, QStringLiteral("abc"));
             QTextCursor cursor = field->textCursor();
             cursor.setPosition(1);
             field->setTextCursor(cursor);
             QTest::keyClicks(field, QStringLiteral("X"));
             processEventsFor(5ms);
             ASSERT_EQ(t.view(), &view);
             EXPECT_EQ(field->toPlainText(), QStringLiteral("aXbc"));
             EXPECT_EQ(field->textCursor().position(), 2);
             bool echoed = false;
             for (const auto& [key, value] : t.shell().state().writingOptions()) {
                 if (key == QStringLiteral("reviewer_comments")) echoed = value == QStringLiteral("aXbc");
             }
             EXPECT_TRUE(echoed);
         }},

        {"ADropDownPickSetsTheOption",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             t.chooseTool(view, "qx_abstract_writer");
             const WritingTool& tool = writingToolById(t.shell().state().writingToolId());
             ASSERT_FALSE(tool.options.empty());
             const WritingOption& option = tool.options.front();
             PanelDropDownField* dropDown = view.optionDropDown(option.key);
             ASSERT_NE(dropDown, nullptr);
             EXPECT_EQ(dropDown->objectName(), QStringLiteral("writing-option-") + option.key);
             EXPECT_EQ(dropDown->currentText(), option.defaultValue);
             const QString other = option.choices.back() == option.defaultValue ? option.choices.front() : option.choices.back();
             Q_EMIT dropDown->currentIndexChanged(static_cast<int>(option.choices.indexOf(other)));
             processEventsFor(5ms);
             bool set = false;
             for (const auto& [key, value] : t.shell().state().writingOptions()) {
                 if (key == option.key) set = value == other;
             }
             EXPECT_TRUE(set);
         }},

        {"CancelMidStreamAsksTheBackendAndCollapses",
         [](WritingTest& t) {
             t.captureText("alpha beta gamma");
             WritingPreview& view = t.open();
             t.scriptAnswer({"alpha ", "delta ", "gamma"}, 80ms);
             t.server->script(ScriptRule::on("POST", kCancelPattern)
                                  .forNext(1)
                                  .answer(Response::json(event(R"({"cancelled":true})"))));
             view.runButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().previewText() == QStringLiteral("alpha "); }));
             processEventsFor(5ms);
             t.view()->cancelButton()->click();
             EXPECT_EQ(t.shell().state().mode(), FloatingUiMode::collapsed);
             EXPECT_TRUE(t.eventually([&] { return t.requestsTo("/api/v1/runs/run-w/cancel").size() == 1u; }));
             EXPECT_TRUE(t.eventually([&] { return !t.shell().state().runInProgress(); }));
         }},

        {"ProtectTextEncryptsAndDecryptsOnThisComputer",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             const QString toolBefore = t.shell().state().writingToolId();
             t.chooseTool(view, kProtectToolId);
             ASSERT_TRUE(view.protectMode());
             EXPECT_EQ(t.shell().state().writingToolId(), toolBefore) << "the shell never selects it";
             EXPECT_EQ(view.originalLabel()->text(), QStringLiteral("Text"));
             EXPECT_FALSE(WritingTest::shown(view.runButton()));
             EXPECT_FALSE(WritingTest::shown(view.retryButton()));
             SecureTextForm* form = view.secureForm();
             ASSERT_TRUE(WritingTest::shown(form));
             const std::size_t logged = t.server->log().size();

             view.sourceField()->setPlainText(QStringLiteral("Secret note"));
             form->passphraseField()->setText(QStringLiteral("correct horse battery"));
             form->confirmField()->setText(QStringLiteral("correct horse battery"));
             form->runButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::preview; }));
             processEventsFor(5ms);
             const QString sealed = t.session().previewText().value_or(QString());
             ASSERT_FALSE(sealed.isEmpty());
             EXPECT_NE(sealed, QStringLiteral("Secret note"));
             EXPECT_TRUE(form->passphraseField()->text().isEmpty());
             EXPECT_TRUE(form->confirmField()->text().isEmpty());
             EXPECT_TRUE(WritingTest::shown(view.protectPreview()));
             EXPECT_TRUE(WritingTest::shownHint(view.transformNoteHint()));
             EXPECT_FALSE(sealed.contains(QStringLiteral("correct horse")));

             view.sourceField()->setPlainText(sealed);
             form->passphraseField()->setText(QStringLiteral("wrong passphrase"));
             if (WritingTest::shown(form->confirmField())) form->confirmField()->setText(QStringLiteral("wrong passphrase"));
             form->runButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::failed; }));
             processEventsFor(5ms);
             EXPECT_EQ(t.session().errorCode(), QStringLiteral("rejected"));
             EXPECT_TRUE(WritingTest::shownHint(view.sessionErrorHint()));

             form->passphraseField()->setText(QStringLiteral("correct horse battery"));
             if (WritingTest::shown(form->confirmField())) form->confirmField()->setText(QStringLiteral("correct horse battery"));
             form->runButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::preview; }));
             EXPECT_EQ(t.session().previewText(), QStringLiteral("Secret note"));
             EXPECT_EQ(t.server->log().size(), logged) << "nothing is sent";

             // Choosing a writing tool leaves the mode through the shell.
             t.chooseTool(view, "qx_scientific_rewrite");
             EXPECT_FALSE(view.protectMode());
             EXPECT_EQ(t.shell().state().writingToolId(), QStringLiteral("qx_scientific_rewrite"));
         }},

        {"BackMidDerivationLeavesTheSessionFailedNotTransforming",
         [](WritingTest& t) {
             WritingPreview& view = t.open();
             t.chooseTool(view, kProtectToolId);
             view.sourceField()->setPlainText(QStringLiteral("Secret note"));
             SecureTextForm* form = view.secureForm();
             form->passphraseField()->setText(QStringLiteral("correct horse battery"));
             form->confirmField()->setText(QStringLiteral("correct horse battery"));
             form->runButton()->click();
             ASSERT_EQ(t.session().phase(), SelectionPhase::transforming);
             view.header()->backButton()->click();
             // The event loop deletes the replaced view at once; here nothing runs it.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             ASSERT_TRUE(t.eventually([&] { return t.session().phase() == SelectionPhase::failed; }))
                 << sessionView(t.shell().state()) << " view " << (t.view() != nullptr);
             EXPECT_EQ(t.session().errorCode(), QStringLiteral("cancelled"));
             processEventsFor(300ms);
             EXPECT_EQ(t.session().phase(), SelectionPhase::failed) << "no late result";
         }},
    };
}

TEST_P(WritingTest, Journey) { GetParam().run(*this); }

INSTANTIATE_TEST_SUITE_P(Journeys, WritingTest, ::testing::ValuesIn(journeys()),
                         [](const ::testing::TestParamInfo<WritingJourney>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon::test
