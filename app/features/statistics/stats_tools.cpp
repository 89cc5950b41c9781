/*
 * Holds the statistics tools as one constant table and looks rows up in it by id. Both lookups go
 * through statsTools(), so the picker order, the fallback and the id check cannot drift apart.
 */
#include "app/features/statistics/stats_tools.h"

#include "app/core/kit/tool_rows.h"

namespace quillon {

// Row order carries meaning. The first row is what statsToolById falls back to, and its id is
// repeated in kDefaultStatsToolId, so moving another tool to the top means changing that constant
// too. A flag a row does not name stays false: the script generator sets only needsMethodId, so it
// asks for a method but demands no dataset.
const std::vector<StatsTool>& statsTools() {
    // Built on the first call and kept until the program ends, so references to rows stay valid.
    // The language makes this first initialisation safe when several threads arrive together.
    static const std::vector<StatsTool> tools = {
        {.id = QStringLiteral("qx_dataset_inspector"),
         .name = QStringLiteral("Dataset Inspector"),
         .description = QStringLiteral("Schema, types, and missingness from the uploaded file."),
         .needsDataset = true},
        {.id = QStringLiteral("qx_descriptive_statistics"),
         .name = QStringLiteral("Descriptive Statistics"),
         .description = QStringLiteral("Means, SD, quantiles \u2014 library-computed only."),
         .needsDataset = true},
        {.id = QStringLiteral("qx_statistical_test_advisor"),
         .name = QStringLiteral("Statistical Test Advisor"),
         .description = QStringLiteral("Recommend tests from confirmed design fields."),
         .needsDesignFields = true},
        {.id = QStringLiteral("qx_hypothesis_testing"),
         .name = QStringLiteral("Hypothesis Testing"),
         .description = QStringLiteral("Allowlisted tests with SciPy / statsmodels."),
         .needsDataset = true, .needsTestId = true},
        {.id = QStringLiteral("qx_regression_analysis"),
         .name = QStringLiteral("Regression Analysis"),
         .description = QStringLiteral("OLS with coefficients and diagnostics."),
         .needsDataset = true, .multipleIndependents = true},
        {.id = QStringLiteral("qx_anova_assistant"),
         .name = QStringLiteral("ANOVA Assistant"),
         .description = QStringLiteral("One-way ANOVA with optional Tukey post-hoc."),
         .needsDataset = true},
        {.id = QStringLiteral("qx_scientific_visualiser"),
         .name = QStringLiteral("Scientific Visualiser"),
         .description = QStringLiteral("Histogram, boxplot, or scatter from data."),
         .needsDataset = true, .needsChartFields = true},
        {.id = QStringLiteral("qx_outlier_detector"),
         .name = QStringLiteral("Outlier Detector"),
         .description = QStringLiteral("Flag outliers; never silently remove rows."),
         .needsDataset = true, .needsMethodId = true},
        {.id = QStringLiteral("qx_analysis_script_generator"),
         .name = QStringLiteral("Analysis Script Generator"),
         .description = QStringLiteral("Reproducible script template (not executed on server)."),
         .needsMethodId = true},
        {.id = QStringLiteral("qx_results_interpreter"),
         .name = QStringLiteral("Results Interpreter"),
         .description = QStringLiteral("Interpret pasted results; invent nothing."),
         .needsResultsText = true},
    };
    return tools;
}

// An unknown id is not reported: "abc" yields the dataset inspector. Ask isStatsToolId first where
// the difference matters.
const StatsTool& statsToolById(QStringView id) { return toolRowOrFirst(statsTools(), id); }

// Uses the lookup without a fallback, as statsToolById would find a row for any text.
bool isStatsToolId(QStringView id) { return findToolRow(statsTools(), id) != nullptr; }

}  // namespace quillon
