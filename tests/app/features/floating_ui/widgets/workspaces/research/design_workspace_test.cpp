// The research design workspace as a user meets it: the real view inside the panel frame, the
// backend client against the stand-in over loopback, the fake file dialogs over a temporary
// folder. Every journey checks what the backend was sent (the logged inputs) and what the
// workspace shows afterwards.
#include "app/core/config/app_config.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/operation_runner.h"
#include "app/core/kit/provider_container.h"
#include "app/core/preferences/preference_store.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/floating_ui/widgets/base/category_help_button.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_export_sheet.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/research/design_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_output_box.h"
#include "app/features/research_design/design_tools.h"
#include "app/providers.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/stand_in_backend_test.h"
#include "tests/support/text_field_probe.h"
#include "tools/backend/files/rendered_document.h"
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
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::Delivery;
using backend::Response;
using backend::ScriptRule;

// A route pattern with a placeholder for the tool's id, meant for ScriptRule. Looking entries up
// in the log by path needs the real path, as the closing case at the end does.
constexpr char kExecutePath[] = "/api/v1/apps/{appId}/execute";
constexpr char kImportPath[] = "/api/v1/reader/import";
// Nine words long. The journeys that spell out their output expect "(9 words)", so changing this
// sentence means changing those texts as well.
constexpr char kProposal[] = "We test whether sleep improves recall in 40 students.";
// The tool opened when a case names none, and also the one the workspace falls back to when it is
// given an id it does not offer.
const QString kBias = QStringLiteral("qx_bias_validity_checker");
const QString kSampleSize = QStringLiteral("qx_sample_size_planner");

class DesignFixture : public StandInBackendTest {
public:
    using StandInBackendTest::folder;
    using StandInBackendTest::server;

    void SetUp() override {
        StandInBackendTest::SetUp();
        // An upload, run or export can outlast a twentieth of its limit under load; no case waits for a limit.
        setTimeLimitScale(kUploadTimeScale);
        // A fatal failure in the base set-up only leaves that function. Without this check the
        // lines below would go on to use a server that may not be running.
        if (HasFatalFailure()) return;
        container = std::make_unique<ProviderContainer>();
        container->overrideWithValue(appConfigProvider, std::make_shared<AppConfig>(baseUrl(), "quillon-test"));
        // The preferences live in the test's temporary folder, so the install key is neither read
        // from nor written to the user's real settings.
        auto prefs = std::make_shared<PreferenceStore>(folder.filePath("preferences.json"));
        container->overrideWithValue(installKeyStoreProvider, std::make_shared<InstallKeyStore>(prefs));
        dialogs = std::make_shared<FakeFileDialogService>();
        container->overrideWithValue<FileDialogService>(fileDialogProvider, dialogs);
        frame = std::make_unique<FloatingAssistantPanel>(FloatingAssistantPanel::Actions{});
        frame->resize(380, 720);
        // The frame is really shown, at a fixed size, because these cases check focus, mouse
        // clicks and text layout.
        frame->show();
    }

    void TearDown() override {
        // The order matters: the frame goes first because its workspace was built on the
        // container, then the container, and the server and folder in the base last.
        frame.reset();
        container.reset();
        StandInBackendTest::TearDown();
    }

    DesignWorkspace* open(const QString& toolId = kBias, const QString& initialText = {}) {
        auto* view = new DesignWorkspace(*container,
                                         {.onBack = [this] { ++backs; },
                                          .onFieldTap = [this] { ++taps; },
                                          .toolId = toolId,
                                          .initialText = initialText});
        // Hands the view over to the frame, which deletes it later. A second call replaces the
        // content and leaves the two tap and back counters as they are.
        frame->setContent(view);
        ws = view;
        return view;
    }

    QString file(const QString& name, const QByteArray& bytes) const {
        const QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    void type(const QString& text) const { ws->textField()->setPlainText(text); }
    void typeDiscipline(const QString& text) const { ws->disciplineField()->setText(text); }

    // Picks `path` and waits until its upload has ended, stored or refused.
    void uploadFile(const QString& path) {
        // Counted before the click, so the wait can tell this dialog request from earlier ones in
        // the same case.
        const std::size_t asked = dialogs->requests().size();
        const QString name = uploadNameOf(path);
        dialogs->answerWith(path);
        ws->uploadButton()->click();
        ASSERT_TRUE(waitUntil([this, asked, name] {
            // Idle alone would be true before the dialog has been asked. The new request shows
            // that the upload has begun, and the matching name or an error shows how it ended, so
            // a file that cannot be read also ends the wait.
            return dialogs->requests().size() > asked && !ws->busy() && (ws->fileName() == name || ws->error());
        }));
    }

    void runAndWait() {
        ws->runButton()->click();
        // Running sets the busy state within the click, so this waits for the whole run. If the
        // run is refused, the workspace was never busy and the wait ends at once.
        ASSERT_TRUE(waitUntil([this] { return !ws->busy(); }));
    }

    std::vector<Json> executeInputs() const {
        std::vector<Json> all;
        const ScriptRule rule = ScriptRule::on("POST", kExecutePath);
        for (const auto& entry : server->log().entries()) {
            if (!rule.matches(entry.request.method, entry.request.path)) continue;
            // Throws if a request has no inputs, which fails the test. Cancelled runs appear here
            // as well, because their requests did reach the backend.
            all.push_back(Json::parse(entry.request.body.toStdString()).at("inputs"));
        }
        return all;
    }
    std::size_t executeCount() const { return executeInputs().size(); }
    std::size_t importCount() const { return server->log().withPath(kImportPath).size(); }

    std::string status() const { return ws->status().toStdString(); }
    // No value means no error at all, which is not the same as an error with an empty text.
    std::optional<std::string> error() const {
        return ws->error() ? std::optional(ws->error()->toStdString()) : std::nullopt;
    }
    // What the screen shows, not only the state.
    bool statusShown() const { return !ws->statusLine()->isHidden(); }
    bool errorShown() const { return !ws->errorLine()->isHidden(); }

    PanelDialogHost* host() const { return PanelDialogHost::forPanel(ws); }
    // Null until the export sheet is the top dialog, so it serves as the condition to wait for
    // after a download click.
    FormattedExportSheet* sheet() const { return qobject_cast<FormattedExportSheet*>(host()->topContent()); }

    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<FakeFileDialogService> dialogs;
    std::unique_ptr<FloatingAssistantPanel> frame;
    // Cleared automatically when the frame deletes the view, which lets a case check that a closed
    // workspace has really gone.
    QPointer<DesignWorkspace> ws;
    int backs = 0;
    int taps = 0;
};

// --- Opening -----------------------------------------------------------------------------------

struct OpenCase {
    const char* name;
    QString toolId;
    QString initialText;
    // The tool the workspace must end up on. It differs from toolId in the cases where the
    // requested id is not one of its own.
    QString openedOn;
    QString text;
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class DesignOpening : public DesignFixture, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(DesignOpening, OpensOnItsToolWithTheTrimmedText) {
    const OpenCase& c = GetParam();
    open(c.toolId, c.initialText);
    EXPECT_EQ(ws->toolId(), c.openedOn);
    // The picker has to agree with the workspace after a fallback. Otherwise it would show one
    // tool while another one runs.
    EXPECT_EQ(ws->picker()->fields().selectedId, c.openedOn);
    EXPECT_EQ(ws->textField()->toPlainText(), c.text);
    EXPECT_EQ(ws->runButton()->fields().label, designToolById(c.openedOn).label) << "the label shows \"&\" as it is";
    EXPECT_EQ(ws->picker()->objectName(), QStringLiteral("design-tool"));
    EXPECT_EQ(ws->runButton()->objectName(), QStringLiteral("design-run"));
    EXPECT_TRUE(ws->statusLine()->isHidden());
    EXPECT_TRUE(ws->errorLine()->isHidden());
    // There is nothing to copy or save before the first run, so both buttons start disabled.
    EXPECT_FALSE(ws->copyButton()->isEnabled());
    EXPECT_FALSE(ws->downloadButton()->isEnabled());
    EXPECT_EQ(ws->closeButton()->text(), QStringLiteral("Close"));
}

// Covers a known id, an id from another category, an empty id, and text that is blank or padded.
// In the last case "\n  alpha=0.05 power=0.8  \n" loses its outer blanks but keeps the space
// between the two parameters.
INSTANTIATE_TEST_SUITE_P(
    Open, DesignOpening,
    ::testing::Values(OpenCase{"KnownTool", QStringLiteral("qx_controls_advisor"), {}, QStringLiteral("qx_controls_advisor"), {}},
                      OpenCase{"WritingToolGivesTheDefault", QStringLiteral("qx_academic_polish"), {}, kBias, {}},
                      OpenCase{"EmptyIdGivesTheDefault", {}, {}, kBias, {}},
                      OpenCase{"BlankTextLeavesTheFieldEmpty", kBias, QStringLiteral(" \n\t "), kBias, {}},
                      OpenCase{"PaddedTextIsTrimmed", kSampleSize, QStringLiteral("\n  alpha=0.05 power=0.8  \n"), kSampleSize,
                               QStringLiteral("alpha=0.05 power=0.8")}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// --- Journeys ----------------------------------------------------------------------------------

struct Journey {
    const char* name;
    QString toolId = kBias;
    // Everything the user does, and any scripting of the stand-in.
    std::function<void(DesignFixture&)> act;
    // The inputs of every execute request, in order.
    std::vector<Json> sent;
    // No value also means the error line must be hidden, since the test compares the state with
    // what is on screen.
    std::optional<std::string> error = std::nullopt;
    // Empty means the status line must be hidden, not merely blank.
    std::string status = {};
    // Whether an output section is shown afterwards, and its exact text when given.
    bool hasOutput = false;
    // Left out where the wording is not the point of the case. When given, it must match both the
    // stored output and the text the view renders.
    std::optional<std::string> output = std::nullopt;
};
void PrintTo(const Journey& c, std::ostream* os) { *os << c.name; }

class DesignJourney : public DesignFixture, public ::testing::WithParamInterface<Journey> {};

TEST_P(DesignJourney, SendsItsInputsAndShowsTheOutcome) {
    const Journey& c = GetParam();
    open(c.toolId);
    c.act(*this);
    // Stops after a failed wait inside the journey, so the checks below do not report on a
    // half-finished run.
    if (HasFatalFailure()) return;
    EXPECT_FALSE(ws->busy());
    EXPECT_EQ(executeInputs(), c.sent);
    EXPECT_EQ(error(), c.error);
    EXPECT_EQ(errorShown(), c.error.has_value());
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(statusShown(), !c.status.empty());
    EXPECT_EQ(ws->output().has_value(), c.hasOutput);
    // The heading and the box count together: a heading without its box, or the reverse, fails a
    // case that expects an output.
    EXPECT_EQ(ws->outputLabelView()->isVisibleTo(ws) && ws->outputBox()->isVisibleTo(ws), c.hasOutput);
    if (c.output) {
        EXPECT_EQ(ws->output().value_or(QString()).toStdString(), *c.output);
        EXPECT_EQ(ws->outputView()->text().toStdString(), *c.output);
    }
    // After every outcome the controls have to be usable again. A failure path that forgot to
    // leave the busy state would be caught here.
    EXPECT_TRUE(ws->picker()->fields().enabled);
    EXPECT_TRUE(ws->textField()->isEnabled());
    EXPECT_TRUE(ws->busyBanner()->isHidden());
}

const std::string kDone = kDesignDoneStatus;

// Expected inputs are compared as whole objects, so sending a blank discipline instead of leaving
// it out would fail the case.
Json inputs(std::initializer_list<std::pair<const char*, std::string>> values) {
    Json json = Json::object();
    for (const auto& [key, value] : values) json[key] = value;
    return json;
}

// Sets both fields each time. With no discipline given it clears that field, so nothing from an
// earlier step gets into the request.
void runWith(DesignFixture& f, const QString& text, const QString& discipline = {}) {
    f.type(text);
    f.typeDiscipline(discipline);
    f.runAndWait();
}

INSTANTIATE_TEST_SUITE_P(
    Design, DesignJourney,
    ::testing::Values(
        Journey{.name = "NothingGivenIsRefused",
                .act = [](DesignFixture& f) { runWith(f, QStringLiteral("   ")); },
                .sent = {},
                .error = kDesignNoInputMessage},
        Journey{.name = "SampleSizeWithOnlyAFileIsRefused",
                .toolId = kSampleSize,
                .act =
                    [](DesignFixture& f) {
                        // This tool needs its parameters as text, so a file alone is refused even
                        // though the file mentions them. No request goes out, and the upload's
                        // status stays on screen beside the error.
                        f.uploadFile(f.file("plan.txt", "alpha and power are in the text"));
                        f.runAndWait();
                    },
                .sent = {},
                .error = kDesignNeedsParametersMessage,
                .status = "Uploaded plan.txt. Paste still overrides if filled."},
        Journey{.name = "TextAndTrimmedDiscipline",
                .act = [](DesignFixture& f) { runWith(f, QStringLiteral("  ") + kProposal, QStringLiteral("  nursing ")); },
                .sent = {inputs({{"text", kProposal}, {"discipline", "nursing"}})},
                .status = kDone,
                .hasOutput = true,
                .output = std::string("## Bias and validity\n\n**Source:** pasted text (9 words)\n\n**Discipline:** nursing\n\n"
                                      "- Selection bias: how participants enter the study.\n"
                                      "- Measurement bias: who assesses the outcome.\n"
                                      "- Confirm the design with a supervisor and, where people take part, an ethics board.\n"
                                      "\n### Inputs received\n\n- discipline: nursing\n")},
        Journey{.name = "BlankDisciplineIsNotSent",
                .toolId = QStringLiteral("qx_unknown"),
                .act = [](DesignFixture& f) { runWith(f, kProposal, QStringLiteral("   ")); },
                .sent = {inputs({{"text", kProposal}})},
                .status = kDone,
                .hasOutput = true,
                .output = std::string("## Bias and validity\n\n**Source:** pasted text (9 words)\n\n"
                                      "- Selection bias: how participants enter the study.\n"
                                      "- Measurement bias: who assesses the outcome.\n"
                                      "- Confirm the design with a supervisor and, where people take part, an ethics board.\n")},
        Journey{.name = "TextBeatsTheFile",
                .act =
                    [](DesignFixture& f) {
                        // The uploaded file stays attached, but the typed text wins: the request
                        // holds `text` and no `file_id`.
                        f.uploadFile(f.file("R&D.docx", "PK\x03\x04 proposal"));
                        runWith(f, kProposal);
                    },
                .sent = {inputs({{"text", kProposal}})},
                .status = kDone,
                .hasOutput = true},
        Journey{.name = "UploadThenRunSendsTheFile",
                .act =
                    [](DesignFixture& f) {
                        f.uploadFile(f.file("proposal.txt", kProposal));
                        f.runAndWait();
                    },
                .sent = {inputs({{"file_id", "file-1"}})},
                .status = kDone,
                .hasOutput = true},
        Journey{.name = "SampleSizeWithParameters",
                .toolId = kSampleSize,
                .act =
                    [](DesignFixture& f) {
                        // The counterpart of the refused case above. Once the parameters are typed
                        // the run is accepted, the file is ignored, and the line breaks between
                        // the parameters are sent as they are.
                        f.uploadFile(f.file("plan.txt", "ignored"));
                        runWith(f, QStringLiteral("alpha=0.05\npower=0.80\neffect_size=0.5"));
                    },
                .sent = {inputs({{"text", "alpha=0.05\npower=0.80\neffect_size=0.5"}})},
                .status = kDone,
                .hasOutput = true},
        Journey{.name = "LlmNotConfigured",
                .act =
                    [](DesignFixture& f) {
                        // The error code picks the message here. The workspace shows its own text
                        // for a missing language model and not the backend's "No provider."
                        f.server->script(ScriptRule::on("POST", kExecutePath)
                                             .answer(Response::error(503, "llm_not_configured", "No provider.")));
                        runWith(f, kProposal);
                    },
                .sent = {inputs({{"text", kProposal}})},
                .error = kDesignLlmUnavailable},
        Journey{.name = "BackendMessage",
                .act =
                    [](DesignFixture& f) {
                        // A code without a text of its own: the backend's message is shown word
                        // for word.
                        f.server->script(ScriptRule::on("POST", kExecutePath)
                                             .answer(Response::error(422, "text_too_long", "The proposal is too long.")));
                        runWith(f, kProposal);
                    },
                .sent = {inputs({{"text", kProposal}})},
                .error = "The proposal is too long."},
        Journey{.name = "ReplyThatIsNotJson",
                .act =
                    [](DesignFixture& f) {
                        // The status is 200, yet the body is not JSON. The workspace must report
                        // an unreadable reply and must not show the page as a review.
                        f.server->script(ScriptRule::on("POST", kExecutePath)
                                             .answer(Response::bytes(200, "<html>gateway</html>", "text/html")));
                        runWith(f, kProposal);
                    },
                .sent = {inputs({{"text", kProposal}})},
                .error = kUnreadableReplyMessage},
        Journey{.name = "MissingFile",
                .act =
                    [](DesignFixture& f) {
                        // Nothing exists at this path, so the upload fails while the file is being
                        // read. The import count of zero proves that the backend was never asked.
                        f.uploadFile(f.folder.filePath("gone.pdf"));
                        EXPECT_EQ(f.importCount(), 0u);
                    },
                .sent = {},
                .error = "Could not read the file to upload (\"gone.pdf\")."},
        Journey{.name = "FailedUploadKeepsThePrevious",
                .act =
                    [](DesignFixture& f) {
                        f.uploadFile(f.file("first.txt", kProposal));
                        // Scripted after the first upload has succeeded, so only the second one is
                        // refused.
                        f.server->script(ScriptRule::on("POST", kImportPath)
                                             .answer(Response::error(413, "file_too_large", "The file is too large.")));
                        f.dialogs->answerWith(f.file("second.txt", "x"));
                        f.ws->uploadButton()->click();
                        // Waits for the second import request and not for a new file name, because
                        // the point is that the name stays "first.txt". The run that follows must
                        // still send "file-1", and its success replaces the upload error.
                        ASSERT_TRUE(waitUntil([&f] { return f.importCount() == 2 && !f.ws->busy(); }));
                        EXPECT_EQ(f.ws->fileName(), QStringLiteral("first.txt"));
                        EXPECT_EQ(f.ws->fileChip()->fields().label, QStringLiteral("first.txt"));
                        f.runAndWait();
                    },
                .sent = {inputs({{"file_id", "file-1"}})},
                .status = kDone,
                .hasOutput = true},
        Journey{.name = "SecondUploadReplacesTheFirst",
                .act =
                    [](DesignFixture& f) {
                        f.uploadFile(f.file("first.txt", kProposal));
                        f.uploadFile(f.file("second.txt", kProposal));
                        EXPECT_EQ(f.ws->fileChip()->fields().label, QStringLiteral("second.txt"));
                        f.runAndWait();
                    },
                .sent = {inputs({{"file_id", "file-2"}})},
                .status = kDone,
                .hasOutput = true}),
    [](const ::testing::TestParamInfo<Journey>& info) { return std::string(info.param.name); });

// Journeys whose output is not spelled out above still show one.
TEST_F(DesignFixture, TheUploadedFileArrivesByName) {
    open();
    uploadFile(file("R&D.docx", "PK\x03\x04 proposal"));
    EXPECT_EQ(status(), "Uploaded R&D.docx. Paste still overrides if filled.");
    EXPECT_EQ(ws->fileChip()->fields().label, QStringLiteral("R&D.docx"));
    EXPECT_TRUE(ws->fileChip()->isVisibleTo(ws));
    runAndWait();
    ASSERT_TRUE(ws->output());
    EXPECT_TRUE(ws->output()->contains(QStringLiteral("**Source:** R&D.docx"))) << ws->output()->toStdString();
    // The request carries only the id, but the report names the file. That shows the name given at
    // upload was stored with the import.
    EXPECT_TRUE(ws->output()->contains(QStringLiteral("- file_id: R&D.docx"))) << ws->output()->toStdString();
}

TEST_F(DesignFixture, SampleSizePlannerComputesNAndSwitchesItsFieldAtOnce) {
    open();
    type(QStringLiteral("kept"));
    EXPECT_EQ(ws->textLabel()->text(), QStringLiteral("Proposal / design text"));
    // Switching changes the label, the placeholder and the run button at once, while text already
    // typed is kept.
    ws->picker()->choose(kSampleSize);
    EXPECT_EQ(ws->textLabel()->text(), QStringLiteral("Parameters + design context"));
    EXPECT_EQ(ws->textField()->placeholderText(), QStringLiteral("alpha=0.05\npower=0.80\neffect_size=0.5\n…"));
    EXPECT_EQ(ws->textField()->toPlainText(), QStringLiteral("kept"));
    EXPECT_EQ(ws->runButton()->fields().label, QStringLiteral("Sample Size Planner"));
    runWith(*this, QStringLiteral("alpha=0.05 power=0.80 effect_size=0.5"));
    ASSERT_TRUE(ws->output());
    // The figure agrees with the usual two-sided normal formula: 2 × (1.96 + 0.84)² / 0.5² is
    // about 62.7, rounded up to 63. The parameters are separated by spaces here and by line breaks
    // in the journey, and both forms are accepted.
    EXPECT_TRUE(ws->output()->contains(QStringLiteral("**n per group: 63**"))) << ws->output()->toStdString();
}

TEST_F(DesignFixture, ChoosingAnotherToolKeepsTheOldOutcome) {
    open();
    runWith(*this, kProposal);
    // A copy taken before the switch, to compare with afterwards. The outcome belongs to the run
    // that made it, not to the tool now selected.
    const auto output = ws->output();
    ws->picker()->choose(QStringLiteral("qx_controls_advisor"));
    EXPECT_EQ(ws->output(), output);
    EXPECT_EQ(status(), kDone);
}

TEST_F(DesignFixture, FieldTapsReportOnlyWhileIdle) {
    open();
    QTest::mouseClick(ws->textField()->viewport(), Qt::LeftButton);
    QTest::mouseClick(ws->disciplineField(), Qt::LeftButton);
    EXPECT_EQ(taps, 2);
    // Delays the reply so that the checks below see the workspace while it is busy. They run right
    // after the click, before any reply could be handled.
    server->script(ScriptRule::on("POST", kExecutePath).deliver(Delivery().withHeadDelay(300ms)));
    type(kProposal);
    ws->runButton()->click();
    EXPECT_TRUE(ws->busy());
    EXPECT_FALSE(ws->textField()->isEnabled());
    EXPECT_FALSE(ws->disciplineField()->isEnabled());
    EXPECT_FALSE(ws->uploadButton()->isEnabled());
    EXPECT_FALSE(ws->picker()->fields().enabled);
    EXPECT_FALSE(ws->runButton()->isEnabled());
    EXPECT_FALSE(ws->busyBanner()->isHidden());
    EXPECT_EQ(ws->busyBanner()->fields().label, QStringLiteral("Reviewing design"));
    EXPECT_EQ(status(), "Running Bias & Validity Checker…");
    // The same button reads "Close" when idle. Its label tells the user that pressing it now stops
    // the run and does not leave the workspace.
    EXPECT_EQ(ws->closeButton()->text(), QStringLiteral("Cancel"));
    // Lets the run finish before the test ends, so teardown does not happen in the middle of it.
    ASSERT_TRUE(waitUntil([this] { return !ws->busy(); }));
}

TEST_F(DesignFixture, TabOrderStartsAtTheFieldsThenTheBodyThenTheHeader) {
    open();
    std::vector<QWidget*> order;
    // Walks Qt's focus chain from the workspace until it comes back round or leaves the workspace,
    // so widgets of the panel around it are not counted.
    for (QWidget* w = ws->nextInFocusChain(); w != ws && ws->isAncestorOf(w); w = w->nextInFocusChain()) {
        // The chain also holds widgets that Tab skips, such as labels. Only those that accept Tab
        // focus make up the order the user meets.
        if (w->focusPolicy() & Qt::TabFocus) order.push_back(w);
    }
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), ws->disciplineField()) << "the first field takes the focus when the window is activated";
    // Gives the position in the order, or the size of the list when the view is not in it.
    const auto at = [&order](const QWidget* view) { return std::ranges::find(order, view) - order.begin(); };
    EXPECT_LT(at(ws->uploadButton()), at(ws->scrollArea()));
    EXPECT_LT(at(ws->scrollArea()), at(ws->helpButton()));
    EXPECT_LT(at(ws->helpButton()), at(ws->runButton()));
    // The run button comes last in the chain of comparisons, so its being in the list means the
    // upload button, the scroll area and the help button were found too.
    EXPECT_LT(at(ws->runButton()), static_cast<std::ptrdiff_t>(order.size()));
}

// --- Copy and download -------------------------------------------------------------------------

TEST_F(DesignFixture, CopyPutsTheReviewOnTheClipboard) {
    open();
    // A known text goes on the clipboard first, so a copy that did nothing could not pass on what
    // an earlier case left there.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    runWith(*this, kProposal);
    ASSERT_TRUE(ws->copyButton()->isEnabled());
    ws->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), *ws->output());
    EXPECT_EQ(status(), "Report copied to clipboard.");
}

TEST_F(DesignFixture, CopyAndDownloadOfAnEmptyOutputDoNothing) {
    open();
    // A successful reply with no text. The output is then present but empty, which is not the same
    // as no output, and the run still counts as done.
    server->script(ScriptRule::on("POST", kExecutePath).answer(Response::json(Json{{"text", ""}})));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    runWith(*this, kProposal);
    ASSERT_EQ(ws->output(), QString());
    ws->copyButton()->click();
    ws->downloadButton()->click();
    // Time for a sheet to open or a status to change if either button did act, since the effect of
    // a download is not immediate.
    processEventsFor(20ms);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(status(), kDone);
    EXPECT_EQ(host()->depth(), 0) << "no sheet opened";
}

enum class SheetPick { docx, dismiss };

struct DownloadCase {
    const char* name;
    SheetPick pick;
    // Matters only when a format is picked. After a dismissed sheet the save dialog is not
    // reached.
    bool cancelSave;
    std::string status;
    bool written;
};
void PrintTo(const DownloadCase& c, std::ostream* os) { *os << c.name; }

class DesignDownload : public DesignFixture, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(DesignDownload, SavesThroughTheSheetAndTheDialog) {
    const DownloadCase& c = GetParam();
    open();
    runWith(*this, kProposal);
    const QString target = folder.filePath("review.docx");
    if (c.cancelSave) {
        // The dialog's answer is set before the click, so it is ready whenever the export comes to
        // ask for a path.
        dialogs->answerCancel();
    } else {
        dialogs->answerWith(target);
    }
    ws->downloadButton()->click();
    // The export counts as under way from the click, through the sheet and the save dialog, until
    // the file is written or the user backs out. The button stays off for that time, so a second
    // export cannot start.
    EXPECT_FALSE(ws->downloadButton()->isEnabled()) << "disabled while its export runs";
    ASSERT_TRUE(waitUntil([this] { return sheet() != nullptr; }));
    if (c.pick == SheetPick::dismiss) {
        host()->close();
    } else {
        OverlayNavTile* entry = sheet()->wordEntry();
        QTest::mouseClick(entry->card(), Qt::LeftButton, {}, entry->card()->rect().center());
    }
    ASSERT_TRUE(waitUntil([this] { return !ws->exporting(); }));
    EXPECT_EQ(status(), c.status);
    EXPECT_TRUE(ws->downloadButton()->isEnabled());
    // Checked in all three cases, so a cancelled save that still left a file behind would fail.
    EXPECT_EQ(QFile::exists(target), c.written);
    if (c.written) {
        ASSERT_EQ(dialogs->requests().size(), 1u);
        // The suggested name is built from the tool's id: "qx_bias_validity_checker" followed by
        // "_review.docx".
        EXPECT_EQ(dialogs->requests()[0].suggestedName, QStringLiteral("qx_bias_validity_checker_review.docx"));
        QFile saved(target);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(),
                  backend::renderedDocument(QStringLiteral("docx"), QStringLiteral("Bias & Validity Checker"),
                                            ws->output()->trimmed(), QStringLiteral("Report")));
    }
}

// The two ways of backing out differ. Cancelling the save dialog reports "Download cancelled.",
// while dismissing the sheet leaves the run's done status untouched.
INSTANTIATE_TEST_SUITE_P(
    Download, DesignDownload,
    ::testing::Values(DownloadCase{"Saved", SheetPick::docx, false, "Saved formatted DOCX.", true},
                      DownloadCase{"SaveCancelled", SheetPick::docx, true, "Download cancelled.", false},
                      DownloadCase{"SheetDismissed", SheetPick::dismiss, false, kDesignDoneStatus, false}),
    [](const ::testing::TestParamInfo<DownloadCase>& info) { return std::string(info.param.name); });

// --- Cancel, late replies and closing ----------------------------------------------------------

TEST_F(DesignFixture, CancelHidesTheLateReply) {
    open();
    // The 200 ms delay makes the reply come after the cancel, which is the order this case is
    // about.
    server->script(ScriptRule::on("POST", kExecutePath).deliver(Delivery().withHeadDelay(200ms)));
    type(kProposal);
    ws->runButton()->click();
    ASSERT_TRUE(ws->busy());
    ws->closeButton()->click();
    EXPECT_FALSE(ws->busy());
    EXPECT_EQ(status(), "Cancelled.");
    EXPECT_TRUE(ws->runButton()->isEnabled());
    EXPECT_EQ(backs, 0) << "Cancel is not Close";
    ASSERT_TRUE(waitUntil([this] {
        // The log must hold the request before its last entry is read, as `back()` on an empty
        // vector is undefined. Once that exchange has ended, the reply has been sent.
        const auto entries = server->log().entries();
        return !entries.empty() && entries.back().end != backend::ExchangeEnd::open;
    }));
    processEventsFor(50ms);
    EXPECT_EQ(ws->output(), std::nullopt);
    EXPECT_EQ(status(), "Cancelled.");
    // Now that the workspace is idle the same button closes it, and only this second press reports
    // back.
    ws->closeButton()->click();
    EXPECT_EQ(backs, 1);
}

TEST_F(DesignFixture, CancelThenRerunTheFirstReplyArrivingLastIsDropped) {
    open();
    // Slows down only the first reply. The second run answers at once and overtakes it, so the
    // first one arrives when a newer result is already shown.
    server->script(ScriptRule::on("POST", kExecutePath).forNext(1).deliver(Delivery().withHeadDelay(300ms)));
    type(QStringLiteral("first"));
    ws->runButton()->click();
    ws->closeButton()->click();
    type(QStringLiteral("second"));
    ws->runButton()->click();
    ASSERT_TRUE(waitUntil([this] { return !ws->busy(); }));
    EXPECT_EQ(ws->output()->toStdString().rfind("## Bias", 0), 0u);
    // Kept as a copy, so the output can be compared again after the slow first reply has come in.
    const QString second = *ws->output();
    EXPECT_TRUE(second.contains(QStringLiteral("(1 word)")));
    // Waits for all exchanges and not just the last, because here it is the earlier one that ends
    // later.
    ASSERT_TRUE(waitUntil([this] {
        for (const auto& entry : server->log().entries()) {
            if (entry.end == backend::ExchangeEnd::open) return false;
        }
        return true;
    }));
    processEventsFor(50ms);
    EXPECT_EQ(ws->output(), second);
    EXPECT_EQ(status(), kDone);
    // Both requests are in the log in the order they were sent. Cancelling drops the reply but
    // does not take back the request.
    EXPECT_EQ(executeInputs(), (std::vector<Json>{inputs({{"text", "first"}}), inputs({{"text", "second"}})}));
}

TEST_F(DesignFixture, FailuresClearTheirInProgressStatus) {
    open();
    // The delay keeps the upload under way long enough for "Uploading…" to be seen. Without it the
    // status could come and go between two checks.
    server->script(ScriptRule::on("POST", kImportPath)
                       .answer(Response::error(500, "import_failed", "Import failed."))
                       .deliver(Delivery().withHeadDelay(150ms)));
    dialogs->answerWith(file("a.txt", "x"));
    ws->uploadButton()->click();
    ASSERT_TRUE(waitUntil([this] { return status() == "Uploading…"; }));
    ASSERT_TRUE(waitUntil([this] { return !ws->busy(); }));
    // The progress text must go when the upload fails, or the user would see it next to the error.
    EXPECT_EQ(status(), "");
    EXPECT_EQ(error(), "Import failed.");

    server->script(ScriptRule::on("POST", kExecutePath).answer(Response::error(500, "boom", "Run failed.")));
    runWith(*this, kProposal);
    EXPECT_EQ(status(), "");
    EXPECT_FALSE(statusShown());
    EXPECT_EQ(error(), "Run failed.");
    // A failed run keeps what the user typed, so they can try again without entering it a second
    // time.
    EXPECT_EQ(ws->textField()->toPlainText(), QString::fromLatin1(kProposal)) << "inputs survive";
}

struct PathCase {
    const char* name;
    const char* pickedSuffix;  // appended to the folder
    // The name the backend may see. It is also checked against uploadNameOf directly, so a wrong
    // result can be traced either to that function or to the upload.
    const char* sentName;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class DesignUploadName : public DesignFixture, public ::testing::WithParamInterface<PathCase> {};

TEST_P(DesignUploadName, SendsOnlyTheLastSegment) {
    const PathCase& c = GetParam();
    const QString picked = QString::fromLatin1(c.pickedSuffix);
    EXPECT_EQ(uploadNameOf(picked).toStdString(), c.sentName);
    open();
    // A real file at that path: a backslash is an ordinary character of a name here, so the
    // backslash forms are files whose names hold them.
    const qsizetype slash = picked.lastIndexOf(u'/');
    if (slash >= 0) {
        // Creates the folders before the last forward slash. For
        // "Users\ana/Documents\sub\plan.pdf" that is one folder named "Users\ana", and the file in
        // it is named "Documents\sub\plan.pdf".
        ASSERT_TRUE(QDir(folder.path()).mkpath(picked.left(slash)));
    }
    dialogs->answerWith(file(picked, "text"));
    ws->uploadButton()->click();
    ASSERT_TRUE(waitUntil([this] { return !ws->busy() && ws->fileId(); }));
    const auto imports = server->log().withPath(kImportPath);
    ASSERT_EQ(imports.size(), 1u);
    // Looks into the raw multipart body, since the file name sent there is what leaves the
    // machine, whatever the workspace shows.
    EXPECT_TRUE(imports[0].request.body.contains(QByteArray("filename=\"") + c.sentName + "\""));
    EXPECT_FALSE(imports[0].request.body.contains("ana")) << "no folder of the user's goes out";
    EXPECT_EQ(ws->fileName(), QString::fromLatin1(c.sentName));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DesignUploadName,
    ::testing::Values(PathCase{"ForwardSlashes", "Users/ana/Documents/plan.docx", "plan.docx"},
                      PathCase{"Backslashes", "Users\\ana\\Documents\\plan.docx", "plan.docx"},
                      PathCase{"Mixed", "Users\\ana/Documents\\sub\\plan.pdf", "plan.pdf"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST_F(DesignFixture, ClosingMidRunAndReopeningGivesAFreshWorkspace) {
    open();
    // Applies to execute requests only, so the upload two lines below is not slowed down.
    server->script(ScriptRule::on("POST", kExecutePath).forNext(1).deliver(Delivery().withHeadDelay(200ms)));
    type(kProposal);
    // Leaves a file id in the old workspace, so that the new one can be shown to start without it.
    uploadFile(file("a.txt", "x"));
    ws->runButton()->click();
    ASSERT_TRUE(ws->busy());
    frame->setContent(nullptr);
    // The panel deletes its old content later; the test's own loop is not that later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(ws.isNull());
    open();
    EXPECT_EQ(ws->textField()->toPlainText(), QString());
    EXPECT_EQ(ws->fileId(), std::nullopt);
    ASSERT_TRUE(waitUntil([this] {
        // Looks for the tool's real path, so the earlier import is not mistaken for the run. An
        // empty result means the request is not in the log yet, so the wait goes on.
        const auto entries = server->log().withPath(QStringLiteral("/api/v1/apps/qx_bias_validity_checker/execute"));
        return !entries.empty() && entries.front().end != backend::ExchangeEnd::open;
    }));
    processEventsFor(50ms);
    EXPECT_EQ(ws->output(), std::nullopt);
    EXPECT_FALSE(ws->busy());
    EXPECT_EQ(status(), "");
}

// The proposal box at each UI scale: its least four lines show whole, and a paragraph that wraps
// past them grows the box (up to ten lines) instead of scrolling.
class DesignProposalBox : public DesignFixture, public testing::WithParamInterface<BoxCase> {
public:
    void SetUp() override {
        // Set before the base set-up, because the frame is built there and must already find the
        // scaled theme.
        Theme::setCurrent(Theme::forBrightness(Brightness::light, GetParam().scale));
        DesignFixture::SetUp();
    }
    void TearDown() override {
        DesignFixture::TearDown();
        // The theme is shared by the whole process, so it is put back to the default for later
        // tests, after the frame that used it has gone.
        Theme::setCurrent(Theme());
    }
};

TEST_P(DesignProposalBox, ShowsItsLinesWhole) {
    const BoxCase& c = GetParam();
    // Two ways to fill the box: 60 words in one paragraph that has to wrap, or exactly the minimum
    // number of short lines, which must fit without wrapping.
    const QString text = c.wrapped ? paragraphOfWords(60) : shortLines(DesignWorkspace::kMinTextLines);
    open(kBias, text);
    // Gives the layout time to settle, since the height of the box is only meaningful after the
    // text has been laid out at its real width.
    processEventsFor(20ms);
    expectShowsItsLinesWhole(*ws->textField(), text, c.wrapped, DesignWorkspace::kMinTextLines,
                             DesignWorkspace::kMaxTextLines);
}

INSTANTIATE_TEST_SUITE_P(UiScales, DesignProposalBox, boxCases(),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon::test
