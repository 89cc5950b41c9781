// The sheet tool catalog: the built-in rows with their examples and icons, the tool a requested
// id opens on, and how catalogue entries from the backend are read (and refused).
#include "app/features/spreadsheet/sheet_tool.h"
#include "app/features/spreadsheet/sheet_tools.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillon {
namespace {

// Compares the built-in sheet tools with a table of expected rows, then checks how requested ids,
// icon names and JSON entries are turned into tools. Row i of the table is held against tool i, so
// the order is part of the contract, and a tool added to the catalogue needs a row at the same
// place here. The table keeps its texts as plain C strings, which are converted to `QString` for
// each comparison. The tests call the functions directly, without a backend, and do not depend on
// one another.
struct BuiltInRow {
    const char* id;
    Icon icon;
    bool needsSecondFile;
    const char* example;
};

// Row by row as the workspace lists them.
const BuiltInRow kRows[] = {
    {"data_cleaner", Icon::cleaningServicesOutlined, false, "Example: Standardise names and telephone numbers"},
    {"duplicate_finder", Icon::copyAllOutlined, false, "Example: Find duplicates on Staff ID"},
    {"missing_data_checker", Icon::playlistAddCheckOutlined, false, "Example: Check Name and Amount"},
    {"data_extractor", Icon::filterAltOutlined, false, "Example: Amount > 100"},
    {"data_classifier", Icon::categoryOutlined, false, "Example: When Department is Finance then Budget"},
    {"spreadsheet_merger", Icon::mergeTypeOutlined, true, "Example: Append the two registers on Staff ID"},
    {"version_comparator", Icon::differenceOutlined, true, "Example: Compare Staff ID"},
    {"template_populator", Icon::dashboardCustomizeOutlined, true, "Example: Map Staff ID to Employee Number"},
    {"record_matcher", Icon::joinInnerOutlined, true, "Example: Match Staff ID"},
    {"summary_calculator", Icon::functionsOutlined, false, "Example: Sum of Amount by Department"},
    {"formula_assistant", Icon::calculateOutlined, false, "Example: Sum of Amount"},
    {"data_quality_auditor", Icon::factCheckOutlined, false, "Example: Flag negative amounts"},
    {"deadline_status_tracker", Icon::eventOutlined, false, "Example: Review Due dates"},
    {"trend_analyser", Icon::trendingUpOutlined, false, "Example: Trend of Amount"},
    {"chart_dashboard_builder", Icon::barChartOutlined, false, "Example: Chart Amount by Department"},
    {"survey_response_analyser", Icon::pollOutlined, false, "Example: Analyse the Comment column"},
    {"management_report_generator", Icon::articleOutlined, false, "Example: Summarise the register"},
    {"personalised_draft_generator", Icon::mailOutline, false, "Example: Draft a note using Name and Department"},
    {"criteria_eligibility_checker", Icon::ruleOutlined, false, "Example: Amount >= 10 and Department is Finance"},
    {"system_data_exporter", Icon::uploadFileOutlined, false, "Example: Columns: Staff ID, Name"},
};

TEST(SheetTools, BuiltInRowsKeepTheirOrderIconsExamplesAndFlags) {
    const auto& tools = builtInSheetTools();
    // Must be fatal: the loop below indexes the table by the tool's position, so a catalogue
    // longer than the table would read past its end.
    ASSERT_EQ(tools.size(), std::size(kRows));
    std::set<std::string> names;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const SheetTool& tool = tools[i];
        // Adds the row's id to any failure message in this pass, as the checks themselves would
        // not say which tool they were about.
        SCOPED_TRACE(kRows[i].id);
        EXPECT_EQ(tool.id, QString::fromUtf8(kRows[i].id));
        EXPECT_EQ(tool.icon, kRows[i].icon);
        EXPECT_EQ(tool.needsSecondFile, kRows[i].needsSecondFile);
        EXPECT_EQ(spreadsheetExample(tool.id), QString::fromUtf8(kRows[i].example));
        // A built-in row carries no options and is not marked as implemented; only its name and
        // description must be filled in.
        EXPECT_TRUE(tool.options.empty());
        EXPECT_FALSE(tool.implemented);
        EXPECT_FALSE(tool.name.isEmpty());
        EXPECT_FALSE(tool.description.isEmpty());
        names.insert(tool.name.toStdString());
    }
    // The set drops repeats, so equal sizes mean that no two tools share a name.
    EXPECT_EQ(names.size(), tools.size());
    EXPECT_EQ(tools[12].name, QStringLiteral("Deadline & Status Tracker"));
    // An id without an example of its own, the empty one included, gets the general prompt instead
    // of an empty text.
    EXPECT_EQ(spreadsheetExample(u"qx_dataset_inspector"), QStringLiteral("Describe the result you want from this sheet"));
    EXPECT_EQ(spreadsheetExample(u""), QStringLiteral("Describe the result you want from this sheet"));
}

// Covers three outcomes: a built-in id opens itself, a few short words lead to a related tool
// ("analyse" to `summary_calculator`), and anything else opens `data_cleaner`. The match is exact,
// so "Analyse" with a capital and "record_matcher " with a trailing space both end at
// `data_cleaner`.
TEST(SheetTools, RequestedIdsOpenOnABuiltInTool) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "data_cleaner"},
        {"qx_dataset_inspector", "data_cleaner"},
        {"record_matcher", "record_matcher"},
        {"system_data_exporter", "system_data_exporter"},
        {"analyse", "summary_calculator"},
        {"explain", "formula_assistant"},
        {"formula", "formula_assistant"},
        {"narrative", "management_report_generator"},
        {"Analyse", "data_cleaner"},
        {"record_matcher ", "data_cleaner"},
    };
    for (const auto& [requested, expected] : cases) {
        EXPECT_EQ(spreadsheetToolFor(QString::fromUtf8(requested)), QString::fromUtf8(expected)) << requested;
    }
}

TEST(SheetTools, IconNamesMapToOutlinedGlyphsWithThreeRenamed) {
    // Every built-in icon is reachable by its catalogue name; three names differ from the glyph.
    const std::pair<const char*, Icon> renamed[] = {
        {"content_copy", Icon::copyAllOutlined}, {"merge", Icon::mergeTypeOutlined}, {"mail", Icon::mailOutline}};
    for (const auto& [name, icon] : renamed) EXPECT_EQ(sheetToolIcon(QString::fromUtf8(name)), icon) << name;
    // `tableChartOutlined` is the icon for unknown names, so differing from it shows only that the
    // name is known. Which glyph it gives is not checked here.
    for (const char* name : {"cleaning_services", "playlist_add_check", "filter_alt", "category", "difference",
                             "dashboard_customize", "join_inner", "functions", "calculate", "fact_check", "event",
                             "trending_up", "bar_chart", "poll", "article", "rule", "upload_file"}) {
        EXPECT_NE(sheetToolIcon(QString::fromUtf8(name)), Icon::tableChartOutlined) << name;
    }
    // Glyph names such as "merge_type" are not accepted in place of the catalogue's "merge", and
    // neither is a change of case, an added suffix or an empty name.
    for (const char* name : {"merge_type", "copy_all", "mail_outline", "", "Cleaning_services", "article_outlined"}) {
        EXPECT_EQ(sheetToolIcon(QString::fromUtf8(name)), Icon::tableChartOutlined) << name;
    }
}

TEST(SheetToolFromJson, ReadsEveryScalarByItsTextFormWithDefaults) {
    // The numeric id 7 is read as the text "7", and each field that is absent takes its default.
    const SheetTool bare = SheetTool::fromJson(Json{{"id", 7}, {"name", "X"}});
    EXPECT_EQ(bare.id, QStringLiteral("7"));
    EXPECT_EQ(bare.name, QStringLiteral("X"));
    EXPECT_EQ(bare.description, QString());
    EXPECT_EQ(bare.icon, Icon::tableChartOutlined);
    EXPECT_TRUE(bare.options.empty());
    EXPECT_FALSE(bare.needsSecondFile);
    EXPECT_FALSE(bare.implemented);

    // The options list mixes usable entries with a number and a null. Those two are skipped
    // without an error, so five entries give three options, in their original order. A null name
    // reads as an empty text.
    const SheetTool full = SheetTool::fromJson(parseJson(R"({"id": "duplicate_finder", "name": null,
        "description": "Flag.", "icon": "content_copy", "needs_second_file": true, "implemented": "true",
        "options": [3, {"name": "match", "choices": ["exact", "possible"]}, null, {"name": "mode"},
                    {"name": "n", "label": "Count", "choices": [1, 2.5, true], "default": 2}]})"));
    EXPECT_EQ(full.name, QString());
    EXPECT_EQ(full.icon, Icon::copyAllOutlined);
    EXPECT_TRUE(full.needsSecondFile);
    // Only the JSON boolean counts.
    EXPECT_FALSE(full.implemented);
    ASSERT_EQ(full.options.size(), 3u);
    // Without a label the option's name is used, and without a default the first choice, here
    // "exact". With no choices either, as in the next option, the default stays empty.
    EXPECT_EQ(full.options[0], (SheetToolOption{QStringLiteral("match"), QStringLiteral("match"),
                                                {QStringLiteral("exact"), QStringLiteral("possible")},
                                                QStringLiteral("exact")}));
    EXPECT_EQ(full.options[1], (SheetToolOption{QStringLiteral("mode"), QStringLiteral("mode"), {}, QString()}));
    // Choices become text one by one: 1, 2.5 and true give "1", "2.5" and "true". The default 2 is
    // kept as "2" although it is not among the choices, so the reader does not match the two.
    EXPECT_EQ(full.options[2], (SheetToolOption{QStringLiteral("n"), QStringLiteral("Count"),
                                                {QStringLiteral("1"), QStringLiteral("2.5"), QStringLiteral("true")},
                                                QStringLiteral("2")}));
    EXPECT_FALSE(SheetTool::fromJson(Json{{"needs_second_file", "true"}}).needsSecondFile);
    // An explicit null for the options or the choices reads as an empty list, unlike a value of
    // another kind, which is refused.
    EXPECT_TRUE(SheetTool::fromJson(Json{{"options", nullptr}}).options.empty());
    EXPECT_TRUE(SheetToolOption::fromJson(Json{{"name", "x"}, {"choices", nullptr}}).choices.isEmpty());
}

// An object, a string or a number in place of a list throws instead of being read as empty. Bad
// choices in a single option are enough to refuse the whole tool, whereas a list entry that is not
// an object is merely skipped.
TEST(SheetToolFromJson, OptionsOrChoicesOfAnotherKindCannotBeRead) {
    for (const char* text : {R"({"id": "a", "options": {"name": "x"}})", R"({"id": "a", "options": "none"})",
                             R"({"id": "a", "options": [{"name": "x", "choices": "a,b"}]})",
                             R"({"id": "a", "options": [{"name": "x", "choices": 3}]})"}) {
        EXPECT_THROW(SheetTool::fromJson(parseJson(text)), JsonTypeError) << text;
    }
}

}  // namespace
}  // namespace quillon
