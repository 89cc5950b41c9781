// The spreadsheet controller against the stand-in backend over loopback: the snapshots each
// operation publishes, presses refused while one runs, late replies dropped once the controller
// is gone, and how failures end the busy state.
#include "app/features/spreadsheet/spreadsheet_controller.h"

#include "app/core/kit/reply_messages.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/workspace_test_fixture.h"
#include "tools/backend/request_log.h"

#include <QFile>

#include <memory>
#include <vector>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::Delivery;
using backend::ExchangeEnd;
using backend::Response;
using backend::ScriptRule;

constexpr char kImportPath[] = "/api/v1/sheets/import";
constexpr char kInspectPath[] = "/api/v1/sheets/workspace/inspect";
constexpr char kPlanPath[] = "/api/v1/sheets/workspace/plan";
// Uploaded by importOne, and so by each test here. It is one header row and two data rows, with
// CRLF line ends and one fractional amount, 80.5.
const QByteArray kStaffCsv = "Staff ID,Name,Amount\r\nS-001,Ann Lee,120\r\nS-002,Bo Chen,80.5\r\n";

class SpreadsheetControllerTest : public WorkspaceTestFixture {
protected:
    // A fatal failure in the base SetUp returns only from that function, so it is checked here
    // before the container is used. The listener is attached last, once there is a controller to
    // listen to.
    void SetUp() override {
        WorkspaceTestFixture::SetUp();
        if (HasFatalFailure()) return;
        setTimeLimitScale(kUploadTimeScale);
        controller = std::make_unique<SpreadsheetController>(*container, QString());
        recording = controller->listen([this](const SpreadsheetState& s) { snapshots.push_back(s); });
    }
    // The listener captures this fixture, so its handle goes first. The controller was built from
    // the container and goes before the base fixture is taken down.
    void TearDown() override {
        recording.reset();
        controller.reset();
        WorkspaceTestFixture::TearDown();
    }

    const SpreadsheetState& state() const { return controller->state(); }
    // Returns at once when the controller is idle, so it proves something only after busy was set.
    // A timeout fails the test, but the ASSERT leaves only this helper and the caller runs on.
    void settle() { ASSERT_TRUE(waitUntil([this] { return !state().busy; }, 10s)); }

    // Brings the controller to the state the other steps start from: idle, with one upload. The
    // dialog's answer must be in place before importFiles asks for it. Busy is waited for first,
    // because settle would pass straight away if the import had not begun yet.
    void importOne() {
        const QString path = folder.filePath(QStringLiteral("staff.csv"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kStaffCsv);
        file.close();
        dialogs->answerWithFiles({path});
        controller->importFiles();
        ASSERT_TRUE(waitUntil([this] { return state().busy; }));
        settle();
        ASSERT_EQ(state().uploads.size(), 1u);
    }

    // Counts what reached the server's log, so a count of 0 shows that a press sent nothing.
    std::size_t requests(const char* path) const { return server->log().withPath(QString::fromUtf8(path)).size(); }

    std::unique_ptr<SpreadsheetController> controller;
    // Copies of the published states in order. A test clears them to look at the next operation
    // alone.
    std::vector<SpreadsheetState> snapshots;
    ListenerHandle recording;
};

TEST_F(SpreadsheetControllerTest, AnImportAndAPlanPublishBusyFirstAndTheirResultWithBusyOver) {
    importOne();
    // The import's first snapshot is busy under the reading label; the last is idle with the
    // inspect's columns.
    const auto firstBusy = std::ranges::find_if(snapshots, &SpreadsheetState::busy);
    // This must be an ASSERT, since the lines below dereference the iterator.
    ASSERT_NE(firstBusy, snapshots.end());
    EXPECT_EQ(firstBusy->busyLabel, QString::fromUtf8(kSheetsReadingLabel));
    // No upload is listed yet: busy is published before the import has any result to show.
    EXPECT_TRUE(firstBusy->uploads.empty());
    EXPECT_FALSE(state().columns.empty());
    EXPECT_EQ(requests(kInspectPath), 1u);
    EXPECT_FALSE(state().statusIsError);

    snapshots.clear();
    // An instruction of white space alone is refused on the spot. The status changes without a
    // turn of the event loop, busy stays off and the plan path sees 0 requests.
    controller->reviewPlan(QStringLiteral("  \n "));
    EXPECT_EQ(state().status, QString::fromUtf8(kSheetsDescribeFirst));
    EXPECT_FALSE(state().busy);
    EXPECT_EQ(requests(kPlanPath), 0u);

    controller->reviewPlan(QStringLiteral("  Trim the names "));
    // Busy is already set when reviewPlan returns. The other tests rely on this when they call
    // settle or press again directly after it.
    ASSERT_TRUE(state().busy);
    EXPECT_EQ(state().busyLabel, QString::fromUtf8(kSheetsCheckingLabel));
    settle();
    ASSERT_TRUE(state().plan.has_value());
    EXPECT_TRUE(state().executable);
    EXPECT_EQ(state().status, QString::fromUtf8(kSheetsReviewResult));
    const auto& plans = server->log().withPath(QString::fromUtf8(kPlanPath));
    ASSERT_EQ(plans.size(), 1u);
    const Json sent = parseJson(plans.back().request.body);
    // The white space around the instruction is cut before it is sent: "  Trim the names " arrives
    // as "Trim the names".
    EXPECT_EQ(sent["instruction"], "Trim the names");
    EXPECT_EQ(sent["file_id"], state().uploads[0].fileId.toStdString());
    EXPECT_FALSE(snapshots.back().busy);
}

TEST_F(SpreadsheetControllerTest, WhileBusyEveryPressIsRefusedAndAChoiceShowsTheStateAgain) {
    importOne();
    // The delay of 300 ms keeps the plan running while the presses below are made, and the rule
    // covers only the next plan request.
    server->script(ScriptRule::on("POST", kPlanPath).forNext(1).deliver(Delivery().withHeadDelay(300ms)));
    controller->reviewPlan(QStringLiteral("Trim"));
    ASSERT_TRUE(state().busy);
    const QString tool = state().toolId;
    snapshots.clear();
    controller->reviewPlan(QStringLiteral("Again"));
    controller->chooseTool(QStringLiteral("duplicate_finder"));
    controller->importFiles();
    EXPECT_TRUE(snapshots.empty());
    // A refused choice publishes the state unchanged, so the control that asked shows it again.
    controller->chooseOption(QStringLiteral("mode"), QStringLiteral("x"));
    controller->chooseActive(0);
    // One snapshot for each of the two refused choices. They carry the old values: still busy, and
    // no "mode" option.
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_TRUE(snapshots.back().busy);
    EXPECT_FALSE(snapshots.back().options.contains(QStringLiteral("mode")));
    EXPECT_EQ(state().toolId, tool);
    settle();
    // The plan count is the first press alone. The inspect and the dialog request both come from
    // importOne, so the refused import did not even open a dialog.
    EXPECT_EQ(requests(kPlanPath), 1u);
    EXPECT_EQ(requests(kInspectPath), 1u);
    EXPECT_EQ(dialogs->requests().size(), 1u);
}

TEST_F(SpreadsheetControllerTest, AReplyThatArrivesAfterTheControllerIsGoneChangesNothing) {
    importOne();
    server->script(ScriptRule::on("POST", kPlanPath).forNext(1).deliver(Delivery().withHeadDelay(200ms)));
    controller->reviewPlan(QStringLiteral("Trim"));
    // The request must have reached the server before the controller goes, otherwise there would
    // be no late reply to drop.
    ASSERT_TRUE(waitUntil([this] { return requests(kPlanPath) == 1u; }));
    const std::size_t published = snapshots.size();
    controller.reset();
    // Waits until the server has finished the delayed exchange. The log has an entry by now, so
    // back() is valid.
    ASSERT_TRUE(waitUntil([this] {
        const auto entries = server->log().withPath(QString::fromUtf8(kPlanPath));
        return entries.back().end != ExchangeEnd::open;
    }));
    // The end on the server's side does not mean the reply was handled on this side, so the loop
    // runs a little longer before the count is compared.
    processEventsFor(100ms);
    EXPECT_EQ(snapshots.size(), published);
}

// One bad reply to a plan request and the status text it must lead to.
struct FailureCase {
    const char* name;
    Response reply;
    QString message;
};
// Found by GoogleTest through the argument's namespace, so a failure shows the case name instead
// of raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class SpreadsheetControllerFailures : public SpreadsheetControllerTest,
                                      public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SpreadsheetControllerFailures, EndTheBusyStateWithTheMessageAndKeepTheWork) {
    const FailureCase& c = GetParam();
    importOne();
    // A copy, not a reference, so that it still holds the upload as it was before the failure.
    const SheetUpload upload = state().uploads[0];
    // Only the next plan request gets the bad reply, which lets the second press below succeed
    // against the normal backend.
    server->script(ScriptRule::on("POST", kPlanPath).forNext(1).answer(c.reply));
    controller->reviewPlan(QStringLiteral("Trim"));
    settle();
    EXPECT_EQ(state().status, c.message);
    EXPECT_TRUE(state().statusIsError);
    EXPECT_FALSE(state().plan.has_value());
    ASSERT_EQ(state().uploads.size(), 1u);
    EXPECT_EQ(state().uploads[0], upload);
    EXPECT_FALSE(state().columns.empty());
    // The next press starts again.
    controller->reviewPlan(QStringLiteral("Trim"));
    settle();
    EXPECT_TRUE(state().plan.has_value());
    EXPECT_FALSE(state().statusIsError);
}

// A body that is not JSON and JSON of the wrong shape both end in the one general message. An
// error reply with its own message, here the 503, shows that message instead.
INSTANTIATE_TEST_SUITE_P(
    Sheets, SpreadsheetControllerFailures,
    ::testing::Values(
        FailureCase{"NotJson", Response::bytes(200, "<html>gateway</html>", "text/html"),
                    QString::fromUtf8(kUnreadableReplyMessage)},
        FailureCase{"WrongShape", Response::json(Json{{"changes", "one"}}), QString::fromUtf8(kUnreadableReplyMessage)},
        FailureCase{"Refused", Response::error(503, "busy", "Try again soon."), QStringLiteral("Try again soon.")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon::test
