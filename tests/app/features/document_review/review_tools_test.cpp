/*
 * Pins the table of review tools row by row, so adding, dropping, moving or reflagging a tool
 * fails here until the expected list is changed with it. Each tool is flattened into one line of
 * text and the whole list is compared at once, which checks order and count along with the values.
 * A second test ties the default id to the front row.
 */
#include "app/features/document_review/review_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon {
namespace {

// Flags are appended in a fixed order, commentsOnly, multiFile, board, so the expected strings
// must name them in that order. A group other than manuscript reads as thesis.
std::string describe(const ReviewTool& tool) {
    std::string row = tool.id.toStdString();
    row += tool.group == ReviewToolGroup::manuscript ? " manuscript" : " thesis";
    if (tool.commentsOnly) row += " commentsOnly";
    if (tool.multiFile) row += " multiFile";
    if (tool.board) row += " board";
    return row;
}

TEST(ReviewToolsTest, GroupsAndFlagsFollowTheRows) {
    // Each row: the id, the group, then the name of every flag that is set.
    const std::vector<std::string> expected = {
        "qx_manuscript_reviewer manuscript",
        "qx_section_critic manuscript",
        "qx_methodology_checker manuscript",
        "qx_figure_table_reviewer manuscript",
        "qx_journal_readiness_checker manuscript",
        "qx_reviewer_comment_analyser manuscript commentsOnly",
        "qx_response_to_reviewers manuscript commentsOnly",
        "qx_revision_tracker manuscript board",
        "qx_proposal_reviewer thesis",
        "qx_chapter_reviewer thesis",
        "qx_coherence_checker thesis multiFile",
        "qx_progress_tracker thesis board",
        "qx_supervisor_feedback_interpreter thesis commentsOnly",
        "qx_viva_preparation thesis",
        "qx_thesis_readiness_checker thesis multiFile",
        "qx_corrections_manager thesis board",
    };
    std::vector<std::string> rows;
    for (const ReviewTool& tool : reviewTools()) rows.push_back(describe(tool));
    EXPECT_EQ(rows, expected);
}

TEST(ReviewToolsTest, DefaultIsTheManuscriptReviewer) {
    EXPECT_EQ(kDefaultReviewToolId, reviewTools().front().id);
    EXPECT_EQ(reviewToolById(kDefaultReviewToolId).label, "Manuscript Reviewer");
}

}  // namespace
}  // namespace quillon
