// The statistics tools over real HTTP: numbers checked against values computed independently of the
// backend (numerical integration of the t and F densities, closed-form OLS), missing cells reported
// and never dropped, the visualiser's PNG decoded by Qt's own reader, input errors, and the "AI not
// configured" switch, which stops only the generative interpreter.
#include "tests/tools/backend_routes/routes_fixture.h"
#include "tools/backend/backend_settings.h"
#include "tools/backend/files/xlsx_writer.h"

#include <QImage>
#include <QProcessEnvironment>

namespace quillon::backend::test {
namespace {

// Ten rows: "age" is missing in row 3 ("NA") and "hours" in row 7 (blank); "load" has one outlier
// by the IQR rule (row 10) that a |z| > 3 rule does not flag.
constexpr char kDataCsv[] =
    "id,group,score,hours,age,arm,load\n"
    "1,a,1,2,20,x,10\n"
    "2,a,2,3,22,y,11\n"
    "3,a,3,5,NA,z,12\n"
    "4,a,4,4,25,x,11\n"
    "5,a,5,6,30,y,10\n"
    "6,b,2,1,21,z,12\n"
    "7,b,4,,23,x,11\n"
    "8,b,6,7,28,y,10\n"
    "9,b,8,8,35,z,11\n"
    "10,b,10,9,40,x,50\n";

// Absolute, not relative, so very small p-values need the tighter bounds given where they are
// compared.
constexpr double kTolerance = 1e-6;

// Gives each test the uploaded kDataCsv under ids["data"]. run sends any inputs and leaves the
// status to the caller; content is for calls that must succeed on a dataset.
class StatisticsTest : public RoutesTest {
protected:
    void SetUp() override {
        RoutesTest::SetUp();
        // at throws when the reply has no id, which fails the test in SetUp before its body runs.
        ids["data"] = upload("sheets", "trial.csv", kDataCsv).json().at("id").get<std::string>();
    }

    // Wraps the inputs in the execute request's "inputs" member and adds no defaults, so a test
    // can leave out file_id or send a bad one.
    HttpResult run(const std::string& appId, Json inputs) {
        return callJson("POST", "/api/v1/apps/" + appId + "/execute", Json{{"inputs", std::move(inputs)}});
    }
    // Returns the whole reply, not just its "content" member, since the tests also read "text". A
    // file_id given by the caller is kept; otherwise the fixture's dataset is used.
    Json content(const std::string& appId, Json inputs) {
        if (!inputs.contains("file_id")) inputs["file_id"] = ids.at("data");
        const HttpResult reply = run(appId, std::move(inputs));
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        // After a failed call the caller gets an empty object, so its next at("content") throws
        // and ends the test instead of reading nonsense.
        return reply.status == 200 ? reply.json() : Json::object();
    }
    // ASSERT_EQ returns from this helper only; the calling test carries on after a failure here.
    void setLlmNotConfigured(bool on) {
        ASSERT_EQ(callJson("POST", "/__control/settings", Json{{"llm_not_configured", on}}).status, 204);
    }
};

TEST_F(StatisticsTest, InspectorReportsColumnsPreviewAndMissingValues) {
    const Json body = content("qx_dataset_inspector", Json::object());
    const Json& c = body.at("content");
    // An ASSERT, because the indexing below is undefined on a const array that is too short.
    ASSERT_EQ(c.at("columns").size(), 7u);
    // Two distinct values, a and b, make the role binary; arm below has three, x, y and z, and is
    // categorical.
    EXPECT_EQ(c.at("columns")[1],
              (Json{{"name", "group"}, {"dtype", "object"}, {"inferred_role", "binary"}, {"missing", 0}}));
    EXPECT_EQ(c.at("columns")[2],
              (Json{{"name", "score"}, {"dtype", "int64"}, {"inferred_role", "continuous"}, {"missing", 0}}));
    // The ages present are whole numbers, yet the type is float64 because of the missing cell;
    // score has no gap and stays int64.
    EXPECT_EQ(c.at("columns")[4],
              (Json{{"name", "age"}, {"dtype", "float64"}, {"inferred_role", "continuous"}, {"missing", 1}}));
    EXPECT_EQ(c.at("columns")[5].at("inferred_role"), "categorical");
    // Every row stays, in header order, missing cells as null.
    ASSERT_EQ(c.at("preview").size(), 10u);
    // Preview indexes count from zero, so data row 3 is index 2 and row 7 is index 6.
    EXPECT_EQ(c.at("preview")[2].at("age"), nullptr);
    EXPECT_EQ(c.at("preview")[6].at("hours"), nullptr);
    // Sorted keys would put "age" first, so this fails if the header order is lost on the way.
    EXPECT_EQ(c.at("preview")[0].begin().key(), "id");
    EXPECT_EQ(c.at("preview")[0].at("group"), "a");
    EXPECT_EQ(c.at("status"), "ok");
    ASSERT_EQ(c.at("warnings").size(), 2u);
    // Warnings follow the header order: hours stands before age, although the gap in age is in an
    // earlier row.
    EXPECT_NE(c.at("warnings")[0].get<std::string>().find("hours: 1 missing value"), std::string::npos);
    EXPECT_NE(body.at("text").get<std::string>().find("| score | int64 | continuous | 0 |"), std::string::npos);
}

// The scores sum to 45 over 10 rows, giving 4.5, and their squared deviations sum to 72.5, divided
// by n - 1 = 9 for the sample sd.
TEST_F(StatisticsTest, DescriptivesAreComputedFromTheData) {
    const Json body = content("qx_descriptive_statistics", Json{{"columns", "score, age"}});
    const Json& s = body.at("content").at("statistics");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].at("n"), 10);
    EXPECT_NEAR(s[0].at("mean").get<double>(), 4.5, kTolerance);
    EXPECT_NEAR(s[0].at("sd").get<double>(), std::sqrt(72.5 / 9), kTolerance);
    // Quartiles interpolate linearly between the sorted scores 1, 2, 2, 3, 4, 4, 5, 6, 8, 10.
    // Position 0.25 * 9 = 2.25 lies between 2 and 3 and gives 2.25; position 6.75 lies between 5
    // and 6 and gives 5.75.
    EXPECT_NEAR(s[0].at("q1").get<double>(), 2.25, kTolerance);
    EXPECT_NEAR(s[0].at("median").get<double>(), 4.0, kTolerance);
    EXPECT_NEAR(s[0].at("q3").get<double>(), 5.75, kTolerance);
    EXPECT_EQ(s[1].at("n"), 9);
    EXPECT_EQ(s[1].at("missing"), 1);
    // The nine ages present sum to 244; the missing one counts neither in the sum nor in the
    // divisor.
    EXPECT_NEAR(s[1].at("mean").get<double>(), 244.0 / 9, kTolerance);
    // The text table rounds to four decimals, while the JSON values above are compared unrounded.
    EXPECT_NE(body.at("text").get<std::string>().find("| score | 10 | 0 | 4.5000 | 2.8382 | 1.0000 | 2.2500 |"),
              std::string::npos)
        << body.at("text");
}

TEST_F(StatisticsTest, XlsxDatasetGivesTheSameNumbers) {
    std::vector<QStringList> rows = {{"group", "score"}};
    // These pairs repeat the group and score columns of kDataCsv, which is why the p-value below
    // equals the welch_ttest row of HypothesisTest. A change to one data set has to be made in the
    // other.
    for (const auto& [group, score] : std::vector<std::pair<const char*, const char*>>{{"a", "1"},
                                                                                       {"a", "2"},
                                                                                       {"a", "3"},
                                                                                       {"a", "4"},
                                                                                       {"a", "5"},
                                                                                       {"b", "2"},
                                                                                       {"b", "4"},
                                                                                       {"b", "6"},
                                                                                       {"b", "8"},
                                                                                       {"b", "10"}}) {
        rows.push_back({group, score});
    }
    const std::string id = upload("sheets", "trial.xlsx", xlsxBytes({XlsxSheet{QStringLiteral("Data"), rows}}))
                               .json()
                               .at("id")
                               .get<std::string>();
    // The explicit file_id keeps content from falling back to the CSV, which would pass without
    // reading the workbook.
    const Json body =
        content("qx_hypothesis_testing",
                Json{{"file_id", id}, {"test", "welch_ttest"}, {"dependent", "score"}, {"independent", "group"}});
    EXPECT_NEAR(body.at("content").at("result").at("p_value").get<double>(), 0.10753119493063157, kTolerance);
}

struct TestCase {
    const char* test;
    const char* dependent;
    const char* independent;
    double statistic;
    double df;  // NaN: none
    double p;
};
// GoogleTest finds this overload by argument type and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const TestCase& c, std::ostream* out) { *out << c.test; }

class HypothesisTest : public StatisticsTest, public ::testing::WithParamInterface<TestCase> {};

TEST_P(HypothesisTest, MatchesIndependentValues) {
    const TestCase& c = GetParam();
    // Alpha goes over as text, as the other inputs do.
    const Json body =
        content("qx_hypothesis_testing",
                Json{{"test", c.test}, {"dependent", c.dependent}, {"independent", c.independent}, {"alpha", "0.05"}});
    const Json& result = body.at("content").at("result");
    EXPECT_NEAR(result.at("statistic").get<double>(), c.statistic, kTolerance);
    // NaN equals nothing, itself included, so it needs isnan; JSON has no NaN, and the reply says
    // null.
    if (std::isnan(c.df)) {
        EXPECT_TRUE(result.at("df").is_null());
    } else {
        EXPECT_NEAR(result.at("df").get<double>(), c.df, kTolerance);
    }
    // Tighter than kTolerance because the smallest p here is about 8e-06, where an error of 1e-6
    // would be over a tenth of the value.
    EXPECT_NEAR(result.at("p_value").get<double>(), c.p, 1e-7);
    // Derived from the expected p rather than the returned one: 0.094 must give false and 9.3e-06
    // true.
    EXPECT_EQ(result.at("significant").get<bool>(), c.p < 0.05);
    EXPECT_TRUE(body.at("content").contains("assumption_warnings"));
}

// Group a has mean 3 and variance 2.5, group b mean 6 and variance 10, five rows each. Both t
// tests give -3 / sqrt(2.5) = -1.897, because equal group sizes make the standard errors agree;
// only df differs, 5.88 for Welch against 5 + 5 - 2 = 8. Mann-Whitney counts the pairs where a
// beats b, with ties as half: 0 + 0.5 + 1 + 1.5 + 2 = 5. The correlations lose row 3 to the
// missing age, so df is 9 - 2 = 7.
INSTANTIATE_TEST_SUITE_P(
    Allowlisted, HypothesisTest,
    ::testing::Values(TestCase{"welch_ttest", "score", "group", -1.8973665961010275, 5.882352941176471,
                               0.10753119493063157},
                      TestCase{"student_ttest", "score", "group", -1.8973665961010275, 8, 0.09434977284245383},
                      TestCase{"mannwhitney", "score", "group", 5, std::nan(""), 0.1412381638888196},
                      TestCase{"pearson", "score", "age", 0.9738274284379141, 7, 9.308858272327747e-06},
                      TestCase{"spearman", "score", "age", 0.9748243359065808, 7, 8.133774703100727e-06}),
    [](const ::testing::TestParamInfo<TestCase>& info) { return std::string(info.param.test); });

// Leaving out an incomplete pair is allowed only if the reply says so: n drops from 10 to 9 and
// the first warning names the row count.
TEST_F(StatisticsTest, CorrelationReportsTheRowLeftOut) {
    const Json body =
        content("qx_hypothesis_testing", Json{{"test", "pearson"}, {"dependent", "score"}, {"independent", "age"}});
    EXPECT_EQ(body.at("content").at("result").at("n"), 9);
    EXPECT_NE(body.at("content").at("assumption_warnings")[0].get<std::string>().find("1 row with a missing value"),
              std::string::npos);
}

// Row 7 has no hours, so nine rows remain with mean hours 5. The slope is 62 / 60 = 1.0333 and the
// intercept 41 / 9 - 5 * 1.0333 = -0.6111. Coefficient 0 is the intercept.
TEST_F(StatisticsTest, OlsAndAnovaMatchClosedForms) {
    const Json ols = content("qx_regression_analysis", Json{{"dependent", "score"}, {"independents", "hours"}});
    const Json& coefficients = ols.at("content").at("coefficients");
    ASSERT_EQ(coefficients.size(), 2u);
    EXPECT_NEAR(coefficients[0].at("estimate").get<double>(), -0.6111111111111116, kTolerance);
    EXPECT_NEAR(coefficients[1].at("estimate").get<double>(), 1.0333333333333334, kTolerance);
    EXPECT_NEAR(coefficients[1].at("std_error").get<double>(), 0.13934844605516564, kTolerance);
    // The bound is 1e-8 because p is only about 1.5e-4.
    EXPECT_NEAR(coefficients[1].at("p_value").get<double>(), 0.00014747232978284952, 1e-8);
    EXPECT_NEAR(ols.at("content").at("result").at("r_squared").get<double>(), 0.8870769230769231, kTolerance);
    EXPECT_EQ(ols.at("content").at("result").at("n"), 9);

    // The arms hold 4, 3 and 3 rows with score sums 19, 13 and 13. The sum of squares is 0.4167
    // between and 72.0833 within, so F = (0.4167 / 2) / (72.0833 / 7) = 0.0202.
    const Json anova = content("qx_anova_assistant", Json{{"dependent", "score"}, {"independent", "arm"}});
    const Json& result = anova.at("content").at("result");
    EXPECT_NEAR(result.at("f").get<double>(), 0.0202312138728324, kTolerance);
    EXPECT_EQ(result.at("df_between"), 2);
    EXPECT_EQ(result.at("df_within"), 7);
    EXPECT_NEAR(result.at("p_value").get<double>(), 0.9800291464271329, 1e-6);

    // With two groups the F test is Student's t squared.
    const Json two = content("qx_anova_assistant", Json{{"dependent", "score"}, {"independent", "group"}});
    // The t of -1.8974 from the student_ttest case squares to 3.6, and the p-value is the same
    // one.
    EXPECT_NEAR(two.at("content").at("result").at("f").get<double>(), 3.6, kTolerance);
    EXPECT_NEAR(two.at("content").at("result").at("p_value").get<double>(), 0.09434977284245383, 1e-7);
}

TEST_F(StatisticsTest, OutliersAreFlaggedNeverRemoved) {
    const Json iqr = content("qx_outlier_detector", Json{{"method", "iqr"}, {"columns", "load"}});
    // The quartiles of load are 10.25 and 11.75, so the fences at 1.5 times the IQR of 1.5 are 8
    // and 14, and only 50 lies outside. The row number counts data rows from 1.
    EXPECT_EQ(iqr.at("content").at("outliers"), (Json::array({{{"column", "load"}, {"row", 10}, {"value", 50.0}}})));
    EXPECT_EQ(iqr.at("content").at("preview").size(), 10u);
    EXPECT_NE(iqr.at("text").get<std::string>().find("No rows were removed."), std::string::npos);
    // The outlier inflates the sd it is measured by: the mean is 14.8 and the sample sd about
    // 12.39, so z = 35.2 / 12.39 = 2.84, under the limit of 3.
    const Json z = content("qx_outlier_detector", Json{{"method", "zscore"}, {"columns", "load"}});
    EXPECT_TRUE(z.at("content").at("outliers").empty());
}

// y is an empty string, never a null pointer, when a chart has no second column: PrintTo and the
// name generator read its first character.
struct ChartCase {
    const char* chart;
    const char* x;
    const char* y;
};
void PrintTo(const ChartCase& c, std::ostream* out) { *out << c.chart << (*c.y ? "_by_y" : ""); }

class VisualiserTest : public StatisticsTest, public ::testing::WithParamInterface<ChartCase> {};

TEST_P(VisualiserTest, DrawsARealPng) {
    const ChartCase& c = GetParam();
    // An empty y is still sent as a member, so the tool has to take "" as no column.
    const Json body = content("qx_scientific_visualiser", Json{{"chart", c.chart}, {"x", c.x}, {"y", c.y}});
    // By default Qt skips invalid Base64 characters; with this option a bad string decodes to
    // nothing and the signature check below fails.
    const QByteArray png =
        QByteArray::fromBase64(QByteArray::fromStdString(body.at("content").at("image_png_base64").get<std::string>()),
                               QByteArray::AbortOnBase64DecodingErrors);
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    QImage image;
    ASSERT_TRUE(image.loadFromData(png, "PNG"));
    EXPECT_EQ(image.size(), QSize(480, 320));
    // Something was drawn in the bar colour, not just the frame.
    int bars = 0;
    for (int y = 0; y < image.height(); ++y) {
        // pixel returns the alpha in the top byte, so it is masked off: an opaque 0xff3b6ea5
        // counts as 0x3b6ea5.
        for (int x = 0; x < image.width(); ++x) bars += (image.pixel(x, y) & 0xffffff) == 0x3b6ea5 ? 1 : 0;
    }
    EXPECT_GT(bars, 40);
    EXPECT_EQ(body.at("content").at("chart"), c.chart);
}

// GoogleTest needs unique case names, and boxplot occurs twice; the ByY suffix tells the two
// apart.
INSTANTIATE_TEST_SUITE_P(Charts, VisualiserTest,
                         ::testing::Values(ChartCase{"histogram", "score", ""}, ChartCase{"boxplot", "score", ""},
                                           ChartCase{"boxplot", "score", "arm"},
                                           ChartCase{"scatter", "hours", "score"}),
                         [](const ::testing::TestParamInfo<ChartCase>& info) {
                             return std::string(info.param.chart) + (*info.param.y ? "ByY" : "");
                         });

// The inputs stay text with placeholders because the table is built before any upload has produced
// an id.
struct RefusalCase {
    const char* name;
    const char* appId;
    std::string inputs;  // JSON; {data} is the fixture's id
    int status;
    const char* code;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class StatisticsRefusalTest : public StatisticsTest, public ::testing::WithParamInterface<RefusalCase> {
protected:
    // These uploads must succeed, since their ids are read here; the refusals are expected later,
    // when a tool opens the file. The reader upload has the same bytes as the dataset and differs
    // only in the kind it was uploaded under, and the lone byte e9 in the latin1 body is not valid
    // UTF-8.
    void SetUp() override {
        StatisticsTest::SetUp();
        ids["reader"] = upload("reader", "trial.csv", kDataCsv).json().at("id").get<std::string>();
        ids["latin1"] =
            upload("sheets", "caf\xc3\xa9.csv", "name,score\ncaf\xe9,1\n").json().at("id").get<std::string>();
        ids["xls"] = upload("sheets", "old.xls", "\xd0\xcf\x11\xe0 not a workbook").json().at("id").get<std::string>();
    }
};

TEST_P(StatisticsRefusalTest, AnswersTheErrorShape) {
    const RefusalCase& c = GetParam();
    // Uses run, not content, because content would add the missing file_id and the NoDataset case
    // would no longer be refused.
    const HttpResult reply = run(c.appId, Json::parse(fill(c.inputs)));
    // Stops here on a wrong status, because a success reply has no error member to read.
    ASSERT_EQ(reply.status, c.status) << reply.body.toStdString();
    EXPECT_EQ(reply.json().at("error").at("code"), c.code);
    EXPECT_FALSE(reply.json().at("error").at("message").get<std::string>().empty());
}

// A file id that names no sheets upload gives 404; a dataset that is absent or unreadable, or a
// bad option, gives 422. Most rows change one input of an otherwise usable request, so the refusal
// can be traced to it: arm has three groups where a t test takes two, and an alpha of 2 is no
// probability.
INSTANTIATE_TEST_SUITE_P(
    Inputs, StatisticsRefusalTest,
    ::testing::Values(
        RefusalCase{"NoDataset", "qx_descriptive_statistics", R"({})", 422, "app_input_invalid"},
        RefusalCase{"UnknownFile", "qx_descriptive_statistics", R"({"file_id": "file-999"})", 404, "file_not_found"},
        RefusalCase{"ReaderUploadIsNoDataset", "qx_dataset_inspector", R"({"file_id": "{reader}"})", 404,
                    "file_not_found"},
        RefusalCase{"CsvNotUtf8", "qx_dataset_inspector", R"({"file_id": "{latin1}"})", 422, "app_input_invalid"},
        RefusalCase{"XlsIsNotRead", "qx_dataset_inspector", R"({"file_id": "{xls}"})", 422, "app_input_invalid"},
        RefusalCase{"TestNotAllowlisted", "qx_hypothesis_testing",
                    R"({"file_id": "{data}", "test": "chi_square", "dependent": "score", "independent": "group"})", 422,
                    "app_input_invalid"},
        RefusalCase{"UnknownDependent", "qx_hypothesis_testing",
                    R"({"file_id": "{data}", "test": "welch_ttest", "dependent": "weight", "independent": "group"})",
                    422, "app_input_invalid"},
        RefusalCase{"ThreeGroupsForAT", "qx_hypothesis_testing",
                    R"({"file_id": "{data}", "test": "welch_ttest", "dependent": "score", "independent": "arm"})", 422,
                    "app_input_invalid"},
        RefusalCase{
            "BadAlpha", "qx_hypothesis_testing",
            R"({"file_id": "{data}", "test": "welch_ttest", "dependent": "score", "independent": "group", "alpha": "2"})",
            422, "app_input_invalid"},
        RefusalCase{"TextAsNumbers", "qx_regression_analysis",
                    R"({"file_id": "{data}", "dependent": "score", "independents": "group"})", 422,
                    "app_input_invalid"},
        RefusalCase{"UnknownChartColumn", "qx_scientific_visualiser",
                    R"({"file_id": "{data}", "chart": "histogram", "x": "weight"})", 422, "app_input_invalid"},
        RefusalCase{"UnknownChartY", "qx_scientific_visualiser",
                    R"({"file_id": "{data}", "chart": "scatter", "x": "score", "y": "weight"})", 422,
                    "app_input_invalid"},
        RefusalCase{"UnknownChartType", "qx_scientific_visualiser",
                    R"({"file_id": "{data}", "chart": "pie", "x": "score"})", 422, "app_input_invalid"},
        RefusalCase{"UnknownOutlierMethod", "qx_outlier_detector", R"({"file_id": "{data}", "method": "mad"})", 422,
                    "app_input_invalid"},
        RefusalCase{"UnknownScriptMethod", "qx_analysis_script_generator", R"({"method": "probit"})", 422,
                    "app_input_invalid"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// An incomplete design is a normal answer with status 200, not an input error. Only three fields
// are reported missing, although the complete request below also gives dependent_type and
// group_structure.
TEST_F(StatisticsTest, AdvisorAsksForMissingDesignFields) {
    const HttpResult missing =
        run("qx_statistical_test_advisor", Json{{"research_question", "Does tutoring raise scores?"}});
    ASSERT_EQ(missing.status, 200);
    const Json c = missing.json().at("content");
    EXPECT_EQ(c.at("status"), "need_information");
    EXPECT_EQ(c.at("missing_fields"), (Json::array({"dependent variable", "independent variable(s)", "study design"})));

    const HttpResult complete =
        run("qx_statistical_test_advisor", Json{{"research_question", "Does tutoring raise scores?"},
                                                {"dependent", "score"},
                                                {"independent", "group"},
                                                {"study_design", "independent groups"},
                                                {"dependent_type", "continuous"},
                                                {"group_structure", "two groups"}});
    ASSERT_EQ(complete.status, 200);
    EXPECT_EQ(complete.json().at("content").at("status"), "ok");
    EXPECT_EQ(complete.json().at("content").at("recommended_tests")[0], "welch_ttest");
}

// No file_id is sent: the script is built from the names alone. The comma list "hours, age"
// becomes the formula terms hours + age.
TEST_F(StatisticsTest, ScriptIsATemplateWithTheNamedVariables) {
    const HttpResult reply = run("qx_analysis_script_generator",
                                 Json{{"method", "ols"}, {"dependent", "score"}, {"independents", "hours, age"}});
    ASSERT_EQ(reply.status, 200);
    EXPECT_NE(reply.json().at("content").at("script").get<std::string>().find("\"score ~ hours + age\""),
              std::string::npos);
}

// The method field opens with "iqr" for every tool, so a script run the user never changed works.
TEST_F(StatisticsTest, ScriptForTheDefaultOutlierMethodScreensTheColumn) {
    // Only the method differs between the two runs, so each needle shows that it picks the rule:
    // quartiles for iqr, a limit of 3 for zscore.
    for (const auto& [method, needle] : {std::pair{"iqr", "quantile([0.25, 0.75])"}, std::pair{"zscore", "z.abs() > 3"}}) {
        const HttpResult reply = run("qx_analysis_script_generator", Json{{"method", method}, {"dependent", "score"}});
        ASSERT_EQ(reply.status, 200) << method;
        const std::string script = reply.json().at("content").at("script").get<std::string>();
        EXPECT_NE(script.find("df[\"score\"]"), std::string::npos) << script;
        EXPECT_NE(script.find(needle), std::string::npos) << script;
    }
}

TEST_F(StatisticsTest, NamesFromTheDataKeepTablesAndScriptsIntact) {
    // A blank and a repeated header, a bar in a name and a line break in a quoted group.
    const std::string id = upload("sheets", "odd.csv",
                                  ",x,x,a|b,grp\n1,1,2,3,\"one\ngroup\"\n2,2,3,4,"
                                  "b\n3,3,4,5,\"one\ngroup\"\n4,5,6,7,b\n")
                               .json()
                               .at("id")
                               .get<std::string>();
    const Json inspected = content("qx_dataset_inspector", Json{{"file_id", id}});
    Json names = Json::array();
    for (const Json& column : inspected.at("content").at("columns")) names.push_back(column.at("name"));
    // The blank header is named after its zero-based position and the second x gets a suffix, so
    // each column can be addressed by its own name.
    EXPECT_EQ(names, (Json::array({"Unnamed: 0", "x", "x.1", "a|b", "grp"})));
    // A JSON object keeps one value per key, so two columns both called x would leave four members
    // instead of five.
    EXPECT_EQ(inspected.at("content").at("preview")[0].size(), 5u);
    // The bar is replaced in the text table only, where it would start a new cell; the JSON name
    // above keeps it, and the next request uses that real name.
    EXPECT_NE(inspected.at("text").get<std::string>().find("| a¦b | int64 |"), std::string::npos)
        << inspected.at("text");
    const Json tested =
        content("qx_hypothesis_testing",
                Json{{"file_id", id}, {"test", "welch_ttest"}, {"dependent", "a|b"}, {"independent", "grp"}});
    // The line break inside the group value becomes a space, or it would split the table row. Rows
    // 1 and 3 belong to this group, hence the count of 2.
    EXPECT_NE(tested.at("text").get<std::string>().find("| one group | 2 |"), std::string::npos) << tested.at("text");

    const HttpResult script =
        run("qx_analysis_script_generator",
            Json{{"method", "ols"}, {"dependent", "y\"); import os; (\""}, {"independents", "my var, it's"}});
    ASSERT_EQ(script.status, 200);
    // Names that are not plain identifiers are wrapped in Q('...') and then escaped again for the
    // Python string around the formula, so the quote in it's ends up as \\\'. The raw string needs
    // its py delimiter because the expected text itself contains a parenthesis followed by a
    // quote.
    EXPECT_NE(script.json().at("content").at("script").get<std::string>().find(
                  R"py(smf.ols("Q(\'y\"); import os; (\"\') ~ Q(\'my var\') + Q(\'it\\\'s\')", data=df))py"),
              std::string::npos)
        << script.json().at("content").at("script");
}

// Both groups have zero variance, so the t statistic would divide by a standard error of 0. The
// request still succeeds: p is null, significant is false, and a warning explains why.
TEST_F(StatisticsTest, ConstantGroupsGiveNoPValueAndSaySo) {
    const std::string id = upload("sheets", "flat.csv", "g,v\na,1\na,1\nb,2\nb,2\n").json().at("id").get<std::string>();
    const Json body = content("qx_hypothesis_testing",
                              Json{{"file_id", id}, {"test", "welch_ttest"}, {"dependent", "v"}, {"independent", "g"}});
    EXPECT_TRUE(body.at("content").at("result").at("p_value").is_null());
    EXPECT_FALSE(body.at("content").at("result").at("significant").get<bool>());
    EXPECT_NE(body.at("content").at("assumption_warnings").dump().find("cannot be computed"), std::string::npos);
}

// Reads the settings directly and needs no running backend, hence TEST without the fixture.
TEST(StatisticsSettingsTest, NotConfiguredSwitchReadsTheEnvironment) {
    for (const auto& [value, on] :
         std::vector<std::pair<QString, bool>>{{"1", true}, {"true", true}, {"0", false}, {"", false}}) {
        QProcessEnvironment environment;
        // The empty value stands for a variable that is not set at all, not for one set to an
        // empty string.
        if (!value.isEmpty()) environment.insert(QStringLiteral("LLM_NOT_CONFIGURED"), value);
        EXPECT_EQ(BackendSettings::fromEnvironment(environment).llmNotConfigured, on) << value.toStdString();
    }
}

// The same request is sent before, during and after the switch, so the 503 can only come from the
// setting, which takes effect without a restart.
TEST_F(StatisticsTest, NotConfiguredSwitchStopsOnlyGenerativeTools) {
    const Json interpret{{"text", "t(8) = -1.90, p = 0.094"}};
    const HttpResult before = run("qx_results_interpreter", interpret);
    ASSERT_EQ(before.status, 200);
    EXPECT_NE(before.json().at("text").get<std::string>().find("p = 0.094: not below the usual 0.05 level."),
              std::string::npos);

    setLlmNotConfigured(true);
    const HttpResult refused = run("qx_results_interpreter", interpret);
    ASSERT_EQ(refused.status, 503);
    EXPECT_EQ(refused.json().at("error").at("code"), "llm_not_configured");
    // The result is not used because content itself expects status 200. This and the script
    // generator show that computed and template tools keep working while the switch is on.
    content("qx_descriptive_statistics", Json::object());
    EXPECT_EQ(run("qx_analysis_script_generator", Json{{"method", "anova"}}).status, 200);

    setLlmNotConfigured(false);
    EXPECT_EQ(run("qx_results_interpreter", interpret).status, 200);
    // Sent without the helper, which takes only a bool: the text "yes" is refused with 400 rather
    // than read as true.
    EXPECT_EQ(callJson("POST", "/__control/settings", Json{{"llm_not_configured", "yes"}}).status, 400);
}

}  // namespace
}  // namespace quillon::backend::test
