/*
 * Pins the literature tool table by flattening each row to its id plus a multiSource mark, then
 * checks the default tool and the lookup by id against that same table.
 */
#include "app/features/literature/literature_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon {
namespace {

TEST(LiteratureToolsTest, MultiSourceToolsFollowTheRows) {
    // Each row: the id, then the name of every flag that is set.
    const std::vector<std::string> expected = {
        "qx_paper_summariser",
        "qx_critical_appraisal",
        "qx_literature_synthesiser multiSource",
        "qx_research_gap_finder multiSource",
        "qx_evidence_table_builder multiSource",
        "qx_thematic_mapper multiSource",
        "qx_citation_checker",
        "qx_reference_formatter",
        "qx_literature_review_drafter multiSource",
    };
    std::vector<std::string> rows;
    for (const LiteratureTool& tool : literatureTools()) {
        rows.push_back(tool.id.toStdString() + (tool.multiSource ? " multiSource" : ""));
    }
    EXPECT_EQ(rows, expected);
}

// Index 4 is the fifth row, qx_evidence_table_builder, so the default is not the first row here.
// The id qx_bias_validity_checker is in no row, and its lookup returns row 0 instead of failing.
TEST(LiteratureToolsTest, OpensOnTheEvidenceTableButFallsBackToTheFirstRow) {
    EXPECT_EQ(kDefaultLiteratureToolId, literatureTools().at(4).id);
    EXPECT_EQ(literatureToolById(kDefaultLiteratureToolId).label, "Evidence Table Builder");
    EXPECT_EQ(literatureToolById(u"qx_bias_validity_checker").id, "qx_paper_summariser");
    EXPECT_TRUE(isLiteratureToolId(kDefaultLiteratureToolId));
}

}  // namespace
}  // namespace quillon
