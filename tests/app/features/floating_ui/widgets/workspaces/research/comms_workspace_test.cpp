// The research communication workspace as a user meets it: the real view inside the panel frame,
// the backend client against the stand-in over loopback, the shell's capture over the fake
// selection service, the fake file dialogs over a temporary folder. Every journey checks what the
// backend was sent (the logged inputs, keys in order) and what the workspace shows.
#include "app/core/kit/operation_runner.h"
#include "app/core/kit/provider_container.h"
#include "app/features/comms/comms_tools.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_export_sheet.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_export_toggle.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/workspaces/research/comms_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_scaffold.h"
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_template_picker.h"
#include "app/providers.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/workspace_test_fixture.h"
#include "tools/backend/request_log.h"
#include "tools/backend/routes/route_helpers.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::Delivery;
using backend::Response;
using backend::ScriptRule;

// `{appId}` is a placeholder in a route pattern that ScriptRule matches, so one rule covers a run
// of whichever tool the workspace has open. It is not a path to look up literally in the log.
constexpr char kExecutePath[] = "/api/v1/apps/{appId}/execute";
constexpr char kImportPath[] = "/api/v1/reader/import";
// One line with no blanks at either end, so cases can pad it, or compare it with trimmed text,
// without changing the expected value.
constexpr char kContent[] = "Sleep after learning improved recall by 12% in 40 students (p = 0.03).";
const QString kAbstract = QStringLiteral("qx_conference_abstract_writer");
const QString kPoster = QStringLiteral("qx_poster_assistant");
const QString kPresentation = QStringLiteral("qx_research_presentation");
const QString kGraphical = QStringLiteral("qx_graphical_abstract_planner");
const QString kImpact = QStringLiteral("qx_impact_summariser");
const QString kSeminar = QStringLiteral("qx_seminar_assistant");

// Builds the inputs object a run is expected to send. Cases compare whole objects, so a key the
// workspace should have left out fails a case just as a missing key does.
Json inputs(std::initializer_list<std::pair<const char*, std::string>> values) {
    Json json = Json::object();
    for (const auto& [key, value] : values) json[key] = value;
    return json;
}

// The cases and the free journey functions drive the workspace through this fixture. The journeys
// run outside the class, which is why the folder and the server are made public again here, and
// why the helpers and `ws` are public too.
class CommsFixture : public WorkspaceTestFixture {
public:
    using StandInBackendTest::folder;
    using StandInBackendTest::server;

    void SetUp() override {
        WorkspaceTestFixture::SetUp();
        // Uploads and runs can outlast a twentieth of their limits under load; only one capture case waits for a limit.
        setTimeLimitScale(kUploadTimeScale);
    }

    // The frame takes the new view as its content and later deletes it, so nothing here frees it.
    // A case may call this again: the counters go on from where they were, while `ws` moves to the
    // new view.
    CommsWorkspace* open(const QString& toolId = kAbstract, const QString& initialText = {}) {
        auto* view = new CommsWorkspace(*container, {.onBack = [this] { ++backs; },
                                                     .onFieldTap = [this] { ++taps; },
                                                     .toolId = toolId,
                                                     .initialText = initialText});
        frame->setContent(view);
        ws = view;
        return view;
    }

    // Writes a file into the temporary folder and returns its path. The check is an EXPECT because
    // a function that returns a value cannot use ASSERT. The QFile closes on leaving the function,
    // so the bytes are on disk before the caller offers the path to the dialog.
    QString file(const QString& name, const QByteArray& bytes) const {
        const QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    void type(const QString& text) const { ws->contentField()->setPlainText(text); }

    void uploadFile(const QString& path) {
        dialogs->answerWith(path);
        // The count is taken before the click because `!busy()` is also true while nothing has
        // started. Waiting for a new import request as well keeps the wait from ending too early.
        // It suits uploads that reach the backend: one that sends no request would wait until it
        // fails.
        const std::size_t before = server->log().withPath(kImportPath).size();
        ws->uploadButton()->click();
        ASSERT_TRUE(
            waitUntil([this, before] { return server->log().withPath(kImportPath).size() > before && !ws->busy(); }));
    }

    void runAndWait() {
        // The click makes the workspace busy before it returns, so waiting for idle covers the
        // whole run. A refused run never becomes busy, and then the wait ends at once.
        ws->runButton()->click();
        ASSERT_TRUE(waitUntil([this] { return !ws->busy(); }));
    }

    void selectNext(const QString& text) const {
        // Empty text scripts a failed capture, not a successful one with nothing in it. For
        // example, `selectNext({})` leads to the "nothing selected" error and leaves the field
        // alone.
        if (text.isEmpty()) {
            selection->setCaptureOutcome(
                SelectionOutcome::fail(QStringLiteral("empty_selection"), QStringLiteral("none")));
        } else {
            selection->setCaptureOutcome(
                SelectionOutcome::success(SelectionContext::fromMap({{"hwnd", "100"}, {"text", text.toStdString()}})));
        }
    }
    void captureAndWait() {
        // Checked first because a click on a disabled button does nothing, and the failure would
        // then show up only as a capture that never began.
        ASSERT_TRUE(ws->captureButton()->isEnabled());
        ws->captureButton()->click();
        // Capturing has to start within the click itself. If it started later, the wait below
        // could end before the capture had begun.
        ASSERT_TRUE(ws->capturing());
        ASSERT_TRUE(waitUntil([this] { return !ws->capturing(); }));
    }

    std::vector<Json> executeInputs() const {
        std::vector<Json> all;
        // The rule is used here only to match log entries against the route pattern. It is never
        // given to the server, so it scripts no reply.
        const ScriptRule rule = ScriptRule::on("POST", kExecutePath);
        for (const auto& entry : server->log().entries()) {
            if (!rule.matches(entry.request.method, entry.request.path)) continue;
            // `at` throws when the body has no inputs, so a malformed request fails the test and
            // does not pass as an empty object. Runs the user cancelled are included too, since
            // the log holds requests whatever became of their replies.
            all.push_back(Json::parse(entry.request.body.toStdString()).at("inputs"));
        }
        return all;
    }
    // Tells when no reply is still on its way, which the late-reply cases need before they can
    // claim that a reply was dropped. An empty log counts as answered.
    bool allAnswered() const {
        for (const auto& entry : server->log().entries()) {
            if (entry.end == backend::ExchangeEnd::open) return false;
        }
        return true;
    }

    std::string status() const { return ws->status().toStdString(); }
    // Keeps "no error" apart from an empty message, and turns the text into a std::string so that
    // a failed comparison prints readably.
    std::optional<std::string> error() const {
        return ws->error() ? std::optional(ws->error()->toStdString()) : std::nullopt;
    }
    // Asks whether the view would show if the workspace did. A hidden block between the two makes
    // it false, while the state of the frame or the window does not matter.
    bool shown(QWidget* view) const { return view->isVisibleTo(ws); }
    std::string content() const { return ws->contentField()->toPlainText().toStdString(); }
    PanelDialogHost* host() const { return PanelDialogHost::forPanel(ws); }
    // Null while no dialog is open or while the top one is something else, so cases can wait for
    // it to become non-null.
    FormattedExportSheet* sheet() const { return qobject_cast<FormattedExportSheet*>(host()->topContent()); }

    // Becomes null by itself when the frame deletes the view. The closing case relies on that to
    // prove the old workspace is gone.
    QPointer<CommsWorkspace> ws;
    int backs = 0;
    int taps = 0;
};

// --- Opening -----------------------------------------------------------------------------------

TEST_F(CommsFixture, PresentationOpensWithItsTitleAndTheOceanLook) {
    open(kPresentation);
    EXPECT_EQ(ws->toolId(), kPresentation);
    EXPECT_TRUE(shown(ws->deckTitleBlock()));
    EXPECT_TRUE(shown(ws->looksGroup()));
    // Ocean is the look before the user picks one. The journey that runs the presentation without
    // touching the picker therefore expects `theme` to be "ocean".
    EXPECT_EQ(ws->lookPicker()->fields().selectedId, QStringLiteral("ocean"));
    EXPECT_EQ(ws->exportToggle()->fields().label, QStringLiteral("Generate PPTX export"));
    EXPECT_FALSE(shown(ws->conferenceBlock()));
    EXPECT_FALSE(shown(ws->audienceBlock()));
    EXPECT_EQ(ws->picker()->objectName(), QStringLiteral("comms-tool"));
    EXPECT_EQ(ws->runButton()->objectName(), QStringLiteral("comms-run"));
    const std::vector<QWidget*> body = ws->bodyViews();
    // An ASSERT, because the next line indexes the second view and must not run on a shorter list.
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(body[1], ws->fixedHintView()) << "the hint right under the picker";
}

TEST_F(CommsFixture, AnotherCategorysToolOpensOnTheAbstractWriterWithTheSelection) {
    // The reviewer is not one of this workspace's tools, so the abstract writer opens in its
    // place. The text handed over loses the two leading spaces and the final line break, which
    // leaves exactly kContent.
    open(QStringLiteral("qx_manuscript_reviewer"), QStringLiteral("  ") + kContent + QStringLiteral("\n"));
    EXPECT_EQ(ws->toolId(), kAbstract);
    EXPECT_EQ(content(), kContent);
    EXPECT_TRUE(shown(ws->conferenceBlock()));
    EXPECT_EQ(ws->audienceField()->text(), QStringLiteral("stakeholders"));
    EXPECT_EQ(ws->fileLine()->text(), QStringLiteral("No file"));
    EXPECT_EQ(ws->uploadButton()->text(), QStringLiteral("Upload"));
    const auto& options = ws->picker()->fields().options;
    ASSERT_EQ(options.size(), 7u);
    // The planner suffix belongs to the label of the tool that only plans. The abstract writer's
    // label, checked next, has none.
    EXPECT_EQ(options[1].label, QStringLiteral("Scientific Poster Assistant (planner)"));
    EXPECT_EQ(options[0].label, QStringLiteral("Conference Abstract Writer"));
}

// One open workspace is switched through three tools, which shows that the hint and the blocks are
// worked out anew on each choice and not only on opening.
TEST_F(CommsFixture, HintAndFieldsFollowTheTool) {
    open(kPoster);
    EXPECT_EQ(ws->fixedHintView()->text(), QString::fromUtf8(kCommsPlannerHint));
    ws->picker()->choose(kImpact);
    EXPECT_EQ(ws->fixedHintView()->text(), QString::fromUtf8(kCommsHint));
    EXPECT_TRUE(shown(ws->audienceBlock()));
    ws->picker()->choose(kGraphical);
    EXPECT_FALSE(shown(ws->exportToggle()));
}

// --- Journeys ----------------------------------------------------------------------------------

struct Journey {
    const char* name;
    QString toolId = kAbstract;
    // Does everything after the tool has opened. An ASSERT that fails in here leaves only the
    // function it stands in, so the test body checks for that before going on.
    std::function<void(CommsFixture&)> act;
    // The inputs of the execute requests in the order they were logged. An empty list is a claim
    // too: no run may have gone out.
    std::vector<Json> sent;
    // With no value, the error line must be hidden. Error and status are separate, and a case may
    // expect both, as the one with the unreadable export does.
    std::optional<std::string> error = std::nullopt;
    std::string status = {};
    bool hasOutput = false;
    // Separate from hasOutput because a run can give text without a file. It also decides which
    // label the download button must have.
    bool hasExportFile = false;
};
// GoogleTest finds this through the type's namespace and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const Journey& c, std::ostream* os) { *os << c.name; }

class CommsJourney : public CommsFixture, public ::testing::WithParamInterface<Journey> {};

TEST_P(CommsJourney, SendsItsInputsAndShowsTheOutcome) {
    const Journey& c = GetParam();
    open(c.toolId);
    c.act(*this);
    // Without this, a failed wait in the journey would be followed by a string of misleading
    // mismatches from a workspace that is still busy.
    if (HasFatalFailure()) return;
    EXPECT_FALSE(ws->busy());
    EXPECT_EQ(executeInputs(), c.sent);
    EXPECT_EQ(error(), c.error);
    // Checks the line on screen against the state, so an error that is stored but not displayed
    // fails the case.
    EXPECT_EQ(!ws->errorLine()->isHidden(), c.error.has_value());
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(ws->output().has_value(), c.hasOutput);
    EXPECT_EQ(ws->exportFile().has_value(), c.hasExportFile);
    EXPECT_EQ(ws->downloadButton()->text(),
              c.hasExportFile ? QStringLiteral("Download file") : QStringLiteral("Download"));
    // The last two checks make sure the workspace has been handed back to the user, after failures
    // as well as after successes.
    EXPECT_TRUE(ws->busyBanner()->isHidden());
    EXPECT_TRUE(ws->contentField()->isEnabled());
}

// Types and runs without touching the other fields, so whatever a journey set before the call is
// still there to be sent.
void runWith(CommsFixture& f, const QString& text) {
    f.type(text);
    f.runAndWait();
}

INSTANTIATE_TEST_SUITE_P(
    Comms, CommsJourney,
    ::testing::Values(
        Journey{.name = "NothingGivenIsRefused",
                .act = [](CommsFixture& f) { runWith(f, QStringLiteral(" \n ")); },
                .sent = {},
                .error = kCommsNoInputMessage},
        Journey{
            .name = "AbstractSendsTheHiddenAudienceAndTheExport",
            .act =
                [](CommsFixture& f) {
                    // The padding is there to be trimmed: "  SLEEP 2027 " goes out as "SLEEP
                    // 2027". The audience is never touched, yet its starting value "stakeholders"
                    // is sent as well.
                    f.ws->conferenceField()->setText(QStringLiteral("  SLEEP 2027 "));
                    runWith(f, kContent);
                },
            .sent = {inputs(
                {{"text", kContent}, {"conference", "SLEEP 2027"}, {"audience", "stakeholders"}, {"export", "docx"}})},
            .status = kCommsExportDoneStatus,
            .hasOutput = true,
            .hasExportFile = true},
        Journey{.name = "ContentBeatsTheFile",
                .toolId = kSeminar,
                .act =
                    [](CommsFixture& f) {
                        // The upload succeeds and gives the workspace a file id, yet once text is
                        // typed the request holds `text` and no `file_id`.
                        f.uploadFile(f.file("talk.txt", kContent));
                        runWith(f, kContent);
                    },
                .sent = {inputs({{"text", kContent}, {"audience", "stakeholders"}, {"export", "docx"}})},
                .status = kCommsExportDoneStatus,
                .hasOutput = true,
                .hasExportFile = true},
        Journey{.name = "FileAloneIsSentById",
                .toolId = kImpact,
                .act =
                    [](CommsFixture& f) {
                        f.uploadFile(f.file("paper.txt", kContent));
                        f.ws->audienceField()->setText(QStringLiteral("policy makers"));
                        // Calls the toggle's own callback to turn the export off. The `export` key
                        // is then missing from the inputs altogether, and the run ends with the
                        // plain done status and no file.
                        f.ws->exportToggle()->fields().onChanged(false);
                        f.runAndWait();
                    },
                .sent = {inputs({{"file_id", "file-1"}, {"audience", "policy makers"}})},
                .status = kCommsDoneStatus,
                .hasOutput = true},
        Journey{.name = "HiddenFieldsAreStillSentButOnlyThePresentationSendsItsLook",
                .toolId = kPresentation,
                .act =
                    [](CommsFixture& f) {
                        // The title and the look are set while the presentation is open. After the
                        // switch to the seminar tool, the title is still sent but the look is not,
                        // and the export changes from "pptx" to "docx".
                        f.ws->deckTitleField()->setText(QStringLiteral("Sleep"));
                        f.ws->lookPicker()->fields().onSelected(QStringLiteral("forest"));
                        f.ws->picker()->choose(kSeminar);
                        // A cleared audience is left out of the inputs. It is neither sent as an
                        // empty string nor put back to "stakeholders".
                        f.ws->audienceField()->clear();
                        runWith(f, kContent);
                    },
                .sent = {inputs({{"text", kContent}, {"title", "Sleep"}, {"export", "docx"}})},
                .status = kCommsExportDoneStatus,
                .hasOutput = true,
                .hasExportFile = true},
        Journey{.name = "PresentationSendsTheChosenLook",
                .toolId = kPresentation,
                .act =
                    [](CommsFixture& f) {
                        // Goes through the picker's callback, as a click on a look would. The next
                        // line expects the workspace's theme to have changed already, before any
                        // event is processed.
                        f.ws->lookPicker()->fields().onSelected(QStringLiteral("forest"));
                        EXPECT_EQ(f.ws->theme(), QStringLiteral("forest"));
                        f.ws->deckTitleField()->setText(QStringLiteral("deck"));
                        runWith(f, kContent);
                    },
                .sent = {inputs({{"text", kContent},
                                 {"audience", "stakeholders"},
                                 {"title", "deck"},
                                 {"theme", "forest"},
                                 {"export", "pptx"}})},
                .status = kCommsExportDoneStatus,
                .hasOutput = true,
                .hasExportFile = true},
        Journey{.name = "PlannerSaysSoEvenWithAFile",
                .toolId = kPoster,
                .act = [](CommsFixture& f) { runWith(f, kContent); },
                .sent = {inputs({{"text", kContent}, {"audience", "stakeholders"}, {"export", "docx"}})},
                .status = kCommsPlannerDoneStatus,
                .hasOutput = true,
                .hasExportFile = true},
        Journey{.name = "GraphicalPlannerAsksForNoExport",
                .toolId = kGraphical,
                .act = [](CommsFixture& f) { runWith(f, kContent); },
                .sent = {inputs({{"text", kContent}, {"audience", "stakeholders"}})},
                .status = kCommsPlannerDoneStatus,
                .hasOutput = true},
        Journey{.name = "GenerativeToolWithoutAi",
                .act =
                    [](CommsFixture& f) {
                        f.server->settings().llmNotConfigured = true;
                        runWith(f, kContent);
                    },
                .sent = {inputs({{"text", kContent}, {"audience", "stakeholders"}, {"export", "docx"}})},
                .error = kCommsLlmUnavailable},
        Journey{.name = "PresentationOutlineRunsWithoutAi",
                .toolId = kPresentation,
                .act =
                    [](CommsFixture& f) {
                        // The same setting as in the case before, but the presentation tool still
                        // succeeds with a file. That shows the refusal depends on the tool, and
                        // that the workspace does not block the run by itself.
                        f.server->settings().llmNotConfigured = true;
                        runWith(f, kContent);
                    },
                .sent = {inputs(
                    {{"text", kContent}, {"audience", "stakeholders"}, {"theme", "ocean"}, {"export", "pptx"}})},
                .status = kCommsExportDoneStatus,
                .hasOutput = true,
                .hasExportFile = true},
        Journey{.name = "BadExportBytesKeepTheText",
                .act =
                    [](CommsFixture& f) {
                        // The percent sign is not in the base64 alphabet, so the file cannot be
                        // decoded. The text from the same reply must survive: the case expects the
                        // output, the done status and the file error together, and no export file.
                        f.server->script(
                            ScriptRule::on("POST", kExecutePath)
                                .answer(Response::json(Json{{"text", "## Abstract"},
                                                            {"content", Json{{"export_bytes_base64", "%%%"},
                                                                             {"export_filename", "a.docx"}}}})));
                        runWith(f, kContent);
                    },
                .sent = {inputs({{"text", kContent}, {"audience", "stakeholders"}, {"export", "docx"}})},
                .error = kExportFileUnreadableMessage,
                .status = kCommsDoneStatus,
                .hasOutput = true}),
    [](const ::testing::TestParamInfo<Journey>& info) { return std::string(info.param.name); });

TEST_F(CommsFixture, TheDeckIsSavedUnderItsName) {
    open(kPresentation);
    // The title names the export, so "deck" becomes "deck.pptx". The dialog below answers with
    // "talk.pptx", which keeps the suggested name and the chosen path apart.
    ws->deckTitleField()->setText(QStringLiteral("deck"));
    runWith(*this, kContent);
    ASSERT_TRUE(ws->exportFile());
    EXPECT_EQ(ws->exportFile()->name, QStringLiteral("deck.pptx"));
    const QString target = folder.filePath(QStringLiteral("talk.pptx"));
    dialogs->answerWith(target);
    ws->downloadButton()->click();
    // Saving goes on after the click has returned. Reading the target before the export has ended
    // could find no file or an unfinished one.
    ASSERT_TRUE(waitUntil([this] { return !ws->exporting(); }));
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].suggestedName, QStringLiteral("deck.pptx"));
    EXPECT_EQ(dialogs->requests()[0].groups[0].label, QStringLiteral("PPTX"));
    // The status gives the name of the export, not the name picked in the dialog.
    EXPECT_EQ(status(), "Saved deck.pptx.");
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), ws->exportFile()->bytes);
}

// A download that fails reads as a failure, whichever way the file was to be made.
struct FailedSaveCase {
    const char* name;
    // The tool decides the way the download goes. The presentation's run leaves a file, which goes
    // straight to the save dialog, while the graphical planner's run leaves only text, which goes
    // through the format sheet.
    QString toolId;
    // Readies the failure; answers the error the workspace should show.
    std::function<std::string(CommsFixture&)> arrange;
};
void PrintTo(const FailedSaveCase& c, std::ostream* os) { *os << c.name; }

class CommsFailedSave : public CommsFixture, public ::testing::WithParamInterface<FailedSaveCase> {};

TEST_P(CommsFailedSave, ShowsTheFailureInTheErrorLine) {
    const FailedSaveCase& c = GetParam();
    open(c.toolId);
    runWith(*this, kContent);
    // Taken after the run and before the failure is arranged, so the last check can show that the
    // download left the status as it was.
    const std::string doneStatus = status();
    // Arranged only after the run has succeeded, so the failure can touch nothing but the
    // download.
    const std::string expected = c.arrange(*this);
    ws->downloadButton()->click();
    // Without an export file the click opens a sheet, and the export stays under way until a
    // format is chosen there. With a file there is no sheet to wait for.
    if (!ws->exportFile()) {
        ASSERT_TRUE(waitUntil([this] { return sheet() != nullptr; }));
        OverlayNavTile* entry = sheet()->wordEntry();
        // The tile's card is the widget that takes the click, so the event goes to its centre and
        // not to the tile around it.
        QTest::mouseClick(entry->card(), Qt::LeftButton, {}, entry->card()->rect().center());
    }
    ASSERT_TRUE(waitUntil([this] { return !ws->exporting(); }));
    EXPECT_EQ(error(), expected);
    EXPECT_FALSE(ws->errorLine()->isHidden());
    EXPECT_EQ(status(), doneStatus) << "the muted line never carries the failure";
}

INSTANTIATE_TEST_SUITE_P(
    Saves, CommsFailedSave,
    ::testing::Values(
        FailedSaveCase{"DeckIntoAFolder", kPresentation,
                       [](CommsFixture& f) {
                           // A folder where the file should go: no write can replace it, whoever runs the test.
                           const QString target = f.folder.filePath(QStringLiteral("talk.pptx"));
                           EXPECT_TRUE(QDir().mkpath(target));
                           f.dialogs->answerWith(target);
                           // The message shows the path with the platform's own separators, so the
                           // expected text converts it in the same way before adding the full
                           // stop.
                           return (QStringLiteral("Could not save ") + QDir::toNativeSeparators(target) + u'.')
                               .toStdString();
                       }},
        FailedSaveCase{"FormattedRenderRefused", kGraphical,
                       [](CommsFixture& f) {
                           // Scripts only the render route, so the run before it is unaffected.
                           // The backend's message has to reach the error line unchanged.
                           f.server->script(ScriptRule::on("POST", "/api/v1/documents/render")
                                                .answer(Response::error(422, "render_failed", "The document could not be rendered.")));
                           f.dialogs->answerWith(f.folder.filePath(QStringLiteral("plan.docx")));
                           return std::string("The document could not be rendered.");
                       }}),
    [](const ::testing::TestParamInfo<FailedSaveCase>& info) { return std::string(info.param.name); });

TEST_F(CommsFixture, WithoutAFileDownloadExportsTheTextOfTheToolThatMadeIt) {
    open(kGraphical);
    runWith(*this, kContent);
    ASSERT_FALSE(ws->exportFile());
    // Switching tools after the run must not lose the output: the download still opens the sheet
    // for the planner's text, and the status stays the planner's.
    ws->picker()->choose(kSeminar);
    dialogs->answerCancel();
    ws->downloadButton()->click();
    ASSERT_TRUE(waitUntil([this] { return sheet() != nullptr; }));
    // Closing the host dismisses the sheet without a choice. The export has been under way since
    // the click and ends only once the dismissal comes back, hence the wait that follows.
    host()->close();
    ASSERT_TRUE(waitUntil([this] { return !ws->exporting(); }));
    EXPECT_EQ(status(), kCommsPlannerDoneStatus) << "a dismissed choice changes nothing";
}

TEST_F(CommsFixture, UploadNamesTheFile) {
    open();
    // The backslashes are part of one file name inside the temporary folder. The workspace still
    // treats them as separators and shows only "paper.pdf".
    uploadFile(file("Users\\ana\\paper.pdf", "%PDF-1.4"));
    EXPECT_EQ(status(), "Uploaded paper.pdf");
    EXPECT_EQ(ws->fileLine()->text(), QStringLiteral("paper.pdf"));
    EXPECT_EQ(ws->uploadButton()->text(), QStringLiteral("Replace"));
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].groups[0].label, QStringLiteral("Research"));
}

TEST_F(CommsFixture, CopyPutsThePreviewOnTheClipboard) {
    open();
    runWith(*this, kContent);
    ws->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), *ws->output());
    EXPECT_EQ(status(), "Copied.");
}

// --- Capture and Clear -------------------------------------------------------------------------

TEST_F(CommsFixture, CaptureTakesTheSelectionAsItCame) {
    open();
    // A run with nothing typed is refused, which leaves an error on screen. The capture must then
    // clear it.
    ws->runButton()->click();
    ASSERT_EQ(error(), kCommsNoInputMessage);
    selectNext(QStringLiteral("  Captured text.\n"));
    captureAndWait();
    // Both the leading spaces and the line break are kept. Text handed over on opening is trimmed,
    // but a capture is not.
    EXPECT_EQ(content(), "  Captured text.\n");
    EXPECT_EQ(error(), std::nullopt);
    EXPECT_FALSE(ws->busy()) << "a capture does not make the workspace busy";
}

TEST_F(CommsFixture, FailedOrTimedOutCapturesNeverBringBackAnEarlierText) {
    // Waits for the capture limit to pass: at the usual twentieth, so the wait stays short.
    setTimeLimitScale(StandInBackendTest::kTimeScale);
    open();
    selectNext(QStringLiteral("First selection."));
    captureAndWait();
    // Replaces the captured text, so the field shows whether the failed capture wrote the earlier
    // selection into it again.
    type(QStringLiteral("typed"));
    selectNext({});
    captureAndWait();
    EXPECT_EQ(content(), "typed") << "the field is unchanged";
    EXPECT_EQ(error(), kNothingSelectedMessage);

    // A second success gives the shell a recent text once more, which is just what a capture that
    // runs out of time must not fall back on.
    selectNext(QStringLiteral("First selection."));
    captureAndWait();
    type(QStringLiteral("typed again"));
    // Longer than the shortened capture limit, so the capture ends before the selection service
    // answers. The user sees the same message as for an empty selection.
    selection->setAnswerDelay(2s);
    captureAndWait();
    EXPECT_EQ(content(), "typed again");
    EXPECT_EQ(error(), kNothingSelectedMessage);
}

TEST_F(CommsFixture, OneCaptureAtATimeAndClearDiscardsIt) {
    open();
    type(QStringLiteral("old"));
    selectNext(QStringLiteral("Late selection."));
    // Holds the answer back long enough for the second press and Clear to happen while the capture
    // is under way.
    selection->setAnswerDelay(150ms);
    ws->captureButton()->click();
    ASSERT_TRUE(ws->capturing());
    EXPECT_FALSE(ws->captureButton()->isEnabled());
    // Called directly because the button is disabled and would swallow a click. The guard against
    // a second capture has to be in the workspace itself.
    ws->capture();
    ws->clearButton()->click();
    EXPECT_EQ(content(), "");
    // Clear does not end the capture at once: it runs on to its answer, and the answer is then
    // thrown away. The short pump afterwards gives a stray result the chance to show itself.
    ASSERT_TRUE(waitUntil([this] { return !ws->capturing(); }));
    processEventsFor(20ms);
    EXPECT_EQ(selection->captureCount(), 1) << "the second press started nothing";
    EXPECT_EQ(content(), "") << "Clear discards the capture under way";
    EXPECT_EQ(error(), std::nullopt);
    EXPECT_TRUE(ws->captureButton()->isEnabled());
}

TEST_F(CommsFixture, ClearFollowsTheFieldAndKeepsTheUpload) {
    open();
    EXPECT_FALSE(shown(ws->clearButton()));
    // Sends a real key press and does not set the text, so the button has to react to typing as it
    // happens.
    QTest::keyClicks(ws->contentField(), QStringLiteral("a"));
    EXPECT_TRUE(shown(ws->clearButton())) << "shown as the user types";
    // Uploaded before the capture and the Clear, so the file id is there to be lost if Clear were
    // to reset more than the text.
    uploadFile(file("paper.txt", kContent));
    selectNext(QStringLiteral("Captured."));
    captureAndWait();
    ASSERT_EQ(content(), "Captured.");
    ws->clearButton()->click();
    EXPECT_EQ(content(), "");
    EXPECT_FALSE(shown(ws->clearButton()));
    EXPECT_EQ(ws->fileId(), QStringLiteral("file-1"));
    const std::shared_ptr<FloatingShellController> shell = container->get(floatingShellProvider);
    // Clear also empties the context that the capture left in the shell's session, so the old
    // selection does not linger there after the field is blank.
    EXPECT_FALSE(shell->state().session().context().has_value());
}

TEST_F(CommsFixture, FieldTapsReport) {
    open(kPresentation);
    // A QPlainTextEdit receives its mouse events on the viewport, so the click is sent there. The
    // line edit below takes them itself.
    QTest::mouseClick(ws->contentField()->viewport(), Qt::LeftButton);
    QTest::mouseClick(ws->deckTitleField(), Qt::LeftButton);
    EXPECT_EQ(taps, 2);
}

// --- Cancel, late replies and closing ----------------------------------------------------------

TEST_F(CommsFixture, CancelDropsTheLateResultAndItsFile) {
    open(kPresentation);
    // Holds back the start of the next reply by 200 ms, so the cancel surely comes first and the
    // reply arrives late.
    server->script(ScriptRule::on("POST", kExecutePath).forNext(1).deliver(Delivery().withHeadDelay(200ms)));
    type(kContent);
    ws->runButton()->click();
    ASSERT_TRUE(ws->busy());
    EXPECT_EQ(status(), "Running Research Presentation Generator…");
    EXPECT_EQ(ws->busyBanner()->fields().label, QStringLiteral("Preparing communication output"));
    EXPECT_FALSE(ws->lookPicker()->fields().enabled);
    EXPECT_FALSE(ws->captureButton()->isEnabled());
    // While a run is under way this button cancels it. The workspace must be idle again at once,
    // without waiting for the reply.
    ws->closeButton()->click();
    EXPECT_EQ(status(), "Cancelled.");
    EXPECT_FALSE(ws->busy());
    // The claim that the late result is dropped means something only once the backend has finished
    // replying. The pump after it gives the client time to handle whatever arrived.
    ASSERT_TRUE(waitUntil([this] { return allAnswered(); }));
    processEventsFor(50ms);
    EXPECT_EQ(ws->output(), std::nullopt);
    EXPECT_EQ(ws->exportFile(), std::nullopt);
    EXPECT_EQ(ws->downloadButton()->text(), QStringLiteral("Download"));
    EXPECT_EQ(status(), "Cancelled.");
}

TEST_F(CommsFixture, ClosingMidRunLeavesNothingBehind) {
    open();
    server->script(ScriptRule::on("POST", kExecutePath).forNext(1).deliver(Delivery().withHeadDelay(200ms)));
    type(kContent);
    ws->runButton()->click();
    // Takes the view out of the frame while its run is still waiting for a reply.
    frame->setContent(nullptr);
    // The frame deletes old content through a deferred delete, which this delivers at once.
    // Without it the pointer checked next might still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(ws.isNull());
    // Opened before the old reply arrives, so that the reply would have a live workspace to land
    // in if it were not tied to the one that asked for it.
    open();
    ASSERT_TRUE(waitUntil([this] { return allAnswered(); }));
    processEventsFor(50ms);
    EXPECT_EQ(ws->output(), std::nullopt);
    EXPECT_EQ(content(), "");
}

}  // namespace
}  // namespace quillon::test
