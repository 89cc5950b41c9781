// The grants workspace as a user meets it: the real view inside the panel frame, the backend client
// against the stand-in over loopback, the fake file dialogs over a temporary folder. Every journey
// checks what the backend was sent (the logged inputs, keys in order) and what the workspace shows
// afterwards.
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/operation_runner.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_export_sheet.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_export_toggle.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/workspaces/research/grants_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_scaffold.h"
#include "app/features/floating_ui/widgets/workspaces/research/simple_table.h"
#include "app/features/grants/grant_tools.h"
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

#include <algorithm>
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

// The braced segment stands for the tool id, so one rule built from this path covers the runs of
// every tool the tests open.
constexpr char kExecutePath[] = "/api/v1/apps/{appId}/execute";
constexpr char kImportPath[] = "/api/v1/reader/import";
// Neither end of this text has white space, so a padded copy typed into the field must reach the
// backend as exactly this constant once it is trimmed.
constexpr char kCall[] =
    "Eligibility: EU universities\nFunding amount: "
    "150000\nDeadline: 2027-03-01";
constexpr char kProject[] = "We study sleep and recall in first-year students.";
// These ids travel through the tests in three roles: as the tool to open, as the selection
// expected in the picker, and as the stem of a suggested file name when the backend gives none.
const QString kAnalyser = QStringLiteral("qx_funding_call_analyser");
const QString kEligibility = QStringLiteral("qx_eligibility_checker");
const QString kDeveloper = QStringLiteral("qx_grant_proposal_developer");
const QString kAims = QStringLiteral("qx_aims_impact_writer");
const QString kBudget = QStringLiteral("qx_budget_justification");
const QString kPackages = QStringLiteral("qx_work_package_planner");
const QString kMilestones = QStringLiteral("qx_milestone_planner");
const QString kRisk = QStringLiteral("qx_risk_assessment");
const QString kReviewer = QStringLiteral("qx_grant_proposal_reviewer");
// Held as a std::string so it compares directly with status() and fits the status member of a
// Journey.
const std::string kDone = kGrantsDoneStatus;

// Builds the expected inputs object of a run. Values are strings only, which is why the duration
// is expected as "24" and not as the number 24.
Json inputs(std::initializer_list<std::pair<const char*, std::string>> values) {
    Json json = Json::object();
    for (const auto& [key, value] : values) json[key] = value;
    return json;
}

// Shared ground for the cases below: open() puts a workspace in the panel, the type, upload and
// run helpers drive it, and the log readers tell what reached the backend. A case scripts the
// backend and queues its dialog answers before the click that needs them. The server is made
// public because the journeys act from lambdas outside the class.
class GrantsFixture : public WorkspaceTestFixture {
public:
    using StandInBackendTest::folder;
    using StandInBackendTest::server;

    void SetUp() override {
        WorkspaceTestFixture::SetUp();
        // An upload, run or export can outlast a twentieth of its limit under load; no case waits for a limit.
        setTimeLimitScale(kUploadTimeScale);
    }

    // The frame takes over the view, so setting other content, or none, ends this one. The tests
    // keep only the guarded pointer ws, which is set last and is what the helpers work on; none of
    // them may be called before open().
    GrantsWorkspace* open(const QString& toolId = kAnalyser, const QString& initialText = {}) {
        auto* view = new GrantsWorkspace(*container, {.onBack = [this] { ++backs; },
                                                      .onFieldTap = [this] { ++taps; },
                                                      .toolId = toolId,
                                                      .initialText = initialText});
        frame->setContent(view);
        ws = view;
        return view;
    }

    // Writes the bytes into the temporary folder and returns the full path. The QFile closes when
    // the function returns, so the content is on disk before anyone uses the path. The check is an
    // EXPECT because a fatal assertion cannot be used in a function that returns a value. A name
    // with folders in it needs those folders to exist already.
    QString file(const QString& name, const QByteArray& bytes) const {
        const QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The three type helpers replace the whole text of a field, and they work on a field whose
    // block is hidden by the current tool as well.
    void typeCall(const QString& text) const { ws->callField()->setPlainText(text); }
    void typeProject(const QString& text) const { ws->projectField()->setPlainText(text); }
    void typeFacts(const QString& text) const { ws->factsField()->setPlainText(text); }

    // Uploads through the button and waits for the outcome, good or bad. The dialog answer is
    // queued first because the click asks for it.
    void upload(QPushButton* button, const QString& path) {
        dialogs->answerWith(path);
        const std::size_t before = importCount();
        button->click();
        // Waiting for idle alone could succeed before the upload has begun, so a new import
        // request must be in the log too. A refused import is logged as well, so this also ends
        // for an error reply.
        ASSERT_TRUE(waitUntil([this, before] { return importCount() > before && !ws->busy(); }));
    }

    // A run that goes out turns the workspace busy within the click itself, so waiting for idle
    // right afterwards cannot miss it. A run refused for missing input is idle already and the
    // wait ends at once.
    void runAndWait() {
        ws->runButton()->click();
        ASSERT_TRUE(waitUntil([this] { return !ws->busy(); }));
    }

    // Answers the next run with this reply.
    void answerNext(const Json& reply) const {
        server->script(ScriptRule::on("POST", kExecutePath).forNext(1).answer(Response::json(reply)));
    }

    // Returns the inputs of each logged run, oldest first, so a test can compare both what was
    // sent and how many runs went out. A body that is not JSON, or has no inputs, throws and fails
    // the test.
    std::vector<Json> executeInputs() const {
        std::vector<Json> all;
        const ScriptRule rule = ScriptRule::on("POST", kExecutePath);
        for (const auto& entry : server->log().entries()) {
            if (!rule.matches(entry.request.method, entry.request.path)) continue;
            all.push_back(Json::parse(entry.request.body.toStdString()).at("inputs"));
        }
        return all;
    }
    std::vector<std::string> executePaths() const {
        std::vector<std::string> all;
        const ScriptRule rule = ScriptRule::on("POST", kExecutePath);
        for (const auto& entry : server->log().entries()) {
            if (rule.matches(entry.request.method, entry.request.path)) all.push_back(entry.request.path.toStdString());
        }
        return all;
    }
    std::size_t importCount() const { return server->log().withPath(kImportPath).size(); }
    // An entry stays open from the arrival of the request until its reply has ended. Tests of late
    // replies wait on this, because the workspace is no longer busy after a cancel and cannot tell
    // them when the reply is out. An empty log counts as answered.
    bool allAnswered() const {
        for (const auto& entry : server->log().entries()) {
            if (entry.end == backend::ExchangeEnd::open) return false;
        }
        return true;
    }

    std::string status() const { return ws->status().toStdString(); }
    // Keeps the difference between no error and an empty one, and converts to std::string so a
    // failed comparison prints readable text.
    std::optional<std::string> error() const {
        return ws->error() ? std::optional(ws->error()->toStdString()) : std::nullopt;
    }
    // Asks whether the view would show if the workspace itself were on screen. A block hidden with
    // its parent counts as hidden, which isHidden() on the child alone would not report.
    bool shown(QWidget* view) const { return view->isVisibleTo(ws); }
    std::vector<QWidget*> body() const { return ws->bodyViews(); }
    static std::vector<std::string> texts(const std::vector<ElidedLabel*>& lines) {
        std::vector<std::string> all;
        for (const ElidedLabel* line : lines) all.push_back(line->text().toStdString());
        return all;
    }
    // Reads the rows the table was given, without its headings. Tests that care about the label
    // drawn in a cell ask the table for that cell as well.
    static std::vector<std::vector<std::string>> cells(const SimpleTable* table) {
        std::vector<std::vector<std::string>> all;
        for (const QStringList& row : table->fields().rows) {
            std::vector<std::string> line;
            for (const QString& cell : row) line.push_back(cell.toStdString());
            all.push_back(line);
        }
        return all;
    }

    PanelDialogHost* host() const { return PanelDialogHost::forPanel(ws); }
    // Null while nothing is open on top of the panel, or while something other than the export
    // sheet is. That makes it a condition to wait on after a click on Download.
    FormattedExportSheet* sheet() const { return qobject_cast<FormattedExportSheet*>(host()->topContent()); }
    // Needs an open sheet, since the result of sheet() is used unchecked; wait for it first. The
    // click goes to the middle of the entry's card, as a user's would.
    void pickWord() const {
        OverlayNavTile* entry = sheet()->wordEntry();
        QTest::mouseClick(entry->card(), Qt::LeftButton, {}, entry->card()->rect().center());
    }
    // Fits a result that carries an export file, where the queued dialog answer settles the save.
    // Cases that get the formatted sheet instead click the button themselves, because they must
    // pick an entry or close the sheet before waiting.
    void downloadAndWait() {
        ws->downloadButton()->click();
        ASSERT_TRUE(waitUntil([this] { return !ws->exporting(); }));
    }

    // Turns null when the widget is destroyed, which is how the closing test proves that the view
    // is gone.
    QPointer<GrantsWorkspace> ws;
    // Counts how often the workspace asked to go back. A cancel during a run must leave it at
    // zero.
    int backs = 0;
    int taps = 0;
};

// --- Opening -----------------------------------------------------------------------------------

struct OpenCase {
    const char* name;
    QString toolId;
    QString initialText;
    // Differs from toolId when the requested id is not one of the grant tools; the workspace then
    // falls back to the analyser.
    QString openedOn;
    QString project;
    // Whether the tool shows the project block. The text in the field is checked either way, since
    // a hidden field keeps it.
    bool projectShown;
};
// GoogleTest finds this overload by argument type and prints the case name in place of a dump of
// the object's bytes. The other parameter structs have one for the same reason.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

// GrantsFixture is already a GoogleTest fixture, so only the parameter interface is added;
// deriving from TestWithParam would bring in a second Test base.
class GrantsOpening : public GrantsFixture, public ::testing::WithParamInterface<OpenCase> {};

// Checks the state before any input: the chosen tool, the selection in the project field, an empty
// call, and nothing to copy, download or report.
TEST_P(GrantsOpening, OpensOnItsToolWithTheSelectionInTheProjectField) {
    const OpenCase& c = GetParam();
    open(c.toolId, c.initialText);
    // The workspace and its picker each hold the selected tool, so both are checked and must agree
    // after a fallback too.
    EXPECT_EQ(ws->toolId(), c.openedOn);
    EXPECT_EQ(ws->picker()->fields().selectedId, c.openedOn);
    EXPECT_EQ(ws->picker()->objectName(), QStringLiteral("grant-tool"));
    EXPECT_EQ(ws->runButton()->objectName(), QStringLiteral("grant-run"));
    EXPECT_EQ(ws->runButton()->fields().label, QStringLiteral("Run"));
    EXPECT_EQ(ws->projectField()->toPlainText(), c.project);
    EXPECT_EQ(ws->callField()->toPlainText(), QString()) << "the selection is the project, not the call";
    EXPECT_EQ(shown(ws->projectBlock()), c.projectShown);
    // This default is why most of the journeys expect duration_months to be "24" although they
    // never touch the field, even for tools that hide it.
    EXPECT_EQ(ws->durationField()->text(), QStringLiteral("24"));
    EXPECT_EQ(ws->callFileLine()->text(), QStringLiteral("No call file"));
    EXPECT_EQ(ws->uploadCallButton()->text(), QStringLiteral("Upload call"));
    EXPECT_FALSE(ws->copyButton()->isEnabled());
    EXPECT_FALSE(ws->downloadButton()->isEnabled());
    EXPECT_TRUE(ws->statusLine()->isHidden());
    EXPECT_TRUE(ws->errorLine()->isHidden());
    EXPECT_EQ(ws->header()->fields().title, QStringLiteral("Grants & Funding"));
    // The hint right under the picker.
    ASSERT_GE(body().size(), 2u);
    EXPECT_EQ(body()[1], ws->fixedHintView());
}

// The padded case enters with two leading spaces and a trailing line break and must leave the bare
// kProject in a field the analyser does not show. The blank case trims down to nothing. The lambda
// turns each name into a test name, so names must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Open, GrantsOpening,
    ::testing::Values(
        OpenCase{"KnownTool", kRisk, {}, kRisk, {}, true},
        OpenCase{"WritingToolGivesTheDefault", QStringLiteral("qx_academic_polish"), {}, kAnalyser, {}, false},
        OpenCase{"PaddedSelectionIsTrimmedIntoTheHiddenProject", kAnalyser,
                 QStringLiteral("  ") + kProject + QStringLiteral("\n"), kAnalyser, kProject, false},
        OpenCase{"BlankSelectionLeavesTheFieldEmpty", kPackages, QStringLiteral(" \n\t"), kPackages, {}, true}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// Walks one workspace through four tools without reopening it, so it also shows that switching
// keeps what was typed or selected before.
TEST_F(GrantsFixture, FieldsAndLabelsFollowTheTool) {
    open(kAnalyser, kProject);
    EXPECT_FALSE(shown(ws->factsBlock()));
    EXPECT_FALSE(shown(ws->durationBlock()));
    EXPECT_EQ(ws->exportToggle()->fields().label, QStringLiteral("Request DOCX export"));
    // The export is requested unless the user turns it off, which is why journeys for tools with
    // an export file expect an export key by default.
    EXPECT_TRUE(ws->exportToggle()->fields().value);

    // Eligibility takes facts or a project, so both blocks appear. The selection given to open()
    // sat in the hidden project field and now comes into view unchanged.
    ws->picker()->choose(kEligibility);
    EXPECT_TRUE(shown(ws->factsBlock()));
    EXPECT_TRUE(shown(ws->projectBlock()));
    EXPECT_EQ(ws->projectField()->toPlainText(), QString::fromLatin1(kProject)) << "the hidden text is there";
    EXPECT_FALSE(shown(ws->exportToggle())) << "no export file for this tool";

    // The budget tool reads amounts out of the project text, so the label shows the form of a
    // line, and its export is a spreadsheet where the analyser offers a document.
    ws->picker()->choose(kBudget);
    EXPECT_EQ(ws->projectLabel()->text(), QStringLiteral("Project + budget lines (Personnel: 50000)"));
    EXPECT_EQ(ws->exportToggle()->fields().label, QStringLiteral("Request XLSX export"));
    EXPECT_EQ(ws->uploadProjectButton()->text(), QStringLiteral("Upload proposal"));
    EXPECT_EQ(ws->projectFileLine()->text(), QStringLiteral("Or paste project text below"));

    ws->picker()->choose(kMilestones);
    EXPECT_TRUE(shown(ws->durationBlock()));
    EXPECT_EQ(ws->projectLabel()->text(), QStringLiteral("Project / proposal text"));
}

// --- Journeys ----------------------------------------------------------------------------------

struct Journey {
    // The cases name these members in their initialisers, and C++ requires that order to match the
    // declaration. Moving a member here means moving it in the cases too.
    const char* name;
    QString toolId = kAnalyser;
    // Drives the workspace after it has been opened on toolId, including the run itself. Backend
    // settings or scripts have to be set in here before that run.
    std::function<void(GrantsFixture&)> act;
    // One inputs object for each request expected, in order. An empty list means the run was
    // refused before anything went out.
    std::vector<Json> sent;
    // No value means the error line must be hidden.
    std::optional<std::string> error = std::nullopt;
    // An empty string means the status line must be hidden.
    std::string status = {};
    bool hasOutput = false;
    bool hasExportFile = false;
};
void PrintTo(const Journey& c, std::ostream* os) { *os << c.name; }

class GrantsJourney : public GrantsFixture, public ::testing::WithParamInterface<Journey> {};

// One body judges every journey: what was sent, then the error, the status and the result, then
// that the workspace has settled. Hidden lines are checked along with their text, so a stale line
// without text would fail too.
TEST_P(GrantsJourney, SendsItsInputsAndShowsTheOutcome) {
    const Journey& c = GetParam();
    open(c.toolId);
    c.act(*this);
    // A fatal assertion inside a helper only leaves that helper. Without this return the checks
    // below would pile further failures on top of the first.
    if (HasFatalFailure()) return;
    EXPECT_FALSE(ws->busy());
    EXPECT_EQ(executeInputs(), c.sent);
    EXPECT_EQ(error(), c.error);
    EXPECT_EQ(!ws->errorLine()->isHidden(), c.error.has_value());
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(!ws->statusLine()->isHidden(), !c.status.empty());
    EXPECT_EQ(ws->output().has_value(), c.hasOutput);
    EXPECT_EQ(shown(ws->outputView()), c.hasOutput);
    EXPECT_EQ(ws->exportFile().has_value(), c.hasExportFile);
    // Whatever the outcome, refusal, error or result, the controls must be usable again and the
    // banner gone.
    EXPECT_TRUE(ws->picker()->fields().enabled);
    EXPECT_TRUE(ws->callField()->isEnabled());
    EXPECT_TRUE(ws->busyBanner()->isHidden());
}

// Sets all three fields each time, so leaving out project or facts empties them. A journey that
// typed facts earlier, or that wants its uploaded files sent, calls runAndWait() instead.
void run(GrantsFixture& f, const QString& call, const QString& project = {}, const QString& facts = {}) {
    f.typeCall(call);
    f.typeProject(project);
    f.typeFacts(facts);
    f.runAndWait();
}

// The refusals show what each tool needs: the analyser a call, the planner a project, eligibility
// a call plus facts or project text. Text is trimmed before it is judged or sent, so "  \n" counts
// as no call. A key whose field is blank is left out rather than sent empty, and export appears
// only for tools that offer a file and with the switch on.
INSTANTIATE_TEST_SUITE_P(
    Grants, GrantsJourney,
    ::testing::Values(
        Journey{.name = "AnalyserWithoutACallIsRefused",
                .act = [](GrantsFixture& f) { run(f, QStringLiteral("  \n")); },
                .sent = {},
                .error = kGrantsNeedsCallMessage},
        Journey{.name = "AnalyserSendsTheCallTheDurationAndTheExport",
                .act = [](GrantsFixture& f) { run(f, QStringLiteral("  ") + kCall + QStringLiteral("  ")); },
                .sent = {inputs({{"call_text", kCall}, {"duration_months", "24"}, {"export", "docx"}})},
                .status = kDone,
                .hasOutput = true,
                .hasExportFile = true},
        Journey{.name = "SwitchOffSendsNoExport",
                .act =
                    [](GrantsFixture& f) {
                        // Calls the toggle's own callback, as a user's switch would, before the
                        // run that has to respect it.
                        f.ws->exportToggle()->fields().onChanged(false);
                        run(f, kCall);
                    },
                .sent = {inputs({{"call_text", kCall}, {"duration_months", "24"}})},
                .status = kDone,
                .hasOutput = true},
        Journey{.name = "PlannerWithoutProjectIsRefused",
                .toolId = kPackages,
                .act = [](GrantsFixture& f) { run(f, kCall); },
                .sent = {},
                .error = kGrantsNeedsProjectMessage},
        Journey{.name = "PlannerNeedsNoCall",
                .toolId = kPackages,
                .act = [](GrantsFixture& f) { run(f, {}, kProject); },
                .sent = {inputs({{"text", kProject}, {"duration_months", "24"}})},
                .status = kDone,
                .hasOutput = true},
        Journey{.name = "EligibilityWithoutFactsOrProjectIsRefused",
                .toolId = kEligibility,
                .act = [](GrantsFixture& f) { run(f, kCall); },
                .sent = {},
                .error = kGrantsNeedsFactsMessage},
        Journey{.name = "EligibilityProjectFileDoesNotStandInForFacts",
                .toolId = kEligibility,
                .act =
                    [](GrantsFixture& f) {
                        // An uploaded project does not count as facts, so the run is refused. The
                        // refused run does not replace the upload's status, which is why this case
                        // expects an error and a status together.
                        f.upload(f.ws->uploadProjectButton(), f.file("project.txt", kProject));
                        run(f, kCall);
                    },
                .sent = {},
                .error = kGrantsNeedsFactsMessage,
                .status = "Project file uploaded: project.txt"},
        Journey{.name = "EligibilityWithProjectTextInsteadOfFacts",
                .toolId = kEligibility,
                .act = [](GrantsFixture& f) { run(f, kCall, kProject); },
                .sent = {inputs({{"call_text", kCall}, {"text", kProject}, {"duration_months", "24"}})},
                .status = kDone,
                .hasOutput = true},
        Journey{
            .name = "EligibilityWithFacts",
            .toolId = kEligibility,
            .act = [](GrantsFixture& f) { run(f, kCall, {}, QStringLiteral(" University, early career, Ireland ")); },
            .sent = {inputs({{"call_text", kCall},
                             {"applicant_facts", "University, early career, Ireland"},
                             {"duration_months", "24"}})},
            .status = kDone,
            .hasOutput = true},
        Journey{.name = "HiddenFactsAreStillSent",
                .toolId = kEligibility,
                .act =
                    [](GrantsFixture& f) {
                        // Facts are typed while eligibility shows them, then the tool changes to
                        // one that hides them. They still go out as applicant_facts. run() would
                        // have emptied the field, so the remaining steps are spelled out.
                        f.typeFacts(QStringLiteral("Early career"));
                        f.ws->picker()->choose(kDeveloper);
                        EXPECT_FALSE(f.shown(f.ws->factsBlock()));
                        f.typeCall(kCall);
                        f.typeProject(kProject);
                        f.runAndWait();
                    },
                .sent = {inputs({{"call_text", kCall},
                                 {"text", kProject},
                                 {"applicant_facts", "Early career"},
                                 {"duration_months", "24"},
                                 {"export", "docx"}})},
                .status = kDone,
                .hasOutput = true,
                .hasExportFile = true},
        Journey{.name = "EmptiedDurationIsNotSent",
                .toolId = kRisk,
                .act =
                    [](GrantsFixture& f) {
                        // Two spaces trim to nothing, so duration_months is missing from the
                        // inputs instead of being sent blank or falling back to 24.
                        f.ws->durationField()->setText(QStringLiteral("  "));
                        run(f, {}, kProject);
                    },
                .sent = {inputs({{"text", kProject}})},
                .status = kDone,
                .hasOutput = true},
        Journey{.name = "CallTextBeatsTheCallFile",
                .act =
                    [](GrantsFixture& f) {
                        // After the upload the workspace holds a file id, but typed text wins: the
                        // expected inputs have call_text and no call_file_id.
                        f.upload(f.ws->uploadCallButton(), f.file("call.txt", kCall));
                        run(f, QStringLiteral("Deadline: 2027-05-01"));
                    },
                .sent = {inputs(
                    {{"call_text", "Deadline: 2027-05-01"}, {"duration_months", "24"}, {"export", "docx"}})},
                .status = kDone,
                .hasOutput = true,
                .hasExportFile = true},
        Journey{.name = "FilesAloneAreSentById",
                .toolId = kReviewer,
                .act =
                    [](GrantsFixture& f) {
                        f.upload(f.ws->uploadCallButton(), f.file("call.txt", kCall));
                        f.upload(f.ws->uploadProjectButton(), f.file("proposal.txt", kProject));
                        f.runAndWait();
                    },
                .sent = {inputs({{"call_file_id", "file-1"},
                                 {"file_id", "file-2"},
                                 {"duration_months", "24"},
                                 {"export", "docx"}})},
                .status = kDone,
                .hasOutput = true,
                .hasExportFile = true},
        Journey{.name = "BudgetAsksForTheSpreadsheet",
                .toolId = kBudget,
                .act = [](GrantsFixture& f) { run(f, kCall, QStringLiteral("Personnel: 50000\nTravel: 3200.50")); },
                .sent = {inputs({{"call_text", kCall},
                                 {"text", "Personnel: 50000\nTravel: 3200.50"},
                                 {"duration_months", "24"},
                                 {"export", "xlsx"}})},
                .status = kDone,
                .hasOutput = true,
                .hasExportFile = true},
        Journey{.name = "GenerativeToolWithoutAi",
                .toolId = kAims,
                .act =
                    [](GrantsFixture& f) {
                        // The request still goes out, since only the backend knows that no model
                        // is set up. Its refusal is shown as the workspace's own message.
                        f.server->settings().llmNotConfigured = true;
                        run(f, kCall, kProject);
                    },
                .sent = {inputs(
                    {{"call_text", kCall}, {"text", kProject}, {"duration_months", "24"}, {"export", "docx"}})},
                .error = kGrantsLlmUnavailable},
        Journey{.name = "CallExtractionRunsWithoutAi",
                .act =
                    [](GrantsFixture& f) {
                        // The same setting as in the case before, yet the analyser still delivers
                        // its result and file, so the workspace must not block a run on its own
                        // account.
                        f.server->settings().llmNotConfigured = true;
                        run(f, kCall);
                    },
                .sent = {inputs({{"call_text", kCall}, {"duration_months", "24"}, {"export", "docx"}})},
                .status = kDone,
                .hasOutput = true,
                .hasExportFile = true},
        Journey{.name = "BackendMessage",
                .act =
                    [](GrantsFixture& f) {
                        // With no forNext() the answer stands for every later run of the test. The
                        // user sees the message of the error, not its code or the status number.
                        f.server->script(
                            ScriptRule::on("POST", kExecutePath)
                                .answer(Response::error(422, "app_input_invalid", "The call is too long.")));
                        run(f, kCall);
                    },
                .sent = {inputs({{"call_text", kCall}, {"duration_months", "24"}, {"export", "docx"}})},
                .error = "The call is too long."},
        Journey{.name = "ReplyOfTheWrongShape",
                .act =
                    [](GrantsFixture& f) {
                        // Valid JSON with a number where the text belongs. It must count as an
                        // unreadable reply and leave no output, not show up as "5".
                        f.answerNext(Json{{"text", 5}});
                        run(f, kCall);
                    },
                .sent = {inputs({{"call_text", kCall}, {"duration_months", "24"}, {"export", "docx"}})},
                .error = kUnreadableReplyMessage}),
    [](const ::testing::TestParamInfo<Journey>& info) { return std::string(info.param.name); });

// --- Structured parts --------------------------------------------------------------------------

TEST_F(GrantsFixture, StructuredPartsShowAsPlainLinesAndTablesBeforeTheOutput) {
    open(kReviewer);
    // Entries that are not maps, such as "not a map", the 7 and the plain funding_amount, must
    // produce no row or line. The rest vary one thing at a time: null, a number in place of text,
    // a missing key, an empty list, or a single id where a list is usual.
    const Json reply = parseJson(R"({"text": "## Review\n\n- ok", "content": {
        "eligibility": {"status": "met", "value": "EU only"},
        "funding_amount": "150000",
        "submission_deadline": {"status": null, "value": 20270301},
        "restrictions": {"value": "<img src=x> **none**"},
        "work_packages": [{"id": "WP1", "title": "Setup"},
                          {"id": "WP2", "title": "Trials", "depends_on": ["WP1"]},
                          "not a map",
                          {"id": "WP3", "title": "Write-up", "depends_on": ["WP1", "WP2"]},
                          {"id": "WP4", "title": "Odd", "depends_on": "WP3"},
                          {"id": "WP5", "title": null, "depends_on": null},
                          {"id": "WP6", "depends_on": []}],
        "milestones": [{"id": "M1", "month": 6, "title": "<b>Kick-off</b>", "linked_wp": "WP1"}, 7],
        "issues": [{"kind": "compliance", "severity": "major", "title": "Budget cap", "detail": "Over by 5%"},
                   {"kind": "merit", "title": "*Aims*"}]}})");
    answerNext(reply);
    run(*this, kCall, kProject);
    ASSERT_EQ(ws->output()->toStdString(), "## Review\n\n- ok");

    // Underscores in a key become spaces, a null or missing status leaves empty brackets, and the
    // number 20270301 appears as its digits. Markup in a value stays literal text.
    EXPECT_EQ(texts(ws->requirementLines()),
              (std::vector<std::string>{"• eligibility [met]: EU only", "• submission deadline []: 20270301",
                                        "• restrictions []: <img src=x> **none**"}));
    // The dependency column tells three cases apart: missing or null gives a dash, an empty list
    // gives an empty cell, and a list is joined with commas, so WP3 reads "WP1, WP2". A bare
    // string is taken as one id.
    EXPECT_EQ(cells(ws->workPackageTable()), (std::vector<std::vector<std::string>>{{"WP1", "Setup", "—"},
                                                                                    {"WP2", "Trials", "WP1"},
                                                                                    {"WP3", "Write-up", "WP1, WP2"},
                                                                                    {"WP4", "Odd", "WP3"},
                                                                                    {"WP5", "", "—"},
                                                                                    {"WP6", "", ""}}));
    EXPECT_EQ(ws->workPackageTable()->heading(2)->text(), QStringLiteral("Depends"));
    // The month arrives as the number 6 and is shown as text. The 7 in the list leaves no second
    // row.
    EXPECT_EQ(cells(ws->milestoneTable()),
              (std::vector<std::vector<std::string>>{{"M1", "6", "<b>Kick-off</b>", "WP1"}}));
    EXPECT_EQ(ws->milestoneTable()->cell(0, 2)->text(), QStringLiteral("<b>Kick-off</b>")) << "shown as sent";
    // A missing severity leaves the slash with nothing after it, and a missing detail leaves the
    // colon and its space.
    EXPECT_EQ(texts(ws->issueLines()),
              (std::vector<std::string>{"• [compliance/major] Budget cap: Over by 5%", "• [merit/] *Aims*: "}));

    // Requirements, work packages, milestones, review issues, then the output, after the lines.
    const std::vector<QWidget*> children = body();
    // Gives the position of a view in the body. A view that is not there gets the index just past
    // the last one.
    const auto at = [&children](QWidget* view) {
        return std::find(children.begin(), children.end(), view) - children.begin();
    };
    // Each comparison shares a view with the next, so together they fix one order from the error
    // line down to the output.
    EXPECT_LT(at(ws->errorLine()), at(ws->requirementsBlock()));
    EXPECT_LT(at(ws->requirementsBlock()), at(ws->workPackagesBlock()));
    EXPECT_LT(at(ws->workPackagesBlock()), at(ws->milestonesBlock()));
    EXPECT_LT(at(ws->milestonesBlock()), at(ws->issuesBlock()));
    EXPECT_LT(at(ws->issuesBlock()), at(ws->outputView()));
    EXPECT_LT(at(ws->busyBanner()), at(ws->statusLine()));
    EXPECT_TRUE(shown(ws->workPackageTable()));

    // A new run clears the parts; a result without them leaves them empty.
    answerNext(Json{{"text", "again"}, {"content", Json{{"work_packages", "not a list"}}}});
    runAndWait();
    EXPECT_TRUE(ws->requirements().empty());
    EXPECT_TRUE(ws->workPackages().empty());
    EXPECT_TRUE(ws->milestones().empty());
    EXPECT_TRUE(ws->issues().empty());
    EXPECT_FALSE(shown(ws->requirementsBlock()));
    EXPECT_FALSE(shown(ws->workPackagesBlock()));
}

TEST_F(GrantsFixture, PlannersOfTheStandInFillTheTables) {
    open(kMilestones);
    run(*this, {}, QStringLiteral("WP1: Recruitment\nWP2: Trials (depends on WP1)"));
    // Checked first so that a failed run reports its message, not merely empty tables. The next
    // assertion then guards the access to the first row.
    ASSERT_EQ(error(), std::nullopt);
    ASSERT_FALSE(ws->workPackages().empty());
    EXPECT_EQ(ws->workPackageTable()->fields().rows.front().front(), QStringLiteral("WP1"));
    EXPECT_FALSE(ws->milestones().empty());
    EXPECT_TRUE(shown(ws->milestonesBlock()));
}

// --- Export file -------------------------------------------------------------------------------

struct NameCase {
    const char* name;
    // No value leaves export_filename out of the reply, while Json(nullptr) sends the key with
    // null. Both must end in the same fallback name.
    std::optional<Json> sent;
    // Expected twice: as the name offered in the save dialog and as the name in the status
    // afterwards.
    QString suggested;
    // The label of the dialog's single file type. The extension expected with it is the same word
    // in lower case.
    QString group;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class GrantsExportName : public GrantsFixture, public ::testing::WithParamInterface<NameCase> {};

// Runs the budget tool with a scripted file, saves it through the dialog and follows the cleaned
// name through suggestion, file type and status. The bytes must arrive untouched whatever the name
// was.
TEST_P(GrantsExportName, SavesUnderTheCleanedName) {
    const NameCase& c = GetParam();
    // The space after \x04 must stay: a hex escape takes in all hex digits that follow, and the b
    // of budget is one.
    const QByteArray bytes = QByteArrayLiteral("PK\x03\x04 budget sheet");
    Json content = Json{{"export_bytes_base64", bytes.toBase64().toStdString()}};
    if (c.sent) content["export_filename"] = *c.sent;
    open(kBudget);
    answerNext(Json{{"text", "Budget"}, {"content", content}});
    run(*this, kCall, QStringLiteral("Personnel: 50000"));
    ASSERT_TRUE(ws->exportFile());
    // A target unlike any of the suggestions, so the status check proves that the message uses the
    // export's name and not that of the chosen file.
    const QString target = folder.filePath(QStringLiteral("saved.out"));
    dialogs->answerWith(target);
    downloadAndWait();
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].suggestedName, c.suggested);
    ASSERT_EQ(dialogs->requests()[0].groups.size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].groups[0].label, c.group);
    EXPECT_EQ(dialogs->requests()[0].groups[0].extensions, QStringList{c.group.toLower()});
    EXPECT_EQ(ws->status(), QStringLiteral("Saved ") + c.suggested + QStringLiteral(" (tested export)."));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), bytes);
}

// Folder parts are dropped whichever slash they use. When nothing usable is left, as with "../..",
// the tool id with .bin steps in. An extension that is missing, has odd characters or is too long
// does not count, and .bin is added behind it: "budget.x*l s" becomes "budget.x-l s.bin". CON is a
// reserved device name on Windows and gets an underscore.
INSTANTIATE_TEST_SUITE_P(
    Names, GrantsExportName,
    ::testing::Values(
        NameCase{"AsSent", Json("budget.xlsx"), QStringLiteral("budget.xlsx"), QStringLiteral("XLSX")},
        NameCase{"Missing", std::nullopt, QStringLiteral("qx_budget_justification.bin"), QStringLiteral("BIN")},
        NameCase{"Null", Json(nullptr), QStringLiteral("qx_budget_justification.bin"), QStringLiteral("BIN")},
        NameCase{"Empty", Json(""), QStringLiteral("qx_budget_justification.bin"), QStringLiteral("BIN")},
        NameCase{"PathParts", Json("..\\..\\Users/ana/budget.xlsx"), QStringLiteral("budget.xlsx"),
                 QStringLiteral("XLSX")},
        NameCase{"OnlyDots", Json("../.."), QStringLiteral("qx_budget_justification.bin"), QStringLiteral("BIN")},
        NameCase{"NoDot", Json("budget"), QStringLiteral("budget.bin"), QStringLiteral("BIN")},
        NameCase{"OddExtension", Json("budget.x*l s"), QStringLiteral("budget.x-l s.bin"), QStringLiteral("BIN")},
        NameCase{"LongExtension", Json("budget.spreadsheets"), QStringLiteral("budget.spreadsheets.bin"),
                 QStringLiteral("BIN")},
        NameCase{"DeviceName", Json("CON.xlsx"), QStringLiteral("CON_.xlsx"), QStringLiteral("XLSX")},
        NameCase{"Number", Json(42), QStringLiteral("42.bin"), QStringLiteral("BIN")}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST_F(GrantsFixture, TheStandInSpreadsheetIsSavedAsSent) {
    open(kBudget);
    run(*this, kCall, QStringLiteral("Personnel: 50000\nTravel: 3200.50"));
    ASSERT_TRUE(ws->exportFile());
    EXPECT_EQ(ws->exportFile()->name, QStringLiteral("budget-justification.xlsx"));
    EXPECT_TRUE(ws->exportFile()->bytes.startsWith("PK\x03\x04"));
    EXPECT_EQ(ws->downloadButton()->text(), QStringLiteral("Download"));
    const QString target = folder.filePath(QStringLiteral("budget.xlsx"));
    dialogs->answerWith(target);
    downloadAndWait();
    EXPECT_EQ(status(), "Saved budget-justification.xlsx (tested export).");
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), ws->exportFile()->bytes);
}

struct BadBytesCase {
    const char* name;
    // A Json and not a string, since one case sends a number.
    Json value;
};
void PrintTo(const BadBytesCase& c, std::ostream* os) { *os << c.name; }

class GrantsBadExport : public GrantsFixture, public ::testing::WithParamInterface<BadBytesCase> {};

// An unreadable file must not cost the user the result. The text stays, the run still counts as
// done, and the error line tells about the file at the same time.
TEST_P(GrantsBadExport, KeepsTheTextAndDownloadsItFormatted) {
    open(kBudget);
    answerNext(Json{{"text", "## Budget\n\nTotal: 53200.50"},
                    {"content", Json{{"export_bytes_base64", GetParam().value}, {"export_filename", "budget.xlsx"}}}});
    run(*this, kCall, QStringLiteral("Personnel: 50000"));
    EXPECT_EQ(ws->output(), QStringLiteral("## Budget\n\nTotal: 53200.50"));
    EXPECT_EQ(ws->exportFile(), std::nullopt);
    EXPECT_EQ(error(), kExportFileUnreadableMessage);
    EXPECT_EQ(status(), kDone);
    ASSERT_TRUE(ws->downloadButton()->isEnabled());
    ws->downloadButton()->click();
    // With no export file to save, Download opens the formatted export sheet in place of the file
    // dialog.
    ASSERT_TRUE(waitUntil([this] { return sheet() != nullptr; })) << "the formatted export instead";
    // Closes the sheet without a choice. The export must then count as over, or the button would
    // wait on it forever.
    host()->close();
    ASSERT_TRUE(waitUntil([this] { return !ws->exporting(); }));
}

// All but the last are near misses of UEsDBA==: a space inside, the padding cut off, the URL
// characters - and _, padding before the end. By default Qt's decoder skips characters it does not
// know, so a lenient decode would accept some of these and save damaged bytes.
INSTANTIATE_TEST_SUITE_P(
    Bytes, GrantsBadExport,
    ::testing::Values(BadBytesCase{"NotBase64", Json("not base64!")},
                      BadBytesCase{"WhiteSpaceInside", Json("UEsD BA==")},
                      BadBytesCase{"MissingPadding", Json("UEsDBA")}, BadBytesCase{"UrlAlphabet", Json("UEs-_A==")},
                      BadBytesCase{"PaddingInTheMiddle", Json("UE==UEsD")}, BadBytesCase{"NotAString", Json(12)}),
    [](const ::testing::TestParamInfo<BadBytesCase>& info) { return std::string(info.param.name); });

// Tries a save that must fail, checks that nothing on disk has changed, then saves the same result
// elsewhere.
TEST_F(GrantsFixture, AFailedWriteSaysSoAndLeavesTheTargetAlone) {
    open(kBudget);
    answerNext(Json{{"text", "Budget"},
                    {"content", Json{{"export_bytes_base64", QByteArray("new bytes").toBase64().toStdString()},
                                     {"export_filename", "budget.xlsx"}}}});
    run(*this, kCall, QStringLiteral("Personnel: 50000"));
    ASSERT_TRUE(ws->exportFile());
    // A folder where the file should go: no write can replace it, whoever runs the test.
    const QString target = folder.filePath(QStringLiteral("budget.xlsx"));
    ASSERT_TRUE(QDir().mkpath(target));
    // Needs the folder made just above. The file inside serves as the old content that has to
    // survive the failed save.
    file(QStringLiteral("budget.xlsx/keep.txt"), "old bytes");
    dialogs->answerWith(target);
    downloadAndWait();
    // A failure reads as one: in the error line, not the muted status.
    EXPECT_EQ(error(), (QStringLiteral("Could not save ") + QDir::toNativeSeparators(target) + u'.').toStdString());
    EXPECT_FALSE(ws->errorLine()->isHidden());
    // The status of the finished run remains; the failed save shows up in the error line only.
    EXPECT_EQ(status(), kDone);
    QFile kept(folder.filePath(QStringLiteral("budget.xlsx/keep.txt")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old bytes"));
    // The filter lists files, hidden ones too, but no folders, so the blocking budget.xlsx folder
    // is not counted. Any leftover with budget in its name would be.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*budget*")}, QDir::Files | QDir::Hidden), QStringList())
        << "no temporary file left behind";

    // Saved somewhere that works, the failure no longer stands.
    dialogs->answerWith(folder.filePath(QStringLiteral("budget-2.xlsx")));
    downloadAndWait();
    // The name is that of the export, though the file was saved as budget-2.xlsx.
    EXPECT_EQ(status(), "Saved budget.xlsx (tested export).");
    EXPECT_EQ(error(), std::nullopt);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("budget-2.xlsx"))));
}

TEST_F(GrantsFixture, APreferenceFileThatCannotBeWrittenSaysSoAndSendsNothing) {
    // The install key is made on the first call and cannot be kept: a folder stands where the
    // preference file goes.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("preferences.json"))));
    open(kAnalyser);
    run(*this, kCall);
    EXPECT_EQ(error(), std::string(kPreferencesNotSavedMessage));
    EXPECT_TRUE(executeInputs().empty()) << "no request goes out without a kept install key";
    EXPECT_FALSE(ws->output().has_value());
    EXPECT_FALSE(ws->busy());
}

// Cancelling the dialog is neither a failure nor a save, so the status of the run stays as it was.
// The check for an export file makes sure the download goes through that dialog.
TEST_F(GrantsFixture, CancelledSaveChangesNothing) {
    open(kAnalyser);
    run(*this, kCall);
    ASSERT_TRUE(ws->exportFile());
    dialogs->answerCancel();
    downloadAndWait();
    EXPECT_EQ(status(), kDone);
}

// The name and title of a download belong to the result, not to the tool now selected in the
// picker.
TEST_F(GrantsFixture, DownloadNamesTheToolThatMadeTheResult) {
    open(kPackages);
    run(*this, {}, kProject);
    ASSERT_FALSE(ws->exportFile());
    // Switches the tool after the result has come in. Everything below must still speak of the
    // work package planner.
    ws->picker()->choose(kRisk);
    // Queued before the sheet opens, since picking Word there leads on to the save dialog.
    dialogs->answerWith(folder.filePath(QStringLiteral("plan.docx")));
    ws->downloadButton()->click();
    ASSERT_TRUE(waitUntil([this] { return sheet() != nullptr; }));
    pickWord();
    ASSERT_TRUE(waitUntil([this] { return !ws->exporting(); }));
    EXPECT_EQ(status(), "Saved formatted DOCX.");
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].suggestedName, QStringLiteral("qx_work_package_planner.docx"));
    // The formatted document is rendered by the backend, so the title it is given can be read from
    // the logged request.
    const auto renders = server->log().withPath(QStringLiteral("/api/v1/documents/render"));
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_EQ(Json::parse(renders[0].request.body.toStdString()).at("title"), "Work Package Planner");
}

// --- Uploads, copy, taps -----------------------------------------------------------------------

TEST_F(GrantsFixture, UploadsNameTheirFilesAndTheirButtons) {
    open(kDeveloper);
    // The delay keeps the first upload going long enough for the test to see its status. It
    // applies to one request, so the second upload is not slowed.
    server->script(ScriptRule::on("POST", kImportPath).forNext(1).deliver(Delivery().withHeadDelay(150ms)));
    dialogs->answerWith(file("Call 2027.pdf", "%PDF-1.4 call"));
    ws->uploadCallButton()->click();
    // An upload is not necessarily busy by the time the click returns, so the test waits for it to
    // start before it reads the status.
    ASSERT_TRUE(waitUntil([this] { return ws->busy(); }));
    EXPECT_EQ(status(), "Uploading funding call…");
    ASSERT_TRUE(waitUntil([this] { return !ws->busy(); }));
    EXPECT_EQ(status(), "Call uploaded: Call 2027.pdf");
    EXPECT_EQ(ws->callFileLine()->text(), QStringLiteral("Call 2027.pdf"));
    EXPECT_EQ(ws->uploadCallButton()->text(), QStringLiteral("Replace call"));

    // Where a backslash is an ordinary character in file names, this makes one file whose name
    // looks like a Windows path. Only the last part may be shown or sent.
    upload(ws->uploadProjectButton(), file("Users\\ana\\proposal.docx", "PK\x03\x04"));
    EXPECT_EQ(status(), "Project file uploaded: proposal.docx");
    EXPECT_EQ(ws->projectFileLine()->text(), QStringLiteral("proposal.docx"));
    EXPECT_EQ(ws->uploadProjectButton()->text(), QStringLiteral("Replace"));
    const auto imports = server->log().withPath(kImportPath);
    ASSERT_EQ(imports.size(), 2u);
    EXPECT_TRUE(imports[1].request.body.contains("filename=\"proposal.docx\"")) << "no folder of the user's goes out";

    // Refuses imports from here on. The failed replacement must leave the earlier call in place,
    // with its name and its id, so a later run would still send file-1.
    server->script(ScriptRule::on("POST", kImportPath).answer(Response::error(413, "file_too_large", "Too large.")));
    upload(ws->uploadCallButton(), file("big.pdf", "%PDF"));
    EXPECT_EQ(error(), "Too large.");
    EXPECT_EQ(status(), "") << "no upload goes on";
    EXPECT_EQ(ws->callFileName(), QStringLiteral("Call 2027.pdf"));
    EXPECT_EQ(ws->callFileId(), QStringLiteral("file-1"));
}

TEST_F(GrantsFixture, CopyPutsTheOutputOnTheClipboard) {
    open(kAnalyser);
    // Puts known text on the clipboard first, so something left there earlier cannot pass for the
    // copied output.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    run(*this, kCall);
    ws->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), *ws->output());
    EXPECT_EQ(status(), "Copied.");
}

// Opens the milestone planner because it shows the duration field, which is one of the three that
// are tapped.
TEST_F(GrantsFixture, FieldTapsAndTheBusyState) {
    open(kMilestones);
    // A text edit receives its mouse events on the viewport, so the click goes there; the
    // single-line duration field takes it directly.
    QTest::mouseClick(ws->callField()->viewport(), Qt::LeftButton);
    QTest::mouseClick(ws->projectField()->viewport(), Qt::LeftButton);
    QTest::mouseClick(ws->durationField(), Qt::LeftButton);
    EXPECT_EQ(taps, 3);
    // Holds the reply back for 300 ms so the checks below see the workspace while it is still
    // busy.
    server->script(ScriptRule::on("POST", kExecutePath).forNext(1).deliver(Delivery().withHeadDelay(300ms)));
    typeProject(kProject);
    ws->runButton()->click();
    // Busy without any waiting: the run must lock the controls within the click, before a second
    // click could start another run.
    ASSERT_TRUE(ws->busy());
    EXPECT_EQ(status(), "Running Milestone Planner…");
    EXPECT_EQ(ws->runButton()->fields().label, QStringLiteral("Running…"));
    EXPECT_EQ(ws->busyBanner()->fields().label, QStringLiteral("Working on grant tool"));
    EXPECT_FALSE(ws->busyBanner()->isHidden());
    EXPECT_FALSE(ws->callField()->isEnabled());
    EXPECT_FALSE(ws->durationField()->isEnabled());
    EXPECT_FALSE(ws->uploadCallButton()->isEnabled());
    EXPECT_FALSE(ws->uploadProjectButton()->isEnabled());
    EXPECT_FALSE(ws->picker()->fields().enabled);
    // The same button goes back when idle and cancels while busy, as the next tests use it.
    EXPECT_EQ(ws->closeButton()->text(), QStringLiteral("Cancel"));
    // Lets the run finish before the fixture is taken down.
    ASSERT_TRUE(waitUntil([this] { return !ws->busy(); }));
}

// --- Cancel, late replies and closing ----------------------------------------------------------

TEST_F(GrantsFixture, CancelDropsTheLateResultAndItsExportFile) {
    open(kAnalyser);
    server->script(ScriptRule::on("POST", kExecutePath).forNext(1).deliver(Delivery().withHeadDelay(200ms)));
    typeCall(kCall);
    ws->runButton()->click();
    ws->closeButton()->click();
    EXPECT_FALSE(ws->busy());
    EXPECT_EQ(status(), "Cancelled.");
    // While a run goes on, the button only cancels it; the workspace must stay open.
    EXPECT_EQ(backs, 0);
    ASSERT_TRUE(waitUntil([this] { return allAnswered(); }));
    // The server being done does not mean the client has read the reply. These 50 ms let it
    // arrive, since otherwise the checks below could pass merely because it had not come in yet.
    processEventsFor(50ms);
    EXPECT_EQ(ws->output(), std::nullopt);
    EXPECT_EQ(ws->exportFile(), std::nullopt);
    EXPECT_TRUE(ws->requirements().empty());
    EXPECT_EQ(status(), "Cancelled.");
    EXPECT_FALSE(ws->downloadButton()->isEnabled());
}

// Starts a slow run, cancels it and starts a second that finishes first. The late reply of the
// first must not overwrite the newer result.
TEST_F(GrantsFixture, AnOlderRunLandingLastIsDropped) {
    open(kPackages);
    server->script(
        ScriptRule::on("POST", kExecutePath)
            .forNext(1)
            .answer(Response::json(
                Json{{"text", "first"}, {"content", Json{{"work_packages", Json::array({Json{{"id", "OLD"}}})}}}}))
            .deliver(Delivery().withHeadDelay(300ms)));
    typeProject(QStringLiteral("first"));
    ws->runButton()->click();
    // Cancelling frees the workspace for another run at once. The first request stays with the
    // backend and is answered later.
    ws->closeButton()->click();
    typeProject(QStringLiteral("WP1: Second"));
    ws->runButton()->click();
    ASSERT_TRUE(waitUntil([this] { return !ws->busy(); }));
    // The second run is already finished here. This waits for the first one's delayed reply, which
    // is the one that could do harm.
    ASSERT_TRUE(waitUntil([this] { return allAnswered(); }));
    processEventsFor(50ms);
    EXPECT_NE(ws->output(), QStringLiteral("first"));
    ASSERT_FALSE(ws->workPackages().empty());
    EXPECT_EQ(ws->workPackageTable()->fields().rows.front().front(), QStringLiteral("WP1"));
    EXPECT_EQ(status(), kDone);
    // Two requests in the log show that the first run had really gone out.
    EXPECT_EQ(executeInputs().size(), 2u);
}

// Removes the workspace while its run is open, then opens another in the same frame. The late
// reply must neither reach the destroyed view nor show up in the new one.
TEST_F(GrantsFixture, ClosingMidRunAndReopeningGivesAFreshWorkspace) {
    open(kAnalyser);
    server->script(ScriptRule::on("POST", kExecutePath).forNext(1).deliver(Delivery().withHeadDelay(200ms)));
    typeCall(kCall);
    ws->runButton()->click();
    frame->setContent(nullptr);
    // The view is deleted through a posted event. Delivering it here makes the view go now, so the
    // null check does not depend on when the event loop next runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(ws.isNull());
    open(kAnalyser);
    EXPECT_EQ(ws->callField()->toPlainText(), QString());
    // The reply to the first workspace's run comes in while the second is open, which is the
    // moment this test is about.
    ASSERT_TRUE(waitUntil([this] { return allAnswered(); }));
    processEventsFor(50ms);
    EXPECT_EQ(ws->output(), std::nullopt);
    EXPECT_EQ(ws->exportFile(), std::nullopt);
    EXPECT_EQ(status(), "");
}

}  // namespace
}  // namespace quillon::test
