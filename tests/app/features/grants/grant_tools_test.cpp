/*
 * Pins the grant tool table by turning each row into one line of text and comparing the whole list
 * with a written one. A tool that is added, removed, moved or given other flags fails that
 * comparison. A second test ties the default id to the first row and to the label that the lookup
 * by id returns.
 */
#include "app/features/grants/grant_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon {
namespace {

// Flags are appended in a fixed order and unset ones leave no trace, so the budget row reads as
// its id followed by needsCall budget export=xlsx.
std::string describe(const GrantTool& tool) {
    std::string row = tool.id.toStdString();
    if (tool.needsCall) row += " needsCall";
    if (tool.needsApplicantFacts) row += " needsApplicantFacts";
    if (tool.budget) row += " budget";
    if (!tool.exportFormat.isEmpty()) row += " export=" + tool.exportFormat.toStdString();
    return row;
}

TEST(GrantToolsTest, FlagsAndExportFormatsFollowTheRows) {
    // Each row: the id, the name of every flag that is set, and the export format when there is one.
    const std::vector<std::string> expected = {
        "qx_funding_call_analyser needsCall export=docx",
        "qx_eligibility_checker needsCall needsApplicantFacts",
        "qx_grant_proposal_developer needsCall export=docx",
        "qx_aims_impact_writer needsCall export=docx",
        "qx_budget_justification needsCall budget export=xlsx",
        "qx_work_package_planner",
        "qx_milestone_planner",
        "qx_risk_assessment",
        "qx_grant_proposal_reviewer needsCall export=docx",
    };
    std::vector<std::string> rows;
    for (const GrantTool& tool : grantTools()) rows.push_back(describe(tool));
    EXPECT_EQ(rows, expected);
}

TEST(GrantToolsTest, DefaultIsTheFundingCallAnalyser) {
    EXPECT_EQ(kDefaultGrantToolId, grantTools().front().id);
    EXPECT_EQ(grantToolById(kDefaultGrantToolId).label, "Funding Call Analyser");
}

}  // namespace
}  // namespace quillon
