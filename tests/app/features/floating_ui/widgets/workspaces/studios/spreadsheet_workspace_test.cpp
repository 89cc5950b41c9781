// The spreadsheet workspace as a user meets it: the real workspace inside the panel frame, the
// backend client against the stand-in over loopback (which reads CSV and XLSX for real), the
// fake file dialogs over the test's own folder. Saved files are read back with openpyxl,
// Python's csv and python-docx; the request log shows what the backend was sent.
#include "app/core/kit/operation_runner.h"
#include "app/core/kit/provider_container.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/workspaces/studios/sheet_option_field.h"
#include "app/features/floating_ui/widgets/workspaces/studios/sheet_tool_row.h"
#include "app/features/floating_ui/widgets/workspaces/studios/spreadsheet_workspace.h"
#include "app/features/spreadsheet/sheet_tools.h"
#include "tests/support/document_reader.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/sheet_reader.h"
#include "tests/support/workspace_test_fixture.h"
#include "tools/backend/multipart_parser.h"
#include "tools/backend/request_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::Delivery;
using backend::ExchangeEnd;
using backend::MultipartParser;
using backend::Response;
using backend::ScriptRule;

// The same path constants pick the request a scripted reply applies to and look requests up in the
// log, so a script rule and the check that follows it speak of one endpoint.
constexpr char kToolsPath[] = "/api/v1/sheets/tools";
constexpr char kImportPath[] = "/api/v1/sheets/import";
constexpr char kInspectPath[] = "/api/v1/sheets/workspace/inspect";
constexpr char kPlanPath[] = "/api/v1/sheets/workspace/plan";
constexpr char kExecutePath[] = "/api/v1/sheets/workspace/execute";
// Four columns and three data rows. The spaces around "Ann Lee" and after "Cy Diaz" are what the
// cleaning tests expect to see removed, and the column and preview checks depend on the header
// names and on Amount holding numbers.
const QByteArray kStaffCsv =
    "Staff ID,Name,Department,Amount\r\nS-001,  Ann Lee ,Finance,120\r\nS-002,Bo Chen,Research,80.5\r\n"
    "S-003,Cy Diaz  ,Finance,45\r\n";
// A workbook with two sheets, Staff and Budget. Tests work on a copy made by copyFixture, so the
// file in the source tree is not the one that is handed to the workspace.
const QString kFixture = QStringLiteral(QUILLON_SOURCE_DIR "/tests/fixtures/spreadsheet/staff_register.xlsx");

// Gives an empty array when the file cannot be opened. That differs from the digest of an empty
// file, which is still 32 bytes long.
QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Holds the steps of a journey in the order a user takes them: open, importFiles, plan,
// createAndSave. Each step waits until the workspace is idle again before it returns, so a test
// can check the result on the next line.
class SheetsFixture : public WorkspaceTestFixture {
public:
    SheetsFixture() : WorkspaceTestFixture(QSize(380, 900)) {}

    void SetUp() override {
        WorkspaceTestFixture::SetUp();
        // An import, plan or download can outlast a twentieth of its limit under load; no case waits for a limit.
        setTimeLimitScale(kUploadTimeScale);
    }

    // Opens the workspace and waits until its catalogue request was answered.
    SpreadsheetWorkspace* open(const QString& toolId = {}, bool waitForCatalogue = true) {
        // A scripted catalogue reply has to be in place before this call, because opening the
        // workspace sends the request. Pass false for waitForCatalogue when the reply is meant to
        // arrive during later steps.
        auto* view = new SpreadsheetWorkspace(*container, {.onBack = [this] { ++backs; },
                                                           .onFieldTap = [this] { ++taps; },
                                                           .toolId = toolId});
        frame->setContent(view);
        ws = view;
        if (waitForCatalogue) {
            EXPECT_TRUE(waitUntil([this] { return ended(kToolsPath); }));
            // The wait above reads the server's log, which can close the exchange before the
            // client has handled the reply. The extra turn of the event loop lets the workspace
            // take it in.
            processEventsFor(30ms);
        }
        return view;
    }

    // Looks at the newest exchange on the path, so an earlier one may still be open. Any end other
    // than open counts, including one that was broken off. The size test runs first and keeps
    // back() off an empty list, which holds for a count of 1 or more.
    bool ended(const char* path, std::size_t count = 1) const {
        const auto entries = server->log().withPath(QString::fromUtf8(path));
        return entries.size() >= count && entries.back().end != ExchangeEnd::open;
    }

    // Returns false on a timeout, or when the workspace no longer exists. It is true at once if
    // nothing has started yet, so call it after the step that makes the workspace busy.
    bool settled() {
        return waitUntil([this] { return ws && !ws->busy(); });
    }

    // An existing file of the same name is replaced. The QFile closes as the function returns,
    // which flushes the bytes before the caller hands the path to the workspace.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // QFile::copy refuses to overwrite, so the name must not be taken yet in the test's folder.
    QString copyFixture(const QString& name = QStringLiteral("staff_register.xlsx")) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(QFile::copy(kFixture, path));
        return path;
    }

    // The ASSERT macros need a function that returns void, and a failure in here leaves this
    // helper but not the test that called it.
    void importFiles(const QStringList& paths) {
        // Dialog requests add up over a test, so the wait below compares with the count before the
        // click. A test that imports twice would otherwise pass the wait on its first dialog.
        const std::size_t before = dialogs->requests().size();
        // The answer is queued before the click, so that it is ready when the workspace asks for
        // files.
        dialogs->answerWithFiles(paths);
        ws->importButton()->click();
        // Waiting for the dialog first matters: the workspace may still be idle right after the
        // click, and settled() alone could then return before the import has begun.
        ASSERT_TRUE(waitUntil([&] { return dialogs->requests().size() > before; }));
        processEventsFor(20ms);
        ASSERT_TRUE(settled());
    }

    // An empty object stands for "nothing was sent", so a comparison with an expected body fails
    // instead of crashing on back(). The parse throws on a body that is not JSON, so use this for
    // endpoints that take JSON.
    Json lastBody(const char* path) const {
        const auto entries = server->log().withPath(QString::fromUtf8(path));
        if (entries.empty()) return Json::object();
        return Json::parse(entries.back().request.body.toStdString());
    }

    // Needs an imported workbook: without one the button just sets a status line and no plan
    // request goes out. The wait is sound because the workspace turns busy during the click
    // itself.
    void plan(const QString& instruction) {
        ws->instructionField()->setPlainText(instruction);
        ws->reviewButton()->click();
        ASSERT_TRUE(settled());
    }

    // Create file and Download, saved at `name` in the test's folder.
    QString createAndSave(const QString& name) {
        // EXPECT is used here because the ASSERT macros cannot be used in a function that returns
        // a value. The status line is printed on failure, as it usually says why the button is
        // off.
        EXPECT_TRUE(ws->createButton()->isEnabled()) << ws->status().toStdString();
        ws->createButton()->click();
        EXPECT_TRUE(settled());
        const QString path = folder.filePath(name);
        // Queued before the Download click, which is what opens the dialog. The path is returned
        // whether or not the save worked, so callers read the file back to find out.
        dialogs->answerWith(path);
        EXPECT_TRUE(ws->downloadButton()->isEnabled()) << ws->status().toStdString();
        ws->downloadButton()->click();
        EXPECT_TRUE(settled());
        return path;
    }

    // Turns null by itself when the workspace is deleted. settled() and the test that closes the
    // workspace while it is busy rely on that.
    QPointer<SpreadsheetWorkspace> ws;
    // Raised by the callbacks that open() passes in: backs for the header's back button, taps for
    // a press in a text field.
    int backs = 0;
    int taps = 0;
};

// --- The first screen ------------------------------------------------------------------------

struct FirstScreenCase {
    // Also becomes the suffix of the test's name, so it must be unique within the suite and made
    // of letters and digits.
    const char* name;
    // The id the workspace is opened with, which need not resemble the tool's name: "narrative"
    // opens the Management Report Generator, and an empty id opens the Data Cleaner.
    QString toolId;
    QString toolName;
    // Whether the hint about a second workbook is expected on screen before any file has been
    // added.
    bool needsSecond;
};
// GoogleTest finds this by the argument's type and prints the case name in failure messages
// instead of the raw bytes of the struct. It has to stay in the same namespace as the struct.
void PrintTo(const FirstScreenCase& c, std::ostream* out) { *out << c.name; }

class SheetsFirstScreen : public SheetsFixture, public ::testing::WithParamInterface<FirstScreenCase> {};

TEST_P(SheetsFirstScreen, ShowsTheMappedToolAndNothingToCreate) {
    const FirstScreenCase& c = GetParam();
    open(c.toolId);
    EXPECT_EQ(ws->tool().name, c.toolName);
    EXPECT_EQ(ws->header()->fields().title, QStringLiteral("Data & Spreadsheets"));
    EXPECT_EQ(ws->header()->fields().subtitle, c.toolName);
    EXPECT_EQ(ws->instructionLabel()->text(), QStringLiteral("What should ") + c.toolName + QStringLiteral(" do?"));
    // The example text is looked up by the id the tool ended up with, not by the id passed to
    // open(), because the empty case has no id of its own.
    EXPECT_EQ(ws->instructionField()->placeholderText(), spreadsheetExample(ws->tool().id));
    EXPECT_EQ(ws->status(), QString::fromUtf8(kSheetsStartStatus));
    EXPECT_EQ(ws->importButton()->text(), QStringLiteral("Add XLSX or CSV files"));
    EXPECT_FALSE(ws->activeField()->isVisible());
    EXPECT_FALSE(ws->columnsGroup()->isVisible());
    EXPECT_FALSE(ws->planGroup()->isVisible());
    EXPECT_EQ(ws->secondFileHint()->isVisible(), c.needsSecond);
    EXPECT_EQ(ws->searchField()->placeholderText(), QStringLiteral("Search 20 tools"));
    EXPECT_EQ(ws->toolList()->parentWidget()->height(), SpreadsheetWorkspace::kToolListHeight);
    EXPECT_FALSE(ws->createButton()->isEnabled());
    EXPECT_FALSE(ws->downloadButton()->isEnabled());
    // Review stays enabled without a workbook, so that pressing it can tell the user what to do
    // first. The checks below make sure the press ends there and sends no plan request.
    EXPECT_TRUE(ws->reviewButton()->isEnabled());
    ws->reviewButton()->click();
    EXPECT_EQ(ws->status(), QString::fromUtf8(kSheetsAddWorkbookFirst));
    EXPECT_TRUE(server->log().withPath(kPlanPath).empty());
    // The catalogue was asked for once, and only once.
    processEventsFor(50ms);
    EXPECT_EQ(server->log().withPath(kToolsPath).size(), 1u);
    ws->header()->backButton()->click();
    EXPECT_EQ(backs, 1);
}

// Covers an id whose tool has quite a different name, no id at all, and a tool that cannot work
// without a second workbook.
INSTANTIATE_TEST_SUITE_P(
    Sheets, SheetsFirstScreen,
    ::testing::Values(FirstScreenCase{"Narrative", QStringLiteral("narrative"), QStringLiteral("Management Report Generator"), false},
                      FirstScreenCase{"Empty", QString(), QStringLiteral("Data Cleaner"), false},
                      FirstScreenCase{"RecordMatcher", QStringLiteral("record_matcher"), QStringLiteral("Record Matcher"), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetsFixture, SearchFiltersByNameOrDescriptionAndKeepsFocus) {
    open();
    ws->searchField()->setFocus();
    // The capitals and the surrounding spaces are deliberate: the filter has to trim the text and
    // ignore case to find the two descriptions.
    QTest::keyClicks(ws->searchField(), QStringLiteral("  NOTHING IS "));
    std::vector<QString> shown;
    for (const SheetTool* t : ws->matchingTools()) shown.push_back(t->id);
    // "Nothing is deleted." and "Nothing is sent." are descriptions.
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("duplicate_finder"), QStringLiteral("personalised_draft_generator")}));
    // Filtering hides rows and does not remove them, so the visible ones are counted and must
    // agree with matchingTools().
    int visible = 0;
    for (SheetToolRow* row : ws->toolRows()) visible += row->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 2);
    // Rebuilding or hiding rows must not take the focus from the search field, or the user could
    // not go on typing.
    EXPECT_TRUE(ws->searchField()->hasFocus());
    ws->searchField()->setText(QStringLiteral("merger"));
    ASSERT_EQ(ws->matchingTools().size(), 1u);
    EXPECT_EQ(ws->matchingTools().front()->id, QStringLiteral("spreadsheet_merger"));
    QTest::mousePress(ws->searchField(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // A scrolling text field receives mouse events on its viewport, so the press is sent there and
    // not to the field itself.
    QTest::mousePress(ws->instructionField()->viewport(), Qt::LeftButton);
    EXPECT_EQ(taps, 2);
}

// --- Journeys --------------------------------------------------------------------------------

TEST_F(SheetsFixture, ImportingTwoFilesThenAThirdKeepsEveryWorkbook) {
    open();
    // Both files hold the same bytes, so the checks below can tell them apart only by name,
    // position and file id.
    const QString a = writeFile(QStringLiteral("a.csv"), kStaffCsv);
    const QString b = writeFile(QStringLiteral("b.csv"), kStaffCsv);
    importFiles({a, b});
    EXPECT_EQ(dialogs->requests().back().groups,
              (std::vector<FileTypeGroup>{{.label = QStringLiteral("Spreadsheets"),
                                           .extensions = {QStringLiteral("xlsx"), QStringLiteral("csv")}}}));
    ASSERT_EQ(ws->uploads().size(), 2u);
    EXPECT_EQ(ws->uploads()[0].name, QStringLiteral("a.csv"));
    // The file imported last becomes the active one, and the second workbook falls to the first of
    // the others. With two files that gives active 1 and second 0.
    EXPECT_EQ(ws->primaryIndex(), 1);
    EXPECT_EQ(ws->secondIndex(), 0);
    EXPECT_EQ(ws->importButton()->text(), QStringLiteral("2 files"));
    // The object names carry the state they were built for. "active-1-2" is active index 1 of 2
    // files, and "second-1-0-2" is active 1, second 0, 2 files.
    EXPECT_EQ(ws->activeField()->objectName(), QStringLiteral("active-1-2"));
    EXPECT_EQ(ws->secondField()->objectName(), QStringLiteral("second-1-0-2"));
    EXPECT_EQ(ws->secondLabel()->text(), QStringLiteral("Second workbook (optional)"));
    // The active workbook is left out of the choices, so b.csv cannot be picked as its own second
    // file.
    EXPECT_EQ(ws->secondField()->options(), QStringList{QStringLiteral("a.csv")});
    // The second file is inspected once both are in.
    ASSERT_EQ(server->log().withPath(kImportPath).size(), 2u);
    EXPECT_EQ(lastBody(kInspectPath)["file_id"], ws->uploads()[1].fileId.toStdString());
    EXPECT_EQ(ws->columns().size(), 4u);
    ASSERT_EQ(ws->columnChips().size(), 4u);
    // Chips follow the column order, so index 3 is column D. The label joins the letter, the
    // header and the detected type.
    EXPECT_EQ(ws->columnChips()[3]->fields().label, QStringLiteral("D Amount · number"));
    // Preview rows carry their row number in the sheet. The header is row 1, so the first data row
    // shows as 2.
    EXPECT_TRUE(ws->previewLabel()->text().startsWith(QStringLiteral("# | Staff ID | Name | Department | Amount\n2 | S-001 |")));
    // A CSV file has a single sheet, so there is nothing to choose from.
    EXPECT_FALSE(ws->worksheetField()->isVisible());

    importFiles({writeFile(QStringLiteral("c.csv"), kStaffCsv)});
    ASSERT_EQ(ws->uploads().size(), 3u);
    // The new file takes the active place, moving it from 1 to 2, while the second workbook stays
    // at 0 because that file is still a different one.
    EXPECT_EQ(ws->primaryIndex(), 2);
    EXPECT_EQ(ws->secondIndex(), 0);
    EXPECT_EQ(ws->activeField()->objectName(), QStringLiteral("active-2-3"));
    EXPECT_EQ(ws->importButton()->text(), QStringLiteral("3 files"));

    // A tool that needs the second workbook says so in the label.
    ws->chooseTool(QStringLiteral("record_matcher"));
    EXPECT_EQ(ws->secondLabel()->text(), QStringLiteral("Second workbook"));
    EXPECT_TRUE(ws->secondFileHint()->isVisible());

    // Choosing the first as active makes another one the second, and inspects it.
    ws->chooseActive(0);
    ASSERT_TRUE(settled());
    // Index 0 was the second workbook until now. Once it is active it cannot be both, so the
    // second place moves on to index 1.
    EXPECT_EQ(ws->secondIndex(), 1);
    EXPECT_EQ(lastBody(kInspectPath)["file_id"], ws->uploads()[0].fileId.toStdString());
    EXPECT_EQ(ws->secondField()->objectName(), QStringLiteral("second-0-1-3"));
}

TEST_F(SheetsFixture, TheWorksheetChoiceReadsTheOtherSheetOfTheFixture) {
    open();
    importFiles({copyFixture()});
    ASSERT_EQ(ws->uploads().size(), 1u);
    EXPECT_EQ(ws->uploads()[0].sheets, (QStringList{QStringLiteral("Staff"), QStringLiteral("Budget")}));
    EXPECT_EQ(ws->uploads()[0].sheet, QStringLiteral("Staff"));
    // The first inspect names no sheet and leaves the choice to the backend. The workspace then
    // takes over "Staff" from the reply, as checked above.
    EXPECT_EQ(lastBody(kInspectPath)["sheet"], "");
    ASSERT_TRUE(ws->worksheetField()->isVisible());
    // Here the two numbers are the workbook's index and how many sheets it has: workbook 0 with 2
    // sheets.
    EXPECT_EQ(ws->worksheetField()->objectName(), QStringLiteral("worksheet-0-2"));
    EXPECT_EQ(ws->columns().size(), 5u);
    // The spaces around the name are still there, since the preview shows the cells as they are in
    // the file. The fifth column holds a boolean and shows as TRUE.
    EXPECT_NE(ws->previewText().indexOf(QStringLiteral("S-001 |   Ann Lee  | Finance | 120 | TRUE")), -1) << ws->previewText().toStdString();
    // With one workbook the plan carries no second file.
    plan(QStringLiteral("Trim the names"));
    // The key is sent with an empty value rather than left out, so the request has the same shape
    // with and without a second file.
    EXPECT_EQ(lastBody(kPlanPath)["second_file_id"], "");
    EXPECT_TRUE(ws->plan().has_value());

    ws->chooseWorksheet(QStringLiteral("Budget"));
    // Checked before settled() on purpose: the plan was made for the Staff sheet and has to go as
    // soon as another sheet is chosen, not when the new inspect comes back.
    EXPECT_FALSE(ws->plan().has_value());
    EXPECT_FALSE(ws->createButton()->isEnabled());
    ASSERT_TRUE(settled());
    EXPECT_EQ(lastBody(kInspectPath)["sheet"], "Budget");
    EXPECT_EQ(ws->uploads()[0].sheet, QStringLiteral("Budget"));
    ASSERT_EQ(ws->columns().size(), 2u);
    EXPECT_EQ(ws->columns()[1]["name"], "Budget");
    EXPECT_EQ(ws->worksheetField()->currentText(), QStringLiteral("Budget"));
}

struct CleanCase {
    const char* name;
    // Picks the source file, and with it the expected sheet name, dialog label and cell types
    // further down.
    bool xlsx;
};
void PrintTo(const CleanCase& c, std::ostream* out) { *out << c.name; }

class SheetsClean : public SheetsFixture, public ::testing::WithParamInterface<CleanCase> {};

TEST_P(SheetsClean, PlanCreateAndDownloadWriteACleanCopyAndLeaveTheOriginal) {
    const CleanCase& c = GetParam();
    open();
    const QString original = c.xlsx ? copyFixture() : writeFile(QStringLiteral("staff.csv"), kStaffCsv);
    // Taken before the import, so the last check of the test covers the whole journey from upload
    // to saved copy.
    const QByteArray before = digest(original);
    importFiles({original});
    plan(QStringLiteral("  Trim the names  "));
    const Json sent = lastBody(kPlanPath);
    // Compares the whole body, so an extra or missing key fails too. The instruction arrives
    // without its outer spaces. The sheet of staff.csv is called "staff" after the file, while the
    // workbook brings its own "Staff".
    EXPECT_EQ(sent, (Json{{"tool_id", "data_cleaner"},
                          {"file_id", ws->uploads()[0].fileId.toStdString()},
                          {"sheet", c.xlsx ? "Staff" : "staff"},
                          {"instruction", "Trim the names"},
                          {"second_file_id", ""},
                          {"options", Json::object()}}));
    EXPECT_TRUE(ws->executable());
    EXPECT_EQ(ws->status(), QString::fromUtf8(kSheetsReviewResult));
    EXPECT_TRUE(ws->planGroup()->isVisible());
    // The label outlives the work it was set for, so it can still be read after the plan has
    // ended.
    EXPECT_EQ(ws->busyLabel(), QString::fromUtf8(kSheetsCheckingLabel));

    const QString saved = createAndSave(c.xlsx ? QStringLiteral("clean.xlsx") : QStringLiteral("clean.csv"));
    Json executed = lastBody(kExecutePath);
    EXPECT_EQ(executed["approve"], true);
    // With the approval taken out, the execute body must equal the plan body. This shows that the
    // copy is made from just what the user reviewed.
    executed.erase("approve");
    EXPECT_EQ(executed, sent);
    EXPECT_EQ(ws->busyLabel(), QString::fromUtf8(kSheetsCreatingLabel));
    // The plan stays: another press asks for another copy.
    EXPECT_TRUE(ws->createButton()->isEnabled());
    const auto& request = dialogs->requests().back();
    // The dialog proposes the backend's file name. The test saves under a name of its own, which
    // is why the status line is compared with the chosen path.
    EXPECT_EQ(request.suggestedName, ws->resultFilename());
    EXPECT_EQ(request.groups.front().label, c.xlsx ? QStringLiteral("Excel") : QStringLiteral("CSV"));
    EXPECT_EQ(ws->status(), QStringLiteral("Saved ") + saved + QStringLiteral(". The uploaded file was not overwritten."));

    const Json read = readSheetFile(saved);
    EXPECT_EQ(read.value("kind", ""), c.xlsx ? "xlsx" : "csv");
    const Json rows = sheetRows(read);
    // Row 0 is the header, so three data rows make four. The check stops the test before the
    // lookups below would go past the end.
    ASSERT_GE(rows.size(), 4u) << read.dump();
    EXPECT_EQ(rows[1][1], "Ann Lee");
    EXPECT_EQ(rows[3][1], "Cy Diaz");
    if (c.xlsx) {
        EXPECT_EQ(read["sheets"][0]["name"], "Staff");
        // Numbers stay numbers.
        EXPECT_EQ(rows[1][3], 120);
        EXPECT_EQ(rows[2][3], 80.5);
    } else {
        // CSV has no cell types, so the amount is read back as text.
        EXPECT_EQ(rows[1][3], "120");
    }
    EXPECT_EQ(digest(original), before);
}

INSTANTIATE_TEST_SUITE_P(Sheets, SheetsClean,
                         ::testing::Values(CleanCase{"Csv", false}, CleanCase{"Xlsx", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetsFixture, TheReportGeneratorIsSavedAsAWordDocument) {
    open(QStringLiteral("narrative"));
    const QString original = copyFixture();
    importFiles({original});
    plan(QStringLiteral("Summarise the register"));
    const QString saved = createAndSave(QStringLiteral("report.docx"));
    // This tool takes in a workbook and gives back a document, so the file type has to follow the
    // result's name and not the uploaded file.
    EXPECT_TRUE(ws->resultFilename().endsWith(QStringLiteral(".docx")));
    EXPECT_EQ(dialogs->requests().back().groups.front().label, QStringLiteral("Word"));
    const Json read = readDocumentFile(saved);
    EXPECT_EQ(read.value("kind", ""), "docx");
    const std::vector<std::string> lines = styledParagraphs(read);
    // Each line is the paragraph's style name followed by its text, so these checks fail if a
    // heading or bullet loses its style even when the words are right.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Heading 1: Findings"), lines.end());
    // The fixture's Amount column has five values: 626 divided by 5 is 125.2.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "List Bullet: Amount: total 626, average 125.2"), lines.end())
        << read.dump();
}

// --- Scripted replies ------------------------------------------------------------------------

TEST_F(SheetsFixture, APlanThatIsNotExecutableSaysWhatIsMissing) {
    open();
    importFiles({writeFile(QStringLiteral("s.csv"), kStaffCsv)});
    server->script(ScriptRule::on("POST", kPlanPath)
                       .forNext(1)
                       .answer(Response::json(Json{{"executable", false}, {"summary", "Name the column to check."}})));
    plan(QStringLiteral("Check it"));
    EXPECT_EQ(ws->status(), QStringLiteral("Name the column to check."));
    EXPECT_FALSE(ws->createButton()->isEnabled());
    EXPECT_TRUE(ws->missingPieceHint()->isVisible());
    EXPECT_EQ(ws->planSummary()->text(), QStringLiteral("Name the column to check."));
    // The backend's own refusal of a plan it cannot run.
    server->script(ScriptRule::on("POST", kPlanPath).forNext(1).answer(Response::json(Json{{"executable", "true"}})));
    plan(QStringLiteral("Check it"));
    // The reply says "true" as a string. Only a JSON boolean counts, so the plan is treated as not
    // executable, and without a summary the general message is shown.
    EXPECT_FALSE(ws->executable());
    EXPECT_EQ(ws->status(), QString::fromUtf8(kSheetsPlanNeedsMore));
}

TEST_F(SheetsFixture, WhatWillHappenShowsFourChangesAndShortWarningsOnly) {
    open();
    const std::string longWarning(200, 'w');
    server->script(ScriptRule::on("POST", kInspectPath)
                       .forNext(1)
                       .answer(Response::json(parseJson(R"({"sheets": ["Only"], "warnings": [")" + longWarning + R"("],
                           "columns": [{"letter": "A", "name": "Note"}, {"letter": "B", "name": "Sum"}],
                           "preview_rows": [{"row": 2, "cells": ["two\nlines", null]}, {"row": 3}]})"))));
    importFiles({writeFile(QStringLiteral("s.csv"), kStaffCsv)});
    EXPECT_EQ(ws->status(), QString::fromUtf8(kSheetsInspected));
    // A null cell shows empty, a line break inside a cell as a space, a row without cells bare.
    EXPECT_EQ(ws->previewText(), QStringLiteral("# | Note | Sum\n2 | two lines | \n3 | "));
    // The scripted reply lists a sheet but does not say which one was read, so the upload's sheet
    // stays empty and is not guessed from the list.
    EXPECT_EQ(ws->uploads()[0].sheet, QString());
    ASSERT_FALSE(ws->warningHints().empty());
    EXPECT_TRUE(ws->warningHints()[0]->isVisible());
    // Warnings from an inspect are shown at full length. The length limit tested below applies to
    // the warnings of a plan.
    EXPECT_EQ(ws->warningHints()[0]->text().size(), 200);

    // One character below the limit: 179 is still shown, while 180 is dropped.
    const std::string almost(179, 'a');
    server->script(ScriptRule::on("POST", kPlanPath)
                       .forNext(1)
                       .answer(Response::json(Json{{"executable", true},
                                                   {"preview_text", "From the preview."},
                                                   {"changes", {"c1", "c2", "c3", "c4", "c5", "c6"}},
                                                   {"warnings", {longWarning, std::string(180, 'x'), almost, "w2", "w3", "w4"}}})));
    plan(QStringLiteral("Do it"));
    // The reply has no summary, so the preview text takes its place.
    EXPECT_EQ(ws->planSummary()->text(), QStringLiteral("From the preview."));
    int changes = 0;
    for (ElidedLabel* label : ws->planChanges()) changes += label->isVisible() ? 1 : 0;
    // Six changes were sent. The first four are shown in the order they came.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(ws->planChanges()[3]->text(), QStringLiteral("c4"));
    std::vector<QString> warnings;
    for (OverlayHint* hint : ws->planWarnings()) {
        if (hint->isVisible()) warnings.push_back(hint->text());
    }
    // The texts of 200 and 180 characters are dropped before the rest are counted. Of the four
    // left, the first three are shown, so "w4" does not appear.
    EXPECT_EQ(warnings, (std::vector<QString>{QString::fromStdString(almost), QStringLiteral("w2"), QStringLiteral("w3")}));
    // The inspect's warning was visible until the plan arrived and now makes room for the plan's
    // own.
    EXPECT_FALSE(ws->warningHints()[0]->isVisible());
    EXPECT_FALSE(ws->missingPieceHint()->isVisible());
}

TEST_F(SheetsFixture, AnOptionChangeDropsThePlanAndAnInstructionEditKeepsIt) {
    open(QStringLiteral("duplicate_finder"));
    // The stand-in's catalogue gives the duplicate finder a "Match" option.
    ASSERT_EQ(ws->tool().options.size(), 1u);
    // Taken from the catalogue's defaults as soon as the tool is open, so a plan can be sent
    // without touching the option.
    EXPECT_EQ(ws->options().value(QStringLiteral("match")), QStringLiteral("exact"));
    ASSERT_EQ(ws->optionFields().size(), 1u);
    EXPECT_EQ(ws->optionFields()[0]->label()->text(), QStringLiteral("Match"));
    importFiles({writeFile(QStringLiteral("s.csv"), kStaffCsv)});
    plan(QStringLiteral("Find duplicates on Staff ID"));
    EXPECT_EQ(lastBody(kPlanPath)["options"], (Json{{"match", "exact"}}));
    ws->instructionField()->setPlainText(QStringLiteral("Find duplicates on Name"));
    // The instruction may still be edited after the review, so the plan must survive the edit and
    // the button stay usable.
    EXPECT_TRUE(ws->plan().has_value());
    EXPECT_TRUE(ws->createButton()->isEnabled());
    ws->createButton()->click();
    ASSERT_TRUE(settled());
    // Execute sends the instruction as it stands now.
    EXPECT_EQ(lastBody(kExecutePath)["instruction"], "Find duplicates on Name");

    ws->optionFields()[0]->field()->setCurrentIndex(1);
    // The signal is sent by hand after the index is set, so the workspace's handler runs whether
    // or not the setter emits it.
    Q_EMIT ws->optionFields()[0]->field()->currentIndexChanged(1);
    EXPECT_EQ(ws->options().value(QStringLiteral("match")), QStringLiteral("possible"));
    // The plan was checked with "exact" and would no longer describe what is run, so it goes and
    // the user has to review again.
    EXPECT_FALSE(ws->plan().has_value());
    EXPECT_FALSE(ws->executable());
    EXPECT_FALSE(ws->createButton()->isEnabled());
    EXPECT_FALSE(ws->planGroup()->isVisible());
}

struct CatalogueCase {
    const char* name;
    // Sent as the answer to the one catalogue request that opening the workspace makes.
    Json reply;
    // The tool expected to be chosen afterwards. "record_matcher" means that the choice made on
    // opening was kept.
    QString toolId;
    // The expected length of the list, where 20 means that the built-in tools were kept.
    std::size_t tools;
};
void PrintTo(const CatalogueCase& c, std::ostream* out) { *out << c.name; }

class SheetsCatalogues : public SheetsFixture, public ::testing::WithParamInterface<CatalogueCase> {};

TEST_P(SheetsCatalogues, ReplaceTheListOnlyWhenEveryEntryCanBeRead) {
    const CatalogueCase& c = GetParam();
    // Scripted before open(), because the request goes out while the workspace opens.
    server->script(ScriptRule::on("GET", kToolsPath).forNext(1).answer(Response::json(c.reply)));
    open(QStringLiteral("record_matcher"));
    EXPECT_EQ(ws->tool().id, c.toolId);
    EXPECT_EQ(ws->tools().size(), c.tools);
    EXPECT_EQ(ws->toolRows().size(), c.tools);
    EXPECT_FALSE(ws->busy());
    // A catalogue that cannot be used leaves no trace on screen, as the built-in list is enough to
    // work with.
    EXPECT_EQ(ws->status(), QString::fromUtf8(kSheetsStartStatus));
}

// Entries without a usable id are skipped: in the first case {"id": ""} and 5 fall away, which
// leaves alpha and beta, so 2 tools. An entry that has an id but options of the wrong type spoils
// the whole reply, and so does a reply with nothing left or with "tools" that is not a list.
INSTANTIATE_TEST_SUITE_P(
    Sheets, SheetsCatalogues,
    ::testing::Values(
        CatalogueCase{"WithoutTheChosenId",
                      parseJson(R"({"tools": [{"id": ""}, 5, {"id": "alpha", "name": "Alpha",
                                    "options": [{"name": "m", "choices": ["x", "y"]}]}, {"id": "beta"}]})"),
                      QStringLiteral("alpha"), 2},
        CatalogueCase{"OneBadEntry",
                      parseJson(R"({"tools": [{"id": "alpha"}, {"id": "beta", "options": "none"}]})"),
                      QStringLiteral("record_matcher"), 20},
        CatalogueCase{"NoUsableTool", parseJson(R"({"tools": [{"name": "No id"}]})"), QStringLiteral("record_matcher"), 20},
        CatalogueCase{"NotAList", parseJson(R"({"tools": {"id": "alpha"}})"), QStringLiteral("record_matcher"), 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetsFixture, ACatalogueWithoutTheChosenIdTakesTheFirstToolsDefaults) {
    server->script(ScriptRule::on("GET", kToolsPath)
                       .forNext(1)
                       .answer(Response::json(parseJson(R"({"tools": [{"id": "alpha", "name": "Alpha",
                           "options": [{"name": "m", "label": "Mode", "choices": ["x", "y"]},
                                       {"name": "n", "choices": ["1"], "default": "9"},
                                       {"name": "k", "choices": ["p"]}]}]})"))));
    open();
    // The workspace starts on the Data Cleaner, which the new list does not have, so its first
    // tool takes over.
    EXPECT_EQ(ws->tool().id, QStringLiteral("alpha"));
    // No default is given for "m", so the first of its choices is taken.
    EXPECT_EQ(ws->options().value(QStringLiteral("m")), QStringLiteral("x"));
    // A default outside its choices is shown and sent as it is.
    EXPECT_EQ(ws->options().value(QStringLiteral("n")), QStringLiteral("9"));
    ASSERT_EQ(ws->optionFields().size(), 3u);
    EXPECT_EQ(ws->optionFields()[1]->field()->currentText(), QStringLiteral("9"));
    // Two per row: the third starts a row of its own.
    EXPECT_EQ(ws->optionFields()[0]->y(), ws->optionFields()[1]->y());
    EXPECT_GT(ws->optionFields()[2]->y(), ws->optionFields()[0]->y());
    EXPECT_LT(ws->optionFields()[0]->x(), ws->optionFields()[1]->x());
}

// Three times have to line up: the import must end within 2.5 seconds, the catalogue then arrives,
// and the plan is held for 5 seconds from when it is asked for, so it is still running at that
// moment. The two asserts with messages tell a slow machine from a real failure.
TEST_F(SheetsFixture, ALateCatalogueWaitsForThePlanAndThenDropsIt) {
    // Late enough that the import is done first, early enough to land while the plan runs.
    server->script(ScriptRule::on("GET", kToolsPath)
                       .forNext(1)
                       .answer(Response::json(parseJson(R"({"tools": [{"id": "alpha", "name": "Alpha"}]})")))
                       .deliver(Delivery().withHeadDelay(2500ms)));
    server->script(ScriptRule::on("POST", kPlanPath).forNext(1).deliver(Delivery().withHeadDelay(5000ms)));
    open({}, false);
    importFiles({writeFile(QStringLiteral("s.csv"), kStaffCsv)});
    ASSERT_FALSE(ended(kToolsPath)) << "the import outlasted the catalogue's delay";
    ws->instructionField()->setPlainText(QStringLiteral("Trim"));
    ws->reviewButton()->click();
    ASSERT_TRUE(ws->busy());
    // The limit is given explicitly, because the scripted delays of 2.5 and 5 seconds have to fit
    // into it.
    ASSERT_TRUE(waitUntil([this] { return ended(kToolsPath); }, 20s));
    processEventsFor(50ms);
    ASSERT_TRUE(ws->busy()) << "the plan ended before the catalogue arrived";
    // The reply is here but not applied: swapping the tool now would leave the running plan
    // belonging to a tool that is no longer chosen.
    EXPECT_EQ(ws->tool().id, QStringLiteral("data_cleaner"));
    EXPECT_EQ(ws->tools().size(), 20u);
    ASSERT_TRUE(waitUntil([this] { return !ws->busy(); }, 20s));
    EXPECT_EQ(ws->tool().id, QStringLiteral("alpha"));
    // The waiting catalogue was applied once the plan ended. The plan was made for the Data
    // Cleaner and cannot be run for alpha, so it is dropped along with the tool.
    EXPECT_FALSE(ws->plan().has_value());
    EXPECT_FALSE(ws->createButton()->isEnabled());
}

struct ExecuteCase {
    const char* name;
    // An empty "id" is a placeholder that the test fills with the id of a real result. A reply
    // without the key stays without one.
    Json reply;
    // The name the save dialog is expected to propose. It is empty in the case where no dialog
    // opens.
    QString suggested;
    // The expected label of the dialog's first file type.
    QString group;
};
void PrintTo(const ExecuteCase& c, std::ostream* out) { *out << c.name; }

class SheetsExecuteReplies : public SheetsFixture, public ::testing::WithParamInterface<ExecuteCase> {};

TEST_P(SheetsExecuteReplies, OfferACleanNameUnderTheRightType) {
    const ExecuteCase& c = GetParam();
    open();
    importFiles({writeFile(QStringLiteral("s.csv"), kStaffCsv)});
    plan(QStringLiteral("Trim"));
    ws->createButton()->click();
    ASSERT_TRUE(settled());
    const std::string realId = ws->resultFileId().value_or(QString()).toStdString();
    Json reply = c.reply;
    if (reply.contains("id")) reply["id"] = realId;
    server->script(ScriptRule::on("POST", kExecutePath).forNext(1).answer(Response::json(reply)));
    ws->createButton()->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(ws->status(), QString::fromUtf8(kSheetsCopySaved));
    if (!reply.contains("id")) {
        // The earlier result's id must be gone. The value is present but empty, which is not the
        // same as having no value at all.
        EXPECT_EQ(ws->resultFileId(), QString());
        EXPECT_FALSE(ws->downloadButton()->isEnabled());
        const std::size_t requests = dialogs->requests().size();
        // Called directly, since the button is disabled. The method has to hold back by itself: no
        // dialog opens and the status line stays as it was.
        ws->download();
        processEventsFor(50ms);
        EXPECT_EQ(dialogs->requests().size(), requests);
        EXPECT_EQ(ws->status(), QString::fromUtf8(kSheetsCopySaved));
        return;
    }
    // Cancelling is enough here, because the proposed name and type are already recorded in the
    // request.
    dialogs->answerCancel();
    ws->downloadButton()->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(ws->status(), QString::fromUtf8(kSheetsDownloadCancelled));
    ASSERT_FALSE(dialogs->requests().empty());
    EXPECT_EQ(dialogs->requests().back().suggestedName, c.suggested);
    EXPECT_EQ(dialogs->requests().back().groups.front().label, c.group);
}

// The name keeps its capitals while the type is recognised regardless of them. "../../x.xlsx"
// loses its folders and becomes "x.xlsx". Nothing usable is left of "...", so a default name is
// offered, and a reply without a name gets a different default. Both defaults fall under Excel.
INSTANTIATE_TEST_SUITE_P(
    Sheets, SheetsExecuteReplies,
    ::testing::Values(ExecuteCase{"CapitalPdf", Json{{"id", ""}, {"filename", "REPORT.PDF"}}, QStringLiteral("REPORT.PDF"), QStringLiteral("PDF")},
                      ExecuteCase{"PathInTheName", Json{{"id", ""}, {"filename", "../../x.xlsx"}}, QStringLiteral("x.xlsx"), QStringLiteral("Excel")},
                      ExecuteCase{"NothingLeftOfTheName", Json{{"id", ""}, {"filename", "..."}},
                                  QString::fromUtf8(kSheetsDefaultResultName), QStringLiteral("Excel")},
                      ExecuteCase{"NoName", Json{{"id", ""}}, QString::fromUtf8(kSheetsDefaultPlanName), QStringLiteral("Excel")},
                      ExecuteCase{"NoId", Json{{"filename", "x.csv"}}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetsFixture, AFailedSecondImportKeepsTheFirstAndItsError) {
    open();
    const QString good = writeFile(QStringLiteral("good.csv"), kStaffCsv);
    const QString refused = writeFile(QStringLiteral("notes.txt"), "not a sheet");
    // The good file comes first, so the test can show that a later refusal does not undo it.
    importFiles({good, refused});
    ASSERT_EQ(ws->uploads().size(), 1u);
    EXPECT_EQ(ws->primaryIndex(), 0);
    // Both files were sent. The text file was turned down by the backend, not held back by the
    // workspace.
    ASSERT_EQ(server->log().withPath(kImportPath).size(), 2u);
    // The active workbook was inspected all the same; the import's error stays on the line.
    EXPECT_EQ(lastBody(kInspectPath)["file_id"], ws->uploads()[0].fileId.toStdString());
    EXPECT_FALSE(ws->columns().empty());
    EXPECT_FALSE(ws->status().isEmpty());
    // The inspect that follows the failed import succeeds, and its own message must not cover the
    // error.
    EXPECT_FALSE(ws->status().startsWith(QStringLiteral("good")));
    EXPECT_TRUE(ws->statusHint()->fields().isError);
    EXPECT_TRUE(ws->importButton()->isEnabled());
}

TEST_F(SheetsFixture, RepliesThatCannotBeReadEndTheBusyStateWithAMessage) {
    open();
    importFiles({writeFile(QStringLiteral("s.csv"), kStaffCsv)});
    // Three ways of being unreadable: not JSON at all, JSON that is not an object, and an object
    // whose "changes" is text instead of a list.
    const std::vector<Response> replies = {Response::bytes(200, "<html>gateway</html>", "text/html"),
                                           Response::json(Json::array({1, 2})),
                                           Response::json(Json{{"changes", "one"}})};
    for (const Response& reply : replies) {
        server->script(ScriptRule::on("POST", kPlanPath).forNext(1).answer(reply));
        plan(QStringLiteral("Trim"));
        EXPECT_EQ(ws->status(), QString::fromUtf8(kUnreadableReplyMessage));
        // A failed plan costs the user nothing: the instruction and the upload are still there,
        // and Review can be pressed again straight away.
        EXPECT_FALSE(ws->plan().has_value());
        EXPECT_TRUE(ws->reviewButton()->isEnabled());
        EXPECT_EQ(ws->instructionField()->toPlainText(), QStringLiteral("Trim"));
        EXPECT_EQ(ws->uploads().size(), 1u);
    }
    // A refusal shows the backend's message unchanged.
    server->script(ScriptRule::on("POST", kPlanPath).forNext(1).answer(Response::error(503, "busy", "Try again soon.")));
    plan(QStringLiteral("Trim"));
    EXPECT_EQ(ws->status(), QStringLiteral("Try again soon."));
}

TEST_F(SheetsFixture, ASaveThatCannotBeWrittenIsReportedNotSaved) {
    open();
    importFiles({writeFile(QStringLiteral("s.csv"), kStaffCsv)});
    plan(QStringLiteral("Trim"));
    // A folder the file cannot go into, whoever runs the test: its parent is a plain file.
    const QString blocker = writeFile(QStringLiteral("blocker"), "x");
    // Create and Download are pressed step by step below, because createAndSave saves straight
    // into the test's folder and this path lies under a plain file.
    const QString path = blocker + QStringLiteral("/clean.csv");
    ws->createButton()->click();
    ASSERT_TRUE(settled());
    dialogs->answerWith(path);
    ws->downloadButton()->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(ws->status(), QStringLiteral("Could not save ") + path + u'.');
    // The result is still with the backend, so the user can try again with another place.
    EXPECT_TRUE(ws->downloadButton()->isEnabled());
}

TEST_F(SheetsFixture, WhileBusyToolTapsAreIgnoredAndTheInstructionStaysEditable) {
    open();
    importFiles({writeFile(QStringLiteral("s.csv"), kStaffCsv)});
    // The delay keeps the workspace busy long enough for the checks below to run before the reply
    // arrives.
    server->script(ScriptRule::on("POST", kPlanPath).forNext(1).deliver(Delivery().withHeadDelay(300ms)));
    ws->instructionField()->setPlainText(QStringLiteral("Trim"));
    ws->reviewButton()->click();
    // Checked straight after the click without a wait: the workspace must be busy before control
    // returns, or a second press could slip in.
    ASSERT_TRUE(ws->busy());
    EXPECT_TRUE(ws->busyBanner()->isVisible());
    EXPECT_EQ(ws->busyBanner()->fields().label, QString::fromUtf8(kSheetsCheckingLabel));
    EXPECT_FALSE(ws->importButton()->isEnabled());
    EXPECT_FALSE(ws->activeField()->isEnabled());
    EXPECT_TRUE(ws->instructionField()->isEnabled());
    EXPECT_FALSE(ws->instructionField()->isReadOnly());
    // Tries both ways in, a click on the row and the method itself, since neither may change the
    // tool under a running plan.
    QTest::mouseClick(ws->toolRows()[1], Qt::LeftButton);
    ws->chooseTool(QStringLiteral("duplicate_finder"));
    EXPECT_EQ(ws->tool().id, QStringLiteral("data_cleaner"));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(ws->plan().has_value());
    // The banner keeps the last plan's label through a later inspect.
    ws->chooseActive(0);
    EXPECT_EQ(ws->busyBanner()->fields().label, QString::fromUtf8(kSheetsCheckingLabel));
    ASSERT_TRUE(settled());
    // The same click works once the workspace is idle, which shows that the first one was ignored
    // because of the busy state and not because it missed the row.
    QTest::mouseClick(ws->toolRows()[1], Qt::LeftButton);
    EXPECT_EQ(ws->tool().id, QStringLiteral("duplicate_finder"));
    EXPECT_TRUE(ws->toolRows()[1]->fields().selected);
}

TEST_F(SheetsFixture, ClosingWhileBusyDropsTheLateReply) {
    open();
    importFiles({writeFile(QStringLiteral("s.csv"), kStaffCsv)});
    server->script(ScriptRule::on("POST", kPlanPath).forNext(1).deliver(Delivery().withHeadDelay(200ms)));
    ws->instructionField()->setPlainText(QStringLiteral("Trim"));
    ws->reviewButton()->click();
    ASSERT_TRUE(ws->busy());
    // Makes sure the request has reached the server. Without it the workspace could be deleted
    // before anything was sent, and there would be no late reply to test.
    ASSERT_TRUE(waitUntil([this] { return !server->log().withPath(kPlanPath).empty(); }));
    frame->setContent(nullptr);
    // Taken out of the frame first, then deleted. Should the workspace already be gone by now, the
    // pointer is null and the delete does nothing.
    delete ws.data();
    // settled() is of no use here because it needs a live workspace, so the wait goes by the
    // server's log.
    ASSERT_TRUE(waitUntil([this] { return ended(kPlanPath); }));
    // Gives the late reply time to reach the client. A callback that still touched the deleted
    // workspace would run in this span.
    processEventsFor(100ms);
    EXPECT_TRUE(ws.isNull());
}

}  // namespace
}  // namespace quillon::test
