// The stand-in's Excel files: the reader on hand-built packages and on the committed fixture
// made by openpyxl, the writer read back by openpyxl, and the sheet tools that run for real on
// an uploaded workbook, over loopback.
#include "tests/support/sheet_reader.h"
#include "tests/tools/backend_routes/routes_fixture.h"
#include "tools/backend/files/xlsx_reader.h"
#include "tools/backend/files/xlsx_writer.h"
#include "tools/backend/files/zip_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillon::backend::test {
namespace {

using quillon::test::readSheetFile;
using quillon::test::sheetRows;

// Covers Excel files from three sides. The reader is tried on packages put together part by part,
// on damaged input and on a workbook made by openpyxl; the writer's output is read back by that
// reader and by openpyxl; and the sheet tools are run through the HTTP routes. Route tests upload
// a file, plan, execute with approval and download the result, and the fixture keeps the last
// plan, execution and file for further checks. Cells travel as text with a kind beside it, and
// most checks turn on whether that kind survives.
const QString kFixture = QStringLiteral(QUILLON_SOURCE_DIR "/tests/fixtures/spreadsheet/staff_register.xlsx");

// Reads the file anew at each call. If it can't be opened the test is marked as failed and the
// bytes are empty, so the checks after it fail as well.
QByteArray fixtureBytes() {
    QFile file(kFixture);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << kFixture.toStdString();
    return file.readAll();
}

// A package with two sheets listed in the workbook in the opposite order of their part names,
// one target relative and one absolute, and every kind of cell.
QByteArray handBuiltWorkbook(const QByteArray& firstSheet) {
    // The caller's sheet goes into sheet2.xml but is listed first in the workbook, as "Cells" with
    // rId2. A reader that went by part names would return "Tail" first.
    ZipWriter zip;
    zip.add("xl/workbook.xml",
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
            "<sheet name=\"Cells\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"Tail\" sheetId=\"1\" r:id=\"rId1\"/>"
            "</sheets></workbook>");
    // The relative target counts from the xl folder of the workbook, the absolute one from the
    // root of the package; both must lead to an added part.
    zip.add("xl/_rels/workbook.xml.rels",
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/sheet2.xml\"/></Relationships>");
    // String 1 is split into two runs that have to be joined to "Ann Lee". The rPh element holds a
    // phonetic hint, and its "x" must not get into the text.
    zip.add("xl/sharedStrings.xml",
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<si><t>Name</t></si><si><r><t>Ann </t></r><r><t>Lee</t></r><rPh><t>x</t></rPh></si></sst>");
    zip.add("xl/worksheets/sheet2.xml", firstSheet);
    zip.add("xl/worksheets/sheet1.xml",
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>only</t></is></c></row></sheetData></worksheet>");
    return zip.finish();
}

const QByteArray kCellsSheet =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>Total</t></is></c></row>"
    "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>1</v></c><c r=\"B3\" t=\"b\"><v>1</v></c><c r=\"C3\"><f>1+1</f><v>2.5</v></c>"
    "<c r=\"D3\" t=\"str\"><f>A3</f><v>Ann Lee</v></c><c r=\"E3\" t=\"b\"><v>0</v></c></row>"
    "<row r=\"5\"/></sheetData></worksheet>";

TEST(XlsxReader, ReadsEveryKindOfCellInWorkbookOrder) {
    const auto sheets = readXlsx(handBuiltWorkbook(kCellsSheet));
    ASSERT_TRUE(sheets.has_value());
    ASSERT_EQ(sheets->size(), 2u);
    EXPECT_EQ((*sheets)[0].name, QStringLiteral("Cells"));
    EXPECT_EQ((*sheets)[1].name, QStringLiteral("Tail"));
    // Positions come from the cell references: the missing B1 becomes an empty string and the
    // missing row 2 an empty row, so later cells keep their place. The empty row 5 at the end is
    // dropped. Booleans read as TRUE and FALSE.
    const std::vector<QStringList> expected = {
        {QStringLiteral("Name"), QString(), QStringLiteral("Total")},
        {},
        {QStringLiteral("Ann Lee"), QStringLiteral("TRUE"), QStringLiteral("2.5"), QStringLiteral("Ann Lee"),
         QStringLiteral("FALSE")},
    };
    EXPECT_EQ((*sheets)[0].rows, expected);
    using K = XlsxKind;
    // Kinds have the same shape as the rows. The filled-in B1 has no stored type and is therefore
    // inferred; D3 is a formula, but its result is a string, so it counts as text.
    const std::vector<std::vector<XlsxKind>> kinds = {
        {K::text, K::inferred, K::text}, {}, {K::text, K::boolean, K::number, K::text, K::boolean}};
    EXPECT_EQ((*sheets)[0].kinds, kinds);
    EXPECT_EQ((*sheets)[1].rows, (std::vector<QStringList>{{QStringLiteral("only")}}));
}

TEST(XlsxReader, RefusesWhatIsNotAReadableWorkbook) {
    EXPECT_FALSE(readXlsx("Staff ID,Name\n").has_value());
    // A proper zip archive, but without a workbook part, so being a zip is not enough.
    ZipWriter noWorkbook;
    noWorkbook.add("word/document.xml", "<document/>");
    EXPECT_FALSE(readXlsx(noWorkbook.finish()).has_value());
    // A reference far past the last column would make the stand-in allocate without bound.
    EXPECT_FALSE(readXlsx(handBuiltWorkbook("<worksheet><sheetData><row r=\"1\"><c r=\"ZZZZZZ1\"><v>1</v></c></row>"
                                            "</sheetData></worksheet>"))
                     .has_value());
    // The same bound for rows: 999999999 lies far beyond the 1,048,576 rows an Excel sheet can
    // have, and filling the gap before it would take as many empty rows.
    EXPECT_FALSE(readXlsx(handBuiltWorkbook("<worksheet><sheetData><row r=\"999999999\"><c r=\"A1\"><v>1</v></c>"
                                            "</row></sheetData></worksheet>"))
                     .has_value());
    // XML that breaks off must refuse the whole file instead of returning the rows read so far.
    EXPECT_FALSE(readXlsx(handBuiltWorkbook("<worksheet><sheetData><row>")).has_value());
}

TEST(XlsxReader, ReadsTheOpenpyxlFixture) {
    const auto sheets = readXlsx(fixtureBytes());
    ASSERT_TRUE(sheets.has_value());
    ASSERT_EQ(sheets->size(), 2u);
    EXPECT_EQ((*sheets)[0].name, QStringLiteral("Staff"));
    EXPECT_EQ((*sheets)[1].name, QStringLiteral("Budget"));
    // One header row and five rows of data, which is why the inspect route below reports a row
    // count of 5.
    ASSERT_EQ((*sheets)[0].rows.size(), 6u);
    EXPECT_EQ((*sheets)[0].rows[0], (QStringList{QStringLiteral("Staff ID"), QStringLiteral("Name"),
                                                 QStringLiteral("Department"), QStringLiteral("Amount"),
                                                 QStringLiteral("Active")}));
    // Values come out as text whatever their type: the number as "80.5" and the boolean as
    // "FALSE".
    EXPECT_EQ((*sheets)[0].rows[2], (QStringList{QStringLiteral("S-002"), QStringLiteral("Bo Chen"),
                                                 QStringLiteral("Research"), QStringLiteral("80.5"),
                                                 QStringLiteral("FALSE")}));
    EXPECT_EQ((*sheets)[1].rows[2], (QStringList{QStringLiteral("Research"), QStringLiteral("2500")}));
}

TEST(XlsxWriter, OpenpyxlReadsNumbersAsNumbersAndKeepsTextAsWritten) {
    // Excel allows none of / : [ ] in a sheet name. Each becomes a dash, which turns the first
    // name into exactly the second one, so the second must get a suffix to stay unique.
    const std::vector<XlsxSheet> sheets = {
        {QStringLiteral("Staff/2026: [final]"),
         {{QStringLiteral("Staff ID"), QStringLiteral("Amount"), QStringLiteral("Phone"), QString(), QStringLiteral("Note")},
          {QStringLiteral("S-001"), QStringLiteral("120"), QStringLiteral("0123"), QString(), QStringLiteral("a < b & \"c\"")},
          {QStringLiteral("S-002"), QStringLiteral("-2.5"), QStringLiteral("1e3"), QString(), QStringLiteral("  spaced ")}}},
        {QStringLiteral("Staff-2026- -final-"), {{QStringLiteral("same name after cleaning")}}},
    };
    const QByteArray bytes = xlsxBytes(sheets);
    // The stand-in reads back what it wrote.
    const auto back = readXlsx(bytes);
    ASSERT_TRUE(back.has_value());
    // The stored text is unchanged, even for "1e3", which openpyxl sees as the number 1000 further
    // down.
    EXPECT_EQ((*back)[0].rows, sheets[0].rows);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("written.xlsx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const Json read = readSheetFile(path);
    ASSERT_EQ(read.value("sheets", Json::array()).size(), 2u) << read.dump();
    EXPECT_EQ(read["sheets"][0]["name"], "Staff-2026- -final-");
    EXPECT_EQ(read["sheets"][1]["name"], "Staff-2026- -final- (2)");
    const Json rows = sheetRows(read);
    // "0123" stays text, since as a number it would lose its leading zero. The empty cell reads as
    // null, not as an empty string.
    EXPECT_EQ(rows[1], Json::parse(R"(["S-001", 120, "0123", null, "a < b & \"c\""])"));
    // "1e3" looks like a number and is stored as one; the spaces around "spaced" must survive.
    EXPECT_EQ(rows[2], Json::parse(R"(["S-002", -2.5, 1000, null, "  spaced "])"));
}

// A cell keeps the kind it was read with while its text still fits it; a cell without one is
// stored by what its text looks like.
TEST(XlsxWriter, KeepsTheKindOfEveryCellThatHasOne) {
    using K = XlsxKind;
    // Eight cells but only seven kinds. "yes" is no boolean and "n/a" no number, so both fall back
    // to text, while the last cell has no kind and "12" is stored by its looks, as a number.
    XlsxSheet sheet{QStringLiteral("Kinds"),
                    {{QStringLiteral("150"), QStringLiteral("TRUE"), QStringLiteral("FALSE"), QStringLiteral("007"),
                      QStringLiteral("#DIV/0!"), QStringLiteral("yes"), QStringLiteral("n/a"), QStringLiteral("12")}},
                    {{K::text, K::boolean, K::boolean, K::number, K::error, K::boolean, K::number}}};
    const QByteArray bytes = xlsxBytes({sheet});
    const auto back = readXlsx(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ((*back)[0].rows, sheet.rows);
    EXPECT_EQ((*back)[0].kinds, (std::vector<std::vector<XlsxKind>>{
                                    {K::text, K::boolean, K::boolean, K::number, K::error, K::text, K::text, K::number}}));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kinds.xlsx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // openpyxl confirms the stored types: "150" is still a string although it looks like a number,
    // and "007" was read as a number and gives 7.
    EXPECT_EQ(sheetRows(readSheetFile(path)),
              Json::parse(R"([["150", true, false, 7, "#DIV/0!", "yes", "n/a", 12]])"));
}

// --- The tools on an uploaded workbook --------------------------------------------------------

class SheetToolRoutesTest : public RoutesTest {
protected:
    // Uploads the bytes as a sheet and returns the id that the later requests name the file by. A
    // reply without an id gives an empty string.
    std::string importBytes(const QByteArray& name, const QByteArray& bytes) {
        const HttpResult reply = upload("sheets", name, bytes);
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        return reply.json().value("id", std::string());
    }

    // Plans, executes and downloads; the rows of the result's first sheet as openpyxl or csv read them.
    Json run(const Json& body, const QString& name) {
        // The plan is asked for with the same body that is executed later, so a test that gets
        // past here has seen the tool accept exactly this input.
        const HttpResult plan = callJson("POST", "/api/v1/sheets/workspace/plan", body);
        EXPECT_EQ(plan.status, 200) << plan.body.toStdString();
        EXPECT_EQ(plan.json().value("executable", false), true) << plan.body.toStdString();
        lastPlan = plan.json();
        // Execution takes the planned body plus the approval; the copy leaves the caller's body as
        // it was.
        Json approved = body;
        approved["approve"] = true;
        const HttpResult done = callJson("POST", "/api/v1/sheets/workspace/execute", approved);
        EXPECT_EQ(done.status, 200) << done.body.toStdString();
        lastExecution = done.json();
        // The id in the execution's reply names the result file, not the upload.
        const HttpResult file = call("GET", "/api/v1/files/" + done.json().value("id", std::string()));
        EXPECT_EQ(file.status, 200);
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.body);
        out.close();
        // The whole file is kept, since the returned rows are those of its first sheet and some
        // tools write to another one.
        lastRead = readSheetFile(path);
        return sheetRows(lastRead);
    }

    QTemporaryDir folder;
    // Each run() overwrites these three, so checks on one run have to come before the next.
    Json lastRead;
    Json lastPlan;
    Json lastExecution;
};

TEST_F(SheetToolRoutesTest, InspectListsEverySheetAndChoosesOne) {
    const std::string id = importBytes("staff.xlsx", fixtureBytes());
    // An empty sheet name picks the first sheet of the workbook.
    const Json first = callJson("POST", "/api/v1/sheets/workspace/inspect", {{"file_id", id}, {"sheet", ""}}).json();
    EXPECT_EQ(first["sheets"], Json::parse(R"(["Staff", "Budget"])"));
    EXPECT_EQ(first["sheet"], "Staff");
    EXPECT_EQ(first["row_count"], 5);
    EXPECT_EQ(first["columns"][3], Json::parse(R"({"letter": "D", "name": "Amount", "type": "number"})"));
    EXPECT_EQ(first["warnings"], Json::array());
    const Json budget =
        callJson("POST", "/api/v1/sheets/workspace/inspect", {{"file_id", id}, {"sheet", "Budget"}}).json();
    EXPECT_EQ(budget["sheet"], "Budget");
    // Preview rows leave out the header, so index 1 is the second row of data; its number is given
    // as text.
    EXPECT_EQ(budget["preview_rows"][1]["cells"], Json::parse(R"(["Research", "2500"])"));
    // An unknown sheet is an error, with no fallback to the first one.
    EXPECT_EQ(callJson("POST", "/api/v1/sheets/workspace/inspect", {{"file_id", id}, {"sheet", "Nope"}}).status, 404);
}

struct ToolCase {
    const char* name;
    const char* tool;
    const char* instruction;
    bool xlsx;
    // The result's rows as the readers give them, as JSON text.
    const char* rows;
    // The sheet of the result they are on.
    std::size_t sheet = 0;
};
void PrintTo(const ToolCase& c, std::ostream* out) { *out << c.name; }

// The fixture already derives from a gtest test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second one.
class SheetToolRuns : public SheetToolRoutesTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(SheetToolRuns, WriteTheToolsResultInTheInputsFormat) {
    const ToolCase& c = GetParam();
    // " Ann " carries spaces and the S-2 row occurs twice, which gives the duplicate finder
    // something to mark and shows that the other tools leave the spaces alone.
    const QByteArray csv = "Staff ID,Name,Department,Amount\nS-1, Ann ,Finance,120\nS-2,Bo,Research,80\n"
                           "S-3,Cy,Finance,45\nS-2,Bo,Research,80\n";
    const std::string id = c.xlsx ? importBytes("staff.xlsx", fixtureBytes()) : importBytes("staff.csv", csv);
    const Json rows = run({{"tool_id", c.tool}, {"file_id", id}, {"sheet", ""}, {"instruction", c.instruction},
                           {"second_file_id", ""}, {"options", Json::object()}},
                          c.xlsx ? QStringLiteral("out.xlsx") : QStringLiteral("out.csv"));
    // run() returns the first sheet's rows; for a result on another sheet they are taken from the
    // file it kept.
    EXPECT_EQ(c.sheet == 0 ? rows : sheetRows(lastRead, c.sheet), Json::parse(c.rows)) << lastRead.dump();
    EXPECT_TRUE(lastExecution.value("filename", std::string()).ends_with(c.xlsx ? ".xlsx" : ".csv"));
}

// CSV results hold strings, xlsx results typed values. "Amount > 100" keeps one row of 120, 80, 45
// and 80, while ">= 80.5" also keeps the rows equal to 80.5. The sums are 120 + 45 = 165 and 80 +
// 80 = 160; the average is 626 / 5 = 125.2 and stands on sheet 1, behind the staff sheet. Of two
// equal rows only the later one is marked as a duplicate.
INSTANTIATE_TEST_SUITE_P(
    Sheets, SheetToolRuns,
    ::testing::Values(
        ToolCase{"ExtractorOnCsv", "data_extractor", "Amount > 100", false,
                 R"([["Staff ID","Name","Department","Amount"],["S-1"," Ann ","Finance","120"]])"},
        ToolCase{"ExtractorOnXlsx", "data_extractor", "Amount >= 80.5", true,
                 R"([["Staff ID","Name","Department","Amount","Active"],["S-001","  Ann Lee ","Finance",120,true],
                     ["S-002","Bo Chen","Research",80.5,false],["S-004","Di Evans","Research",300,true],
                     ["S-002","Bo Chen","Research",80.5,false]])"},
        ToolCase{"CleanerOnXlsx", "data_cleaner", "Trim the names", true,
                 R"([["Staff ID","Name","Department","Amount","Active"],["S-001","Ann Lee","Finance",120,true],
                     ["S-002","Bo Chen","Research",80.5,false],["S-003","Cy Diaz","Finance",45,true],
                     ["S-004","Di Evans","Research",300,true],["S-002","Bo Chen","Research",80.5,false]])"},
        ToolCase{"SummaryOnCsv", "summary_calculator", "Sum of Amount by Department", false,
                 R"([["Department","Sum of Amount"],["Finance","165"],["Research","160"]])"},
        ToolCase{"SummaryOnXlsx", "summary_calculator", "average of amount", true,
                 R"([["Summary","Value"],["Average of Amount",125.2]])", 1},
        ToolCase{"DuplicatesOnCsv", "duplicate_finder", "Find duplicates", false,
                 R"([["Staff ID","Name","Department","Amount","Duplicate"],["S-1"," Ann ","Finance","120","no"],
                     ["S-2","Bo","Research","80","no"],["S-3","Cy","Finance","45","no"],["S-2","Bo","Research","80","yes"]])"},
        ToolCase{"MissingDataOnCsv", "missing_data_checker", "Check all", false,
                 R"([["Staff ID","Name","Department","Amount","Missing"],["S-1"," Ann ","Finance","120",""],
                     ["S-2","Bo","Research","80",""],["S-3","Cy","Finance","45",""],["S-2","Bo","Research","80",""]])"}),
    [](const auto& info) { return std::string(info.param.name); });

// The result replaces the sheet the tool ran on and keeps the others as they were; a summary
// goes into a new sheet after the one it sums.
TEST_F(SheetToolRoutesTest, AnXlsxResultKeepsEverySheetOfTheUpload) {
    const std::string id = importBytes("staff.xlsx", fixtureBytes());
    const Json budget = Json::parse(R"([["Department","Budget"],["Finance",1000],["Research",2500]])");
    // Captures by reference, so each call lists the sheets of the latest run.
    const auto names = [&] {
        std::vector<std::string> out;
        for (const Json& sheet : lastRead.value("sheets", Json::array())) out.push_back(sheet.value("name", ""));
        return out;
    };
    run({{"tool_id", "data_cleaner"}, {"file_id", id}, {"sheet", ""}, {"instruction", "Trim"}},
        QStringLiteral("clean.xlsx"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Staff", "Budget"}));
    EXPECT_EQ(sheetRows(lastRead, 1), budget);

    // The expected rows come from the fixture on disk, not from the cleaned result. The second run
    // uses the same upload, so finding them unchanged also shows that the cleaner did not alter
    // the stored file.
    const Json staff = sheetRows(readSheetFile(kFixture));
    run({{"tool_id", "summary_calculator"}, {"file_id", id}, {"sheet", "Budget"}, {"instruction", "Sum of Budget"}},
        QStringLiteral("sum.xlsx"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Staff", "Budget", "Summary"}));
    EXPECT_EQ(sheetRows(lastRead, 0), staff);
    EXPECT_EQ(sheetRows(lastRead, 1), budget);
    // 1000 + 2500 = 3500, on a new sheet that follows Budget.
    EXPECT_EQ(sheetRows(lastRead, 2), Json::parse(R"([["Summary","Value"],["Sum of Budget",3500]])"));
}

TEST_F(SheetToolRoutesTest, TheMergerAppendsTheSecondWorkbookOnMatchingHeaders) {
    const std::string first = importBytes("a.csv", "Staff ID,Name\nS-1,Ann\n");
    const std::string second = importBytes("b.csv", "Name,Staff ID,Grade\nBo,S-2,B\n");
    // The second file is left empty at first: the merger then gives a plan, but one that can't be
    // executed.
    const Json body = {{"tool_id", "spreadsheet_merger"}, {"file_id", first}, {"sheet", ""},
                       {"instruction", "Append the two registers"}, {"second_file_id", ""},
                       {"options", {{"mode", "append"}}}};
    const Json alone = callJson("POST", "/api/v1/sheets/workspace/plan", body).json();
    EXPECT_EQ(alone["executable"], false);
    Json both = body;
    both["second_file_id"] = second;
    // Columns follow the first file and are matched by header, not position: the second file has
    // Name before Staff ID, yet its values land in the right places. Grade is new and goes last,
    // empty for the row that had none.
    EXPECT_EQ(run(both, QStringLiteral("merged.csv")),
              Json::parse(R"([["Staff ID","Name","Grade"],["S-1","Ann",""],["S-2","Bo","B"]])"));
    // Staff ID and Name occur in both files, hence two.
    EXPECT_NE(lastPlan.dump().find("on 2 matching header(s)"), std::string::npos) << lastPlan.dump();
}

TEST_F(SheetToolRoutesTest, AnInstructionTheToolCannotReadIsNotExecutable) {
    const std::string id = importBytes("staff.xlsx", fixtureBytes());
    // The fixture has no Salary column, so neither tool finds what to work on. The refusal shows
    // in the plan, before anything is run, and its summary has to say what the tool needs.
    for (const char* tool : {"data_extractor", "summary_calculator"}) {
        const Json plan = callJson("POST", "/api/v1/sheets/workspace/plan",
                                   {{"tool_id", tool}, {"file_id", id}, {"instruction", "Salary > 5"}})
                              .json();
        EXPECT_EQ(plan["executable"], false) << tool;
        EXPECT_NE(plan.value("summary", std::string()).find("needs"), std::string::npos) << plan.dump();
    }
}

TEST_F(SheetToolRoutesTest, OtherToolsCopyTheSheetAndSaySo) {
    const std::string id = importBytes("staff.xlsx", fixtureBytes());
    run({{"tool_id", "trend_analyser"}, {"file_id", id}, {"sheet", "Budget"}, {"instruction", "Trend"}},
        QStringLiteral("copy.xlsx"));
    EXPECT_EQ(sheetRows(lastRead, 1), Json::parse(R"([["Department","Budget"],["Finance",1000],["Research",2500]])"))
        << "in its place, after the sheet it did not run on";
    // The warning names the tool by its display name, while the request used the id
    // trend_analyser.
    EXPECT_NE(lastPlan["warnings"].dump().find("does not run Trend Analyser"), std::string::npos) << lastPlan.dump();
    // The execution repeats the plan's warnings, so a client that looks only at the result still
    // learns that the sheet was merely copied.
    EXPECT_EQ(lastExecution["warnings"], lastPlan["warnings"]);
}

}  // namespace
}  // namespace quillon::backend::test
