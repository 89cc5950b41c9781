// The statistics workspace and the data workspace as a user meets them: the
// real views inside the panel frame, the backend client against the stand-in
// over loopback with the statistics replies scripted per tool (the sheets
// import is the stand-in's own), the fake file dialogs over the test's folder.
// The request log shows what each run sent.
#include "app/core/kit/operation_runner.h"
#include "app/core/kit/provider_container.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_export_sheet.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/workspaces/studios/statistics_preview_table.h"
#include "app/features/floating_ui/widgets/workspaces/studios/statistics_split.h"
#include "app/features/floating_ui/widgets/workspaces/studios/statistics_workspace.h"
#include "app/providers.h"
#include "tests/support/document_reader.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/workspace_test_fixture.h"
#include "tools/backend/request_log.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::Delivery;
using backend::ExchangeEnd;
using backend::Response;
using backend::ScriptRule;

// This is the tool a plain open() selects, and the tool that inspects an upload even while another
// one is selected, so upload helpers watch this id in the request log.
const QString kInspector = QStringLiteral("qx_dataset_inspector");
// Three data rows, the second with an empty score. Age therefore has three values (29, 34, 41) and
// score two (9, 12.5) with one absent; the descriptive numbers further down follow from these.
const QByteArray kCsv = "age,sex,score\n34,f,12.5\n29,m,\n41,f,9\n";

// Scripted replies and request log lookups both build their path here, so a rule and the count of
// what it answered cannot drift apart.
QString executePath(const QString& toolId) {
    return QStringLiteral("/api/v1/apps/") + toolId + QStringLiteral("/execute");
}

// The image is encoded in memory: QBuffer writes straight into `bytes`, which is complete once
// save() returns. Callers compare these bytes exactly, so the result also serves as the expected
// value.
QByteArray pngBytes(int width = 8, int height = 6) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Computes the checksum a PNG chunk ends with, bit by bit and without a table: it starts from all
// ones and is complemented at the end. Speed does not matter for the 17 bytes it gets here.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and flip the upper 24 bits of the checksum as well.
        crc ^= static_cast<quint8>(c);
        // `0u - (crc & 1u)` is all ones when the low bit is set and zero when it is not, so the
        // constant is mixed in just for set bits, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid small PNG whose header claims `width` × `height` pixels.
QByteArray pngClaiming(quint32 width, quint32 height) {
    QByteArray bytes = pngBytes();
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height, then 5
    // bytes, then CRC.
    auto put = [&bytes](int at, quint32 v) {
        // PNG stores numbers with the highest byte first, so the shifts run 24, 16, 8, 0. For
        // 30000 (0x7530) the four bytes become 00 00 75 30.
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    };
    put(16, width);
    put(20, height);
    // The checksum sits at 8 + 4 + 4 + 13 = 29 and covers the 17 bytes from offset 12, which are
    // the chunk type and its 13 data bytes. It has to come after both size writes; with a stale
    // checksum a reader could refuse the file as corrupt before it looks at the size.
    put(29, crc32(bytes.mid(12, 17)));
    return bytes;
}

Json inspectorContent() {
    // The three columns carry less and less: age has a role and a dtype, sex a dtype, score just a
    // name. The chips then read "age (continuous)", "sex (object)" and "score", so one reply
    // covers each label form. The null score in the second preview row covers the empty cell.
    return Json{{"columns", Json::array({Json{{"name", "age"}, {"dtype", "int64"}, {"inferred_role", "continuous"}},
                                         Json{{"name", "sex"}, {"dtype", "object"}}, Json{{"name", "score"}}})},
                {"preview", Json::array({Json{{"age", 34}, {"sex", "f"}, {"score", 12.5}},
                                         Json{{"age", 29}, {"sex", "m"}, {"score", nullptr}}})},
                {"warnings", Json::array({"score has 1 missing value"})}};
}

// Shared base of the workspace cases. A case opens the view, scripts replies or leaves them to the
// server, clicks, waits for the view to settle, then compares the view's state with the request
// log.
class StatisticsFixture : public WorkspaceTestFixture {
public:
    StatisticsFixture() : WorkspaceTestFixture(QSize(380, 900)) {}

    void SetUp() override {
        WorkspaceTestFixture::SetUp();
        // An upload, run or export can outlast a twentieth of its limit under load; no case waits for a limit.
        setTimeLimitScale(kUploadTimeScale);
    }

    // Builds the view and hands it to the panel frame. The two callbacks just count, so a case can
    // tell a close that leaves the workspace from one that cancels a run. With an empty `toolId`
    // the inspector is selected.
    StatisticsWorkspace* open(const QString& toolId = {}) {
        auto* view = new StatisticsWorkspace(
            *container, {.onBack = [this] { ++backs; }, .onFieldTap = [this] { ++taps; }, .toolId = toolId});
        frame->setContent(view);
        ws = view;
        return view;
    }

    // Scripts the reply for the next `times` runs of one tool, one by default, so a case that runs
    // twice scripts twice. Call it before the click that sends the request. Without `how` the
    // delivery is left as the rule has it.
    void answer(const QString& toolId, Response reply, std::optional<Delivery> how = std::nullopt, int times = 1) {
        ScriptRule rule = ScriptRule::on("POST", executePath(toolId)).forNext(times).answer(std::move(reply));
        if (how) rule.deliver(*how);
        server->script(rule);
    }

    bool settled() {
        // The null check covers a view that was deleted meanwhile: the wait then ends in a failed
        // assertion and not in a crash.
        return waitUntil([this] { return ws && !ws->busy(); });
    }

    // Counts exchanges that are over for whatever reason, including those the client closed. A
    // cancelled run therefore counts too, which the cancel cases rely on.
    std::size_t ended(const QString& toolId) const {
        std::size_t count = 0;
        for (const auto& entry : server->log().withPath(executePath(toolId))) count += entry.end != ExchangeEnd::open;
        return count;
    }

    Json lastInputs(const QString& toolId) const {
        const auto entries = server->log().withPath(executePath(toolId));
        // A tool that was not asked yet gives an empty object, as does a request without "inputs",
        // so a comparison fails with a readable difference.
        if (entries.empty()) return Json::object();
        return Json::parse(entries.back().request.body.toStdString()).value("inputs", Json::object());
    }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The data reaches the disk at the latest when `file` is destroyed on return, which is
        // before a dialog hands the path out. Writing the same name again replaces the content, as
        // a second upload of scores.csv does.
        file.write(bytes);
        return path;
    }

    // Uploads the CSV fixture; the inspection answers `inspection`.
    void uploadDataset(Response inspection = Response::json(Json{{"text", "## Inspected"},
                                                                 {"content", inspectorContent()}})) {
        // The order matters: the reply is scripted, the count taken and the dialog's answer queued
        // before the click, so nothing the click sets off can run ahead of them.
        answer(kInspector, std::move(inspection));
        const std::size_t before = ended(kInspector);
        dialogs->answerWith(writeFile(QStringLiteral("scores.csv"), kCsv));
        ws->uploadButton()->click();
        // Waiting for a further ended inspection comes first, because settled() by itself would
        // also hold before the upload has got going. A failed ASSERT leaves just this helper; the
        // calling test carries on.
        ASSERT_TRUE(waitUntil([&] { return ended(kInspector) > before; })) << ws->status().toStdString();
        ASSERT_TRUE(settled());
    }

    // Works because the click marks the view busy before it returns, so settled() really waits for
    // the reply. A run refused by a check leaves the view idle and settles at once.
    void runAndSettle() {
        ws->runButton()->click();
        ASSERT_TRUE(settled());
    }

    // A QPointer turns null when the view is deleted, which lets a case delete the view in mid-run
    // and still ask about it.
    QPointer<StatisticsWorkspace> ws;
    // Goes up when the close button leaves the workspace. During a run the same button cancels and
    // this count stays as it is.
    int backs = 0;
    int taps = 0;
};

// ---- Field sets of the ten tools --------------------------------------------------------------------

struct FieldSetCase {
    const char* toolId;
    // The keys of the visible fields from top to bottom; the order is compared too, not just the
    // set.
    QStringList shown;
    const char* textLabel;
    // Checked for tools that do not show the method field as well, so such a tool expects the
    // general "Script method".
    const char* methodLabel;
    bool uploadRow;
};

class StatisticsFieldSets : public StatisticsFixture, public ::testing::WithParamInterface<FieldSetCase> {};

// Runs once per tool and checks the same facts from two sides: the list the view reports, and the
// visibility of the widgets themselves.
TEST_P(StatisticsFieldSets, ShowsTheToolsFieldsInOrder) {
    const FieldSetCase& c = GetParam();
    open(QString::fromLatin1(c.toolId));
    EXPECT_EQ(ws->toolId(), QString::fromLatin1(c.toolId));
    EXPECT_EQ(ws->shownFieldKeys(), c.shown);
    EXPECT_EQ(ws->fieldLabel("text"), QString::fromUtf8(c.textLabel));
    EXPECT_EQ(ws->fieldLabel("method"), QString::fromUtf8(c.methodLabel));
    // isVisibleTo() asks whether the widget would show if `ws` did, so the answer does not depend
    // on the window being on screen.
    EXPECT_EQ(ws->uploadRow()->isVisibleTo(ws), c.uploadRow);
    // Goes over the whole set of inputs and not just the expected ones, so a field that should be
    // hidden but shows fails as well. Visibility is read from the field's parent because that is
    // what gets hidden along with it.
    for (const QString& key : StatisticsWorkspace::inputKeys()) {
        EXPECT_EQ(ws->field(key)->parentWidget()->isVisibleTo(ws), c.shown.contains(key)) << key.toStdString();
    }
    // A tool that works on pasted results gets a text box of at least eight lines; for the others
    // the box holds optional notes and four lines do.
    const int lines = ws->tool().needsResultsText ? 8 : 4;
    EXPECT_EQ(qobject_cast<GrowingTextField*>(ws->field("text"))->minLines(), lines);
}

// The fields most tools have in common, in display order. Regression spells out its own list
// because it has "independents" in place of "independent".
const QStringList kVariables = {"dependent", "independent", "columns"};
const QStringList kDesign = {"research_question", "study_design",    "dependent_type",
                             "independent_types", "group_structure", "assumptions_notes"};

// Takes the first list by value, so appending changes a copy and the shared constants stay as they
// are for the next case.
QStringList plus(QStringList a, const QStringList& b) {
    a.append(b);
    return a;
}

// The upload row is absent for the advisor, the script generator and the interpreter. The outlier
// detector is the one tool here that renames the method field.
INSTANTIATE_TEST_SUITE_P(
    AllTen, StatisticsFieldSets,
    ::testing::Values(
        FieldSetCase{"qx_dataset_inspector", plus(kVariables, {"text"}), "Notes (optional)", "Script method", true},
        FieldSetCase{"qx_descriptive_statistics", plus(kVariables, {"text"}), "Notes (optional)", "Script method",
                     true},
        FieldSetCase{"qx_statistical_test_advisor", plus(plus(kDesign, kVariables), {"text"}), "Notes (optional)",
                     "Script method", false},
        FieldSetCase{"qx_hypothesis_testing", plus(kVariables, {"test", "alpha", "text"}), "Notes (optional)",
                     "Script method", true},
        FieldSetCase{"qx_regression_analysis",
                     {"dependent", "independents", "columns", "text"},
                     "Notes (optional)",
                     "Script method",
                     true},
        FieldSetCase{"qx_anova_assistant", plus(kVariables, {"text"}), "Notes (optional)", "Script method", true},
        FieldSetCase{"qx_scientific_visualiser", plus(kVariables, {"chart", "x", "y", "text"}), "Notes (optional)",
                     "Script method", true},
        FieldSetCase{"qx_outlier_detector", plus(kVariables, {"method", "text"}), "Notes (optional)", "Outlier method",
                     true},
        FieldSetCase{"qx_analysis_script_generator", plus(kVariables, {"method", "text"}), "Notes (optional)",
                     "Script method", false},
        FieldSetCase{"qx_results_interpreter", {"text"}, "Pasted statistical results", "Script method", false}));

TEST_F(StatisticsFixture, UnknownToolOpensTheInspectorAndChoosingAnotherKeepsTypedText) {
    // An id the workspace does not know falls back to the inspector and is not kept as the
    // selected tool.
    open(QStringLiteral("data_cleaner"));
    EXPECT_EQ(ws->toolId(), kInspector);
    // The field starts with a value although the inspector does not show it. The hint, unlike the
    // value, depends on the tool and changes with the choice below.
    EXPECT_EQ(ws->fieldText("method"), "iqr");
    EXPECT_EQ(ws->fieldHint("method"), "welch_ttest | ols | anova");
    ws->setFieldText("dependent", "age");
    ws->chooseTool("qx_outlier_detector");
    // Field texts belong to the workspace and not to a tool, so what was typed for one is still
    // there for the next.
    EXPECT_EQ(ws->fieldText("dependent"), "age");
    EXPECT_EQ(ws->fieldHint("method"), "iqr | zscore");
}

// ---- Run checks -------------------------------------------------------------------------------------

struct RunCheckCase {
    const char* toolId;
    // Typed in before the run. Fields not listed keep their starting text, which is why a case
    // that wants an empty field has to blank it.
    std::vector<std::pair<const char*, const char*>> fields;
    const char* message;
};

class StatisticsRunChecks : public StatisticsFixture, public ::testing::WithParamInterface<RunCheckCase> {};

TEST_P(StatisticsRunChecks, RefusesWithTheFirstFailingCheckAndSendsNothing) {
    const RunCheckCase& c = GetParam();
    open(QString::fromLatin1(c.toolId));
    for (const auto& [key, value] : c.fields) ws->setFieldText(QString::fromLatin1(key), QString::fromUtf8(value));
    ws->runButton()->click();
    // Gives a request that was sent by mistake time to reach the server; without the pause the
    // empty log below would prove little.
    processEventsFor(30ms);
    EXPECT_EQ(ws->error().value_or(QString()), QString::fromUtf8(c.message));
    EXPECT_FALSE(ws->busy());
    EXPECT_TRUE(server->log().withPath(executePath(QString::fromLatin1(c.toolId))).empty());
}

// Text made of blanks counts as empty, as the interpreter and script generator cases show. The
// script generator must blank "method" because that field starts with a value. The advisor's
// message names just what is still lacking: with question, dependent and independents given, the
// study design is left over.
INSTANTIATE_TEST_SUITE_P(
    FiveChecks, StatisticsRunChecks,
    ::testing::Values(RunCheckCase{"qx_descriptive_statistics", {}, kStatsNeedDataset},
                      RunCheckCase{"qx_results_interpreter", {{"text", "   \n "}}, kStatsNeedResultsText},
                      RunCheckCase{"qx_statistical_test_advisor",
                                   {},
                                   "Advisor needs confirmed fields (not invented): research "
                                   "question, dependent variable, "
                                   "independent variable(s), study design."},
                      RunCheckCase{"qx_statistical_test_advisor",
                                   {{"research_question", "Q"}, {"dependent", "y"}, {"independents", "a, b"}},
                                   "Advisor needs confirmed fields (not invented): study design."},
                      RunCheckCase{"qx_analysis_script_generator", {{"method", "  "}}, kStatsNeedMethod}));

TEST_F(StatisticsFixture, HypothesisTestWithoutTestIdIsRefusedAfterTheDataset) {
    open(QStringLiteral("qx_hypothesis_testing"));
    // The dataset check comes first, so without an upload the message would be about the dataset
    // and the test id would not be reached.
    uploadDataset();
    // The test field starts as "welch_ttest", so it has to be blanked for this check to refuse the
    // run.
    ws->setFieldText("test", " ");
    ws->runButton()->click();
    EXPECT_EQ(ws->error().value_or(QString()), QString::fromUtf8(kStatsNeedTestId));
}

// ---- Upload, inspection, inputs ---------------------------------------------------------------------

TEST_F(StatisticsFixture, UploadInspectsAndShowsChipsPreviewAndResult) {
    open();
    EXPECT_EQ(ws->uploadButton()->text(), "Upload CSV/XLSX");
    // One click covers the whole chain: the upload stores the file and yields an id, then the
    // inspector runs on that id without a click on the run button.
    uploadDataset();
    EXPECT_EQ(ws->uploadButton()->text(), "Replace file");
    EXPECT_EQ(ws->fileName().value_or(QString()), "scores.csv");
    EXPECT_FALSE(ws->fileId().value_or(QString()).isEmpty());
    EXPECT_EQ(ws->status(), QString::fromUtf8(kStatsInspected));
    EXPECT_EQ(ws->resultText().value_or(QString()), "## Inspected");
    ASSERT_EQ(ws->columnChips().size(), 3u);
    EXPECT_EQ(ws->columnChips()[0]->fields().label, "age (continuous)");
    EXPECT_EQ(ws->columnChips()[1]->fields().label, "sex (object)");
    EXPECT_EQ(ws->columnChips()[2]->fields().label, "score");
    EXPECT_EQ(ws->previewTable()->columns(), QStringList({"age", "sex", "score"}));
    ASSERT_EQ(ws->previewTable()->cells().size(), 2u);
    // The null score arrives as an empty cell, so the row keeps its three cells and stays aligned
    // with the columns.
    EXPECT_EQ(ws->previewTable()->cells()[1], QStringList({"29", "m", ""}));
    EXPECT_EQ(ws->warnings(), QStringList({"score has 1 missing value"}));
    // The inspection after an upload sends the file id alone. A run the user starts also sends the
    // field texts, even when the inspector is the selected tool.
    EXPECT_EQ(lastInputs(kInspector), Json({{"file_id", ws->fileId()->toStdString()}}));
}

TEST_F(StatisticsFixture, NewDatasetWhoseInspectionFailsDropsTheOldColumns) {
    open();
    uploadDataset();
    ASSERT_FALSE(ws->columns().empty());
    // Copied by value, because the second upload replaces the id inside the view.
    const QString firstId = *ws->fileId();
    // Just the inspection fails here; the upload before it succeeds and brings a new id. The old
    // columns describe another file, so keeping them would offer names the new one may not have.
    uploadDataset(Response::error(500, "inspect_failed", "Could not inspect."));
    EXPECT_NE(ws->fileId().value_or(QString()), firstId);
    EXPECT_TRUE(ws->columns().empty());
    EXPECT_TRUE(ws->previewRows().empty());
    EXPECT_TRUE(ws->columnChips().empty());
    // The file did arrive, so the failed inspection is no error for the user; the status line asks
    // for an inspection instead.
    EXPECT_FALSE(ws->error().has_value());
    EXPECT_EQ(ws->status(), "Uploaded scores.csv. Inspect before analysing.");
}

TEST_F(StatisticsFixture, InspectorRunSendsFileIdThenEveryNonEmptyFieldInTableOrder) {
    open();
    uploadDataset();
    // The blanks around the text are trimmed before it is sent: " age, score " goes out as "age,
    // score".
    ws->setFieldText("columns", " age, score ");
    ws->setFieldText("text", "note");
    // The reply scripted by the upload was good for one request and is used up, so the run needs
    // its own.
    answer(kInspector, Response::json(Json{{"text", "again"}}));
    runAndSettle();
    const Json inputs = lastInputs(kInspector);
    std::vector<std::string> keys;
    // Works as an order check because this Json type keeps keys in the order they came in; with
    // sorted keys "alpha" would be first.
    for (const auto& [key, value] : inputs.items()) keys.push_back(key);
    // "text" stands before "columns" although it was typed later, so the order is the table's and
    // not the user's. Test, method, alpha and chart go along with their starting values even
    // though the inspector does not show them, while fields left empty, such as "dependent", are
    // omitted.
    EXPECT_EQ(keys, (std::vector<std::string>{"file_id", "text", "columns", "test", "method", "alpha", "chart"}));
    EXPECT_EQ(inputs["columns"], "age, score");
    EXPECT_EQ(inputs["test"], "welch_ttest");
    EXPECT_EQ(inputs["alpha"], "0.05");
    EXPECT_EQ(ws->status(), QString::fromUtf8(kStatsDone));
}

// ---- Chip taps --------------------------------------------------------------------------------------

struct ChipCase {
    const char* toolId;
    // Tapped one after the other. The order counts, since each tap goes by what the earlier ones
    // have filled.
    QStringList taps;
    std::vector<std::pair<const char*, const char*>> expected;
};

class StatisticsChipTaps : public StatisticsFixture, public ::testing::WithParamInterface<ChipCase> {};

TEST_P(StatisticsChipTaps, PutsTappedColumnsIntoTheToolsFields) {
    const ChipCase& c = GetParam();
    open(QString::fromLatin1(c.toolId));
    // Calls the handler directly, so these cases need no uploaded dataset and can use column names
    // such as "a" and "b".
    for (const QString& name : c.taps) ws->pickColumn(name);
    for (const auto& [key, value] : c.expected) {
        EXPECT_EQ(ws->fieldText(QString::fromLatin1(key)), QString::fromUtf8(value)) << key;
    }
}

// Regression: the first tap fills the empty "dependent" and later ones are added to
// "independents", even "age", which is the dependent already. Visualiser: "age" goes to x, "sex"
// to y, and with both full "score" replaces x. ANOVA: "a" and "b" fill the two variables, "c" goes
// to "columns" and "d" replaces it.
INSTANTIATE_TEST_SUITE_P(
    Rules, StatisticsChipTaps,
    ::testing::Values(
        ChipCase{"qx_regression_analysis", {"age", "sex", "age"}, {{"dependent", "age"}, {"independents", "sex, age"}}},
        ChipCase{"qx_scientific_visualiser", {"age", "sex", "score"}, {{"x", "score"}, {"y", "sex"}}},
        ChipCase{
            "qx_anova_assistant", {"a", "b", "c", "d"}, {{"dependent", "a"}, {"independent", "b"}, {"columns", "d"}}}));

TEST_F(StatisticsFixture, RegressionTapDropsDuplicatesAlreadyTyped) {
    open(QStringLiteral("qx_regression_analysis"));
    ws->setFieldText("dependent", "y");
    // The tap splits the typed list, drops the empty entry and repeats, and joins it again: "a, ,
    // b,a" with "b" tapped gives "a, b".
    ws->setFieldText("independents", "a, , b,a");
    ws->pickColumn("b");
    EXPECT_EQ(ws->fieldText("independents"), "a, b");
}

TEST_F(StatisticsFixture, ChipTapFillsTheField) {
    open(QStringLiteral("qx_regression_analysis"));
    uploadDataset();
    // The chip reads "sex (object)", but the field must get the bare column name, as this is what
    // goes to the backend.
    ws->columnChips()[1]->click();
    EXPECT_EQ(ws->fieldText("dependent"), "sex");
}

// ---- Split ------------------------------------------------------------------------------------------

TEST(StatisticsSplitGeometry, ConfigHeightAndDragClamps) {
    // 500 × 0.42 is 210 and lies inside the limits. 420 × 0.28 would be 117.6 and is raised to
    // 180. 420 × 0.72 would be 302.4 and is cut to 260, which keeps 160 for the rest. At 1000
    // there is room enough, so 720 stands.
    EXPECT_EQ(StatisticsSplit::configHeight(500, 0.42), 210);
    EXPECT_EQ(StatisticsSplit::configHeight(420, 0.28), 180);
    EXPECT_EQ(StatisticsSplit::configHeight(420, 0.72), 260);
    EXPECT_EQ(StatisticsSplit::configHeight(1000, 0.72), 720);
    // A drag counts relative to the total height: 50 of 500 adds 0.1 to the ratio. Drags beyond
    // the ends stop at 0.28 and 0.72.
    EXPECT_DOUBLE_EQ(StatisticsSplit::draggedRatio(0.42, 500, 50), 0.52);
    EXPECT_DOUBLE_EQ(StatisticsSplit::draggedRatio(0.42, 500, -1000), 0.28);
    EXPECT_DOUBLE_EQ(StatisticsSplit::draggedRatio(0.42, 500, 1000), 0.72);
}

struct SplitCase {
    int height;
    bool split;
    // Read for split cases only; the stacked case has 0 here because there is no separate area to
    // measure.
    int configHeight;
};

class StatisticsSplitLayout : public ::testing::TestWithParam<SplitCase> {};

TEST_P(StatisticsSplitLayout, PlacesTheSectionsByHeight) {
    const SplitCase& c = GetParam();
    // Both sections live on the stack and are declared before the split. Locals are destroyed in
    // reverse order, so the split goes first and would delete them as its children, which is why
    // they are detached at the end.
    QWidget config;
    QWidget results;
    StatisticsSplit split(&config, &results);
    split.resize(360, c.height);
    split.show();
    // Lets the resize and show events run, since the heights and visibility below are read after
    // layout.
    processEventsFor(10ms);
    EXPECT_EQ(split.isSplit(), c.split);
    EXPECT_EQ(split.handle()->isVisible(), c.split);
    // The split areas and the single column exclude each other: whichever is in use holds both
    // sections.
    EXPECT_EQ(split.columnArea()->isVisible(), !c.split);
    if (c.split) {
        EXPECT_EQ(split.configArea()->height(), c.configHeight);
        EXPECT_EQ(split.handle()->height(), StatisticsSplit::kHandleHeight);
        EXPECT_EQ(split.handle()->cursor().shape(), Qt::SizeVerCursor);
        EXPECT_TRUE(split.configArea()->isAncestorOf(&config));
        EXPECT_TRUE(split.resultsArea()->isAncestorOf(&results));
        // Far more than the widget's height in each direction, so the ratio must stop at its
        // limits. The second drag starts from the lower limit and still reaches the upper one.
        split.drag(-10000);
        EXPECT_DOUBLE_EQ(split.ratio(), StatisticsSplit::kMinRatio);
        split.drag(10000);
        EXPECT_DOUBLE_EQ(split.ratio(), StatisticsSplit::kMaxRatio);
    } else {
        EXPECT_TRUE(split.columnArea()->isAncestorOf(&config));
        EXPECT_TRUE(split.columnArea()->isAncestorOf(&results));
    }
    // The sections must not be freed by the split's areas.
    config.setParent(nullptr);
    results.setParent(nullptr);
}

// 420 is the smallest height that splits, and 419 stacks. At 420 the starting ratio of 0.42 gives
// 176.4, which the lower limit raises to 180.
INSTANTIATE_TEST_SUITE_P(Heights, StatisticsSplitLayout,
                         ::testing::Values(SplitCase{500, true, 210}, SplitCase{420, true, 180},
                                           SplitCase{419, false, 0}));

// ---- Replies and faults -----------------------------------------------------------------------------

TEST_F(StatisticsFixture, CancelledRunsLateReplyIsNeverApplied) {
    open(QStringLiteral("qx_analysis_script_generator"));
    const QString id = QStringLiteral("qx_analysis_script_generator");
    // Long enough for the cancel and the whole second run to fit in before this reply would be
    // due.
    answer(id, Response::json(Json{{"text", "slow"}}), Delivery().withHeadDelay(600ms));
    ws->runButton()->click();
    ASSERT_TRUE(ws->busy());
    // The slow rule must be used up by the first request before the cancel; otherwise the second
    // run could be the one that gets it.
    ASSERT_TRUE(waitUntil([&] { return server->log().withPath(executePath(id)).size() == 1; }));
    ws->closeButton()->click();
    EXPECT_FALSE(ws->busy());
    EXPECT_EQ(ws->status(), QString::fromUtf8(kStatsCancelled));
    answer(id, Response::json(Json{{"text", "fast"}}));
    runAndSettle();
    EXPECT_EQ(ws->resultText().value_or(QString()), "fast");
    // Both exchanges have to be over before the final checks, and the short pause after that lets
    // anything still queued reach the view. Without this wait "fast" would be seen simply because
    // nothing else had arrived yet.
    ASSERT_TRUE(waitUntil([&] { return ended(id) >= 2; }));
    processEventsFor(50ms);
    EXPECT_EQ(ws->resultText().value_or(QString()), "fast");
    EXPECT_EQ(ws->status(), QString::fromUtf8(kStatsDone));
    EXPECT_FALSE(ws->busy());
    // The close button was pressed during a run, so it cancelled and did not leave the workspace.
    EXPECT_EQ(backs, 0);
}

TEST_F(StatisticsFixture, ClosingDuringARunDropsTheReply) {
    open(QStringLiteral("qx_analysis_script_generator"));
    const QString id = QStringLiteral("qx_analysis_script_generator");
    answer(id, Response::json(Json{{"text", "late"}}), Delivery().withHeadDelay(200ms));
    ws->runButton()->click();
    // The request must be on its way before the view is deleted; otherwise the case would test a
    // run that was not sent.
    ASSERT_TRUE(waitUntil([&] { return server->log().withPath(executePath(id)).size() == 1; }));
    delete ws.data();
    ASSERT_TRUE(waitUntil([&] { return ended(id) >= 1; }));
    // A callback that still held on to the deleted view would run during this pause.
    processEventsFor(50ms);
    EXPECT_TRUE(ws.isNull());
    // Nobody waits for the reply any more: the request was given up.
    EXPECT_EQ(server->log().withPath(executePath(id)).front().end, ExchangeEnd::clientClosed);
}

struct ReplyCase {
    const char* name;
    Response reply;
    // No value means the view must show no error at all, which is not the same as an empty
    // message.
    std::optional<QString> error;
    QString status;
};

class StatisticsReplies : public StatisticsFixture, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(StatisticsReplies, ShowsWhatTheReplySays) {
    const ReplyCase& c = GetParam();
    const QString id = QStringLiteral("qx_analysis_script_generator");
    open(id);
    // Passing the reply by value copies it out of the case, which is const and shared by the
    // suite.
    answer(id, c.reply);
    runAndSettle();
    EXPECT_EQ(ws->error(), c.error);
    EXPECT_EQ(ws->status(), c.status);
}

// An unconfigured provider is told in the workspace's own words, while a refusal shows the
// backend's message unchanged. A 200 whose body is not JSON still counts as an error. A request
// for more information is a successful run, told in the status line.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StatisticsReplies,
    ::testing::Values(ReplyCase{"llm", Response::error(503, "llm_not_configured", "No provider."),
                                QString::fromUtf8(kStatsLlmUnavailable), QString()},
                      ReplyCase{"refusal", Response::error(422, "app_input_invalid", "Unknown method."),
                                QStringLiteral("Unknown method."), QString()},
                      ReplyCase{"notJson", Response::bytes(200, "<html>oops</html>", "text/html"),
                                QString::fromUtf8(kUnreadableReplyMessage), QString()},
                      ReplyCase{"needInfo",
                                Response::json(Json{{"text", "?"}, {"content", Json{{"status", "need_information"}}}}),
                                std::nullopt, QString::fromUtf8(kStatsNeedInformation)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatisticsFixture, AssumptionWarningsStandInForWarningsAndAReplyWithoutEitherClearsThem) {
    const QString id = QStringLiteral("qx_analysis_script_generator");
    open(id);
    answer(id, Response::json(
                   Json{{"text", "a"}, {"content", Json{{"assumption_warnings", Json::array({"normality", 3})}}}}));
    runAndSettle();
    // The reply's list mixes a string and a number; the number is shown as text and not dropped.
    EXPECT_EQ(ws->warnings(), QStringList({"normality", "3"}));
    EXPECT_TRUE(ws->warningsText()->isVisibleTo(ws));
    answer(id, Response::json(Json{{"text", "b"}, {"content", Json::object()}}));
    runAndSettle();
    // The warnings belong to the latest result, so a reply without such a list must empty them and
    // not leave the old ones standing.
    EXPECT_TRUE(ws->warnings().isEmpty());
}

TEST(StatisticsChartDecoding, KeepsOnlyStrictBase64OfAReadablePngWithinTheLimit) {
    const QByteArray png = pngBytes();
    // The decoded bytes come back unchanged, not re-encoded, so what is saved later is what the
    // backend sent.
    EXPECT_EQ(StatisticsWorkspace::decodeChartPng(QString::fromLatin1(png.toBase64())), png);
    EXPECT_FALSE(StatisticsWorkspace::decodeChartPng(QStringLiteral("not base64 at all!")));
    // Valid data with stray characters behind it. Qt's lenient decoding would skip them, so this
    // case pins down that the strict form is used.
    EXPECT_FALSE(StatisticsWorkspace::decodeChartPng(QString::fromLatin1(png.toBase64()) + QStringLiteral("$$")));
    // Correct base64 of something that is no PNG, so the content has to be checked as well as the
    // encoding.
    EXPECT_FALSE(StatisticsWorkspace::decodeChartPng(QString::fromLatin1(QByteArray("GIF89a-not-a-png").toBase64())));
    // The file is tiny but claims 900 million pixels, about 3.6 GB at four bytes each. Its header
    // checksum is right, so the claimed size is what must be refused, not a damaged header.
    EXPECT_FALSE(StatisticsWorkspace::decodeChartPng(QString::fromLatin1(pngClaiming(30000, 30000).toBase64())));
}

TEST_F(StatisticsFixture, VisualiserChartIsShownAndSavedAfterTheToolThatMadeIt) {
    const QString id = QStringLiteral("qx_scientific_visualiser");
    open(id);
    uploadDataset();
    const QByteArray png = pngBytes(40, 30);
    answer(id, Response::json(Json{{"text", "Histogram of age"},
                                   {"content", Json{{"image_png_base64", png.toBase64().toStdString()}}}}));
    ws->setFieldText("x", "age");
    runAndSettle();
    ASSERT_EQ(ws->chartPng(), png);
    EXPECT_TRUE(ws->chartImage()->isVisibleTo(ws));
    EXPECT_TRUE(ws->pngButton()->isVisibleTo(ws));
    EXPECT_EQ(lastInputs(id)["x"], "age");

    // The chart stays while another tool is selected. The suggested file name below must still
    // carry the visualiser's id, since that run made the chart.
    ws->chooseTool("qx_descriptive_statistics");
    const QString target = folder.filePath("chart.png");
    dialogs->answerWith(target);
    ws->pngButton()->click();
    ASSERT_TRUE(waitUntil([&] { return ws->status() == QString::fromUtf8(kStatsChartSaved); }));
    EXPECT_EQ(dialogs->requests().back().suggestedName, "qx_scientific_visualiser_chart.png");
    QImageReader reader(target);
    EXPECT_EQ(reader.format(), "png");
    // Compares decoded pixels, so the check holds for the picture whatever the bytes on disk look
    // like.
    EXPECT_EQ(reader.read(), QImage::fromData(png, "PNG"));
}

TEST_F(StatisticsFixture, ChartSaveThatFailsSaysSo) {
    const QString id = QStringLiteral("qx_analysis_script_generator");
    open(id);
    answer(id, Response::json(
                   Json{{"text", "x"}, {"content", Json{{"image_png_base64", pngBytes().toBase64().toStdString()}}}}));
    runAndSettle();
    // A folder that cannot be written to (permissions do not hold for every test
    // user).
    const QString target = folder.filePath("missing/chart.png");
    // The "missing" folder is not created, so opening the target fails on any system and for any
    // user.
    dialogs->answerWith(target);
    // This button saves the chart too, from the figure itself, for any tool whose reply carries
    // one.
    ws->figureDownloadButton()->click();
    // The run left a status that starts with "Done", so the change away from it marks the end of
    // the attempt, whatever the new text is.
    ASSERT_TRUE(waitUntil([&] { return !ws->status().startsWith(QStringLiteral("Done")); }));
    EXPECT_EQ(ws->status(), QStringLiteral("Could not save ") + target + u'.');
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(StatisticsFixture, CopyAndDownloadNeedText) {
    const QString id = QStringLiteral("qx_analysis_script_generator");
    open(id);
    EXPECT_FALSE(ws->copyButton()->isEnabled());
    // An empty text counts as no result: the buttons stay off and the placeholder stays, although
    // the run itself succeeded.
    answer(id, Response::json(Json{{"text", ""}}));
    runAndSettle();
    EXPECT_FALSE(ws->copyButton()->isEnabled());
    EXPECT_FALSE(ws->downloadButton()->isEnabled());
    EXPECT_TRUE(ws->resultsPlaceholder()->isVisibleTo(ws));
    answer(id, Response::json(Json{{"text", "Script"}}));
    runAndSettle();
    EXPECT_TRUE(ws->copyButton()->isEnabled());
    EXPECT_TRUE(ws->downloadButton()->isEnabled());
    EXPECT_FALSE(ws->pngButton()->isVisibleTo(ws));
    ws->copyButton()->click();
    EXPECT_EQ(ws->status(), QString::fromUtf8(kStatsCopied));
}

TEST_F(StatisticsFixture, CloseCallsBackAndFieldsReportTaps) {
    open();
    // A real mouse click, because setting the text from code would not show that taps are
    // reported.
    QTest::mouseClick(ws->field("dependent"), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    ws->closeButton()->click();
    // With nothing running, the close button leaves the workspace.
    EXPECT_EQ(backs, 1);
}

// ---- Journeys with the stand-in's own statistics ----------------------------------------------------

const QString kStaffRegister = QStringLiteral(QUILLON_SOURCE_DIR "/tests/fixtures/spreadsheet/staff_register.xlsx");

// Everything the view shows as text under `root`: labels and text boxes.
QString shownText(const QWidget* root) {
    QStringList parts;
    // Labels come first and text boxes after them, so the order is not that on screen. Use the
    // result to look for single pieces of text, not for sequences.
    for (const QLabel* label : root->findChildren<QLabel*>()) parts.push_back(label->text());
    for (const QTextEdit* box : root->findChildren<QTextEdit*>()) parts.push_back(box->toPlainText());
    return parts.join(u'\n');
}

// These cases script no statistics reply: the server computes from the uploaded file, so the
// numbers travel the whole way from file to view.
class StatisticsJourney : public StatisticsFixture {
public:
    // Uploads `path` as the user picks it; the stand-in inspects it itself.
    void uploadPicked(const QString& path) {
        const std::size_t before = ended(kInspector);
        dialogs->answerWith(path);
        ws->uploadButton()->click();
        ASSERT_TRUE(waitUntil([&] { return ended(kInspector) > before; })) << ws->status().toStdString();
        ASSERT_TRUE(settled());
        // The server's own inspection has to succeed here; otherwise the later checks would fail
        // for a reason far from its cause.
        ASSERT_FALSE(ws->error().has_value()) << ws->error()->toStdString();
    }

    QString copyStaffRegister() {
        const QString path = folder.filePath(QStringLiteral("staff_register.xlsx"));
        // The tests work on a copy and leave the shared fixture alone. QFile::copy does not
        // overwrite, so a second call in the same test would fail this check.
        EXPECT_TRUE(QFile::copy(kStaffRegister, path));
        return path;
    }
};

struct DescriptivesCase {
    const char* name;
    bool xlsx;
    // Typed into the columns field as a user would, with commas between names.
    const char* columns;
    QStringList chips;
    QStringList rows;  // as the result's table has them, computed by hand from the fixture
};

// GoogleTest finds this by the type's namespace and prints the name; without it a failure would
// show the struct as raw bytes.
void PrintTo(const DescriptivesCase& c, std::ostream* out) { *out << c.name; }

class StatisticsDescriptives : public StatisticsJourney, public ::testing::WithParamInterface<DescriptivesCase> {};

TEST_P(StatisticsDescriptives, UploadInspectAndShowTheFixturesNumbers) {
    const DescriptivesCase& c = GetParam();
    open(QStringLiteral("qx_descriptive_statistics"));
    uploadPicked(c.xlsx ? copyStaffRegister() : writeFile(QStringLiteral("scores.csv"), kCsv));
    QStringList chips;
    for (const Chip* chip : ws->columnChips()) chips.push_back(chip->fields().label);
    EXPECT_EQ(chips, c.chips);
    EXPECT_FALSE(ws->previewTable()->cells().empty());
    // The chips and the preview come from the same inspection, so they must agree on the number of
    // columns.
    EXPECT_EQ(ws->previewTable()->columns().size(), c.chips.size());
    // The inspection's text is the inspector's; another tool is selected.
    EXPECT_FALSE(ws->resultText().has_value());

    ws->setFieldText("columns", QString::fromUtf8(c.columns));
    runAndSettle();
    ASSERT_FALSE(ws->error().has_value()) << ws->error()->toStdString();
    EXPECT_EQ(ws->status(), QString::fromUtf8(kStatsDone));
    const QString result = ws->resultText().value_or(QString());
    for (const QString& row : c.rows)
        EXPECT_TRUE(result.contains(row)) << row.toStdString() << "\n" << result.toStdString();
    // The checks above read the result's raw text; from here on the rendered view is checked,
    // where the table's pipes are gone.
    ASSERT_TRUE(ws->resultView()->isVisibleTo(ws));
    const QString shown = shownText(ws->resultView());
    for (const QString& row : c.rows) {
        // Cuts a row such as "| age | 3 | 0 |" into its cells and looks for each one. Skipping
        // empty parts drops the pieces before the first and after the last pipe, which would match
        // anything.
        for (const QString& cell : row.split(u'|', Qt::SkipEmptyParts)) {
            EXPECT_TRUE(shown.contains(cell.trimmed())) << cell.toStdString();
        }
    }
}

// The cells are count, absent values, mean, sample deviation, minimum, quartiles and maximum. Age:
// 104 / 3 = 34.6667, and the lower quartile 31.5 lies halfway between 29 and 34. Score: the
// quartile is 9 + 0.25 × 3.5 = 9.875, from the two values present. Amount: 626 / 5 = 125.2.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, StatisticsDescriptives,
    ::testing::Values(DescriptivesCase{"Csv",
                                       false,
                                       "age, score",
                                       {"age (continuous)", "sex (binary)", "score (binary)"},
                                       {"| age | 3 | 0 | 34.6667 | 6.0277 | 29.0000 | 31.5000 | 34.0000 | "
                                        "37.5000 | 41.0000 |",
                                        "| score | 2 | 1 | 10.7500 | 2.4749 | 9.0000 | 9.8750 | 10.7500 | "
                                        "11.6250 | 12.5000 |"}},
                      DescriptivesCase{"Xlsx",
                                       true,
                                       "Amount",
                                       {"Staff ID (categorical)", "Name (categorical)", "Department (binary)",
                                        "Amount (continuous)", "Active (binary)"},
                                       {"| Amount | 5 | 0 | 125.2000 | 101.2550 | 45.0000 | "
                                        "80.5000 | 80.5000 | 120.0000 | 300.0000 |"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatisticsJourney, VisualiserPngIsShownSavedAndEqualToTheReply) {
    const QString id = QStringLiteral("qx_scientific_visualiser");
    open(id);
    uploadPicked(writeFile(QStringLiteral("scores.csv"), kCsv));
    // In the visualiser the first tapped column becomes x, which is all this chart is given.
    ws->pickColumn("age");
    runAndSettle();
    ASSERT_FALSE(ws->error().has_value()) << ws->error()->toStdString();
    ASSERT_TRUE(ws->chartPng().has_value());
    EXPECT_TRUE(ws->chartImage()->isVisibleTo(ws));
    EXPECT_FALSE(ws->chartImage()->pixmap().isNull());

    // The same run asked again: the stand-in draws the same chart for the same
    // inputs.
    const Json inputs = lastInputs(id);
    ToolInputs again;
    // The field values travel as strings; get() would throw on anything else and so end the test.
    for (const auto& [key, value] : inputs.items()) again[key] = value.get<std::string>();
    // Asks the backend directly through the client, past the view, to get a reply the view had no
    // part in.
    const AppExecutionResult reply =
        test::waitFor(container->get(apiClientProvider)->executeApp(id.toStdString(), again));
    const QByteArray replyPng =
        QByteArray::fromBase64(QByteArray::fromStdString(reply.content()->at("image_png_base64").get<std::string>()));
    // Byte for byte, so the view must neither re-encode nor scale the picture it keeps.
    EXPECT_EQ(*ws->chartPng(), replyPng);

    const QString target = folder.filePath("histogram.png");
    dialogs->answerWith(target);
    ws->figureDownloadButton()->click();
    ASSERT_TRUE(waitUntil([&] { return ws->status() == QString::fromUtf8(kStatsChartSaved); }));
    EXPECT_EQ(dialogs->requests().back().suggestedName, "qx_scientific_visualiser_chart.png");
    EXPECT_EQ(dialogs->requests().back().groups.front().label, "PNG");
    QImageReader reader(target);
    EXPECT_EQ(reader.format(), "png");
    const QImage saved = reader.read();
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved, QImage::fromData(replyPng, "PNG"));
}

TEST_F(StatisticsJourney, VisualiserUnknownColumnShowsTheBackendsMessage) {
    open(QStringLiteral("qx_scientific_visualiser"));
    uploadPicked(writeFile(QStringLiteral("scores.csv"), kCsv));
    // The CSV has no such column. The workspace does not check names itself, so the run is sent
    // and the backend refuses it.
    ws->setFieldText("x", "height");
    runAndSettle();
    ASSERT_TRUE(ws->error().has_value());
    EXPECT_FALSE(ws->error()->isEmpty());
    EXPECT_FALSE(ws->chartPng().has_value());
    // The dataset and its columns stay for the next try.
    EXPECT_TRUE(ws->fileId().has_value());
    EXPECT_EQ(ws->columnChips().size(), 3u);
}

TEST_F(StatisticsJourney, ResultIsExportedAsWordTitledAfterTheToolThatMadeIt) {
    open(QStringLiteral("qx_descriptive_statistics"));
    uploadPicked(writeFile(QStringLiteral("scores.csv"), kCsv));
    ws->setFieldText("columns", "age");
    runAndSettle();
    ASSERT_TRUE(ws->resultText().has_value());
    // Changed on purpose after the run: title and file name must follow the tool that made the
    // result, not the one selected at export time.
    ws->chooseTool("qx_regression_analysis");

    const QString target = folder.filePath("results.docx");
    // Queued before the export sheet opens, since choosing the format is what brings up the save
    // dialog.
    dialogs->answerWith(target);
    ws->downloadButton()->click();
    PanelDialogHost* host = PanelDialogHost::forPanel(ws);
    ASSERT_NE(host, nullptr);
    // The sheet is waited for rather than expected at once, and the cast makes sure that it is
    // this sheet on top and not some other dialog.
    ASSERT_TRUE(waitUntil([host] { return qobject_cast<FormattedExportSheet*>(host->topContent()) != nullptr; }));
    OverlayNavTile* word = qobject_cast<FormattedExportSheet*>(host->topContent())->wordEntry();
    // The tile's card takes the click, so the event goes to its centre and not to the tile around
    // it.
    QTest::mouseClick(word->card(), Qt::LeftButton, {}, word->card()->rect().center());
    ASSERT_TRUE(waitUntil([&] { return ws->status() == QStringLiteral("Saved formatted DOCX."); }))
        << ws->status().toStdString();
    EXPECT_EQ(dialogs->requests().back().suggestedName, "qx_descriptive_statistics_results.docx");
    const Json read = readDocumentFile(target);
    const std::vector<std::string> paragraphs = styledParagraphs(read);
    ASSERT_FALSE(paragraphs.empty());
    // Each entry joins the style name and the text, so this shows that the heading has the Title
    // style and not just that the words occur.
    EXPECT_NE(std::find(paragraphs.begin(), paragraphs.end(), "Title: Descriptive Statistics"), paragraphs.end())
        << read.dump();
    EXPECT_NE(read.dump().find("34.6667"), std::string::npos) << "the mean of age is in the document";
}

TEST_F(StatisticsJourney, InterpreterWithoutAiProviderSaysSoAndComputeToolsStillRun) {
    // Set on the server, so the refusal comes back as a reply, just as it would from a backend
    // without a provider.
    server->settings().llmNotConfigured = true;
    open(QStringLiteral("qx_results_interpreter"));
    ws->setFieldText("text", "t(28) = 2.1, p = 0.04");
    runAndSettle();
    EXPECT_EQ(ws->error(), QString::fromUtf8(kStatsLlmUnavailable));
    // The pasted results survive the refusal, so the user can try again without entering them
    // anew.
    EXPECT_EQ(ws->fieldText("text"), "t(28) = 2.1, p = 0.04");

    // The server still has no provider at this point; the inspection computes its numbers and does
    // not need one.
    ws->chooseTool(kInspector);
    uploadPicked(writeFile(QStringLiteral("scores.csv"), kCsv));
    EXPECT_EQ(ws->status(), QString::fromUtf8(kStatsInspected));
    EXPECT_TRUE(ws->resultText().value_or(QString()).contains("Dataset inspection"));
}

TEST_F(StatisticsJourney, CancelAbortsTheRequestAndAFasterRunWins) {
    const QString id = QStringLiteral("qx_outlier_detector");
    open(id);
    uploadPicked(writeFile(QStringLiteral("scores.csv"), kCsv));
    ws->setFieldText("columns", "age");
    // Only the first run is slow, slower than this test waits; the stand-in
    // computes both. With the product's time limits, the client's own limit
    // cannot end the slow exchange either.
    setTimeLimitScale(1.0);
    // The rule changes just the delivery and gives no answer, so the server still computes the
    // reply. It covers one request, which leaves the second run at normal speed.
    server->script(ScriptRule::on("POST", executePath(id)).forNext(1).deliver(Delivery().withHeadDelay(120s)));
    ws->runButton()->click();
    // The cancel must meet a request the server already holds, both to use up the slow rule and to
    // let the log show how the exchange ended.
    ASSERT_TRUE(waitUntil([&] { return server->log().withPath(executePath(id)).size() == 1; }));
    ws->closeButton()->click();
    EXPECT_FALSE(ws->busy());
    EXPECT_EQ(backs, 0);
    // Cancel gives the request up: the backend sees the client close the
    // exchange.
    ASSERT_TRUE(waitUntil([&] { return ended(id) == 1; }));
    // Far earlier than the 120 seconds of delay, so the end can come from the client alone: the
    // cancel closes the connection and does not merely ignore the reply.
    EXPECT_EQ(server->log().withPath(executePath(id)).front().end, ExchangeEnd::clientClosed);

    runAndSettle();
    EXPECT_EQ(ws->status(), QString::fromUtf8(kStatsDone));
    // The detector reports outliers and leaves the data whole; the result has to tell the user so.
    EXPECT_TRUE(ws->resultText().value_or(QString()).contains("No rows were removed"));
    EXPECT_FALSE(ws->error().has_value());
}

}  // namespace
}  // namespace quillon::test
