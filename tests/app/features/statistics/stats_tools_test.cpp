/*
 * Pins the table of statistics tools: its order, the capability flags of each row, the lookup by
 * id, one description and the default. Rows are turned into text, so the whole table is compared
 * at once and a mismatch prints readable lines. The tests only read the table and share no other
 * state.
 */
#include "app/features/statistics/stats_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon {
namespace {

// Appends the set flags in a fixed order, which the expected rows must follow. A flag that is not
// listed here goes unnoticed by the table test.
std::string describe(const StatsTool& tool) {
    std::string row = tool.id.toStdString();
    if (tool.needsDataset) row += " needsDataset";
    if (tool.needsResultsText) row += " needsResultsText";
    if (tool.needsDesignFields) row += " needsDesignFields";
    if (tool.needsTestId) row += " needsTestId";
    if (tool.needsChartFields) row += " needsChartFields";
    if (tool.needsMethodId) row += " needsMethodId";
    if (tool.multipleIndependents) row += " multipleIndependents";
    return row;
}

TEST(StatsToolsTest, CapabilityFlagsFollowTheRows) {
    // Each row: the id, then the name of every flag that is set.
    const std::vector<std::string> expected = {
        "qx_dataset_inspector needsDataset",
        "qx_descriptive_statistics needsDataset",
        "qx_statistical_test_advisor needsDesignFields",
        "qx_hypothesis_testing needsDataset needsTestId",
        "qx_regression_analysis needsDataset multipleIndependents",
        "qx_anova_assistant needsDataset",
        "qx_scientific_visualiser needsDataset needsChartFields",
        "qx_outlier_detector needsDataset needsMethodId",
        "qx_analysis_script_generator needsMethodId",
        "qx_results_interpreter needsResultsText",
    };
    std::vector<std::string> rows;
    for (const StatsTool& tool : statsTools()) rows.push_back(describe(tool));
    // Comparing whole vectors also catches a missing, added or moved row.
    EXPECT_EQ(rows, expected);
}

TEST(StatsToolsTest, EveryMemberIdFindsItsOwnRow) {
    for (const StatsTool& tool : statsTools()) {
        EXPECT_TRUE(isStatsToolId(tool.id)) << tool.id.toStdString();
        // Addresses are compared, so the lookup must return the table's own row and not a copy.
        // Two rows with the same id would fail for one of them.
        EXPECT_EQ(&statsToolById(tool.id), &tool) << tool.id.toStdString();
    }
    EXPECT_EQ(statsToolById(u"qx_results_interpreter").name, "Results Interpreter");
    // A sheet tool id belongs to the spreadsheets, not to statistics.
    EXPECT_FALSE(isStatsToolId(u"data_cleaner"));
}

TEST(StatsToolsTest, DescriptionKeepsItsEmDash) {
    // The three escaped bytes are the UTF-8 form of the em dash, independent of how this source is
    // read.
    EXPECT_EQ(statsToolById(u"qx_descriptive_statistics").description.toStdString(),
              "Means, SD, quantiles \xE2\x80\x94 library-computed only.");
}

TEST(StatsToolsTest, DefaultIsTheDatasetInspector) {
    EXPECT_EQ(kDefaultStatsToolId, statsTools().front().id);
    EXPECT_EQ(statsToolById(kDefaultStatsToolId).name, "Dataset Inspector");
}

}  // namespace
}  // namespace quillon
