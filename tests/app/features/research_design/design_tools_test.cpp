#include "app/features/research_design/design_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon {
namespace {

TEST(DesignToolsTest, OnlyTheSampleSizePlannerNeedsParameters) {
    // Each row: the id, then the name of every flag that is set.
    const std::vector<std::string> expected = {
        "qx_research_question_builder",
        "qx_hypothesis_generator",
        "qx_objectives_alignment_checker",
        "qx_experimental_design_advisor",
        "qx_sample_size_planner needsParameters",
        "qx_methodology_developer",
        "qx_variable_identifier",
        "qx_controls_advisor",
        "qx_bias_validity_checker",
        "qx_feasibility_reviewer",
    };
    std::vector<std::string> rows;
    for (const DesignTool& tool : designTools()) {
        rows.push_back(tool.id.toStdString() + (tool.needsParameters ? " needsParameters" : ""));
    }
    EXPECT_EQ(rows, expected);
}

TEST(DesignToolsTest, OpensOnTheBiasCheckerButFallsBackToTheFirstRow) {
    // The workspace's default and the lookup's fallback are different rows; mixing them up opens
    // the wrong tool for a foreign context id.
    EXPECT_EQ(kDefaultDesignToolId, designTools().at(8).id);
    EXPECT_EQ(designToolById(kDefaultDesignToolId).label, "Bias & Validity Checker");
    EXPECT_EQ(designToolById(u"qx_evidence_table_builder").id, "qx_research_question_builder");
    EXPECT_TRUE(isDesignToolId(kDefaultDesignToolId));
}

}  // namespace
}  // namespace quillon
