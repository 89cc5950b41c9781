/*
 * Holds the fixed table of review tools and the two lookups over it. Both search the same rows but
 * treat an unknown id differently: reviewToolById substitutes the first row, while isReviewToolId
 * reports that there is no match. A caller that must tell a real id from a substituted one has to
 * ask isReviewToolId.
 */
#include "app/features/document_review/review_tools.h"

#include "app/core/kit/tool_rows.h"

namespace quillon {

// Row order carries meaning: the manuscript rows stand together before the thesis rows, and the
// first row is the lookup's fallback. It must remain "qx_manuscript_reviewer" to agree with
// kDefaultReviewToolId.
const std::vector<ReviewTool>& reviewTools() {
    // The three flags are set by position and share one type, so swapping two still compiles and
    // silently changes which inputs a tool gets. No row sets more than one: "qx_revision_tracker"
    // ends in false, false, true and is a board tool, while "qx_coherence_checker" ends in false,
    // true, false and takes several files.
    static const std::vector<ReviewTool> tools = {
        // id, label, description; group, commentsOnly, multiFile, board
        {QStringLiteral("qx_manuscript_reviewer"), QStringLiteral("Manuscript Reviewer"),
         QStringLiteral("Sectioned scientific review with major vs editorial issues."),
         ReviewToolGroup::manuscript, false, false, false},
        {QStringLiteral("qx_section_critic"), QStringLiteral("Section Critic"),
         QStringLiteral("Critique a focused section with source passages."),
         ReviewToolGroup::manuscript, false, false, false},
        {QStringLiteral("qx_methodology_checker"), QStringLiteral("Methodology Checker"),
         QStringLiteral("Methods completeness checklist."),
         ReviewToolGroup::manuscript, false, false, false},
        {QStringLiteral("qx_figure_table_reviewer"), QStringLiteral("Figure & Table Reviewer"),
         QStringLiteral("Caption/reference consistency (text-only)."),
         ReviewToolGroup::manuscript, false, false, false},
        {QStringLiteral("qx_journal_readiness_checker"), QStringLiteral("Journal Readiness Checker"),
         QStringLiteral("Readiness vs supplied or generic guidelines."),
         ReviewToolGroup::manuscript, false, false, false},
        {QStringLiteral("qx_reviewer_comment_analyser"), QStringLiteral("Reviewer Comment Analyser"),
         QStringLiteral("Extract actions from reviewer comments."),
         ReviewToolGroup::manuscript, true, false, false},
        {QStringLiteral("qx_response_to_reviewers"), QStringLiteral("Response to Reviewers"),
         QStringLiteral("Point-by-point letter; no invented revisions."),
         ReviewToolGroup::manuscript, true, false, false},
        {QStringLiteral("qx_revision_tracker"), QStringLiteral("Revision Tracker"),
         QStringLiteral("Track revisions; complete only with evidence."),
         ReviewToolGroup::manuscript, false, false, true},
        {QStringLiteral("qx_proposal_reviewer"), QStringLiteral("Research Proposal Reviewer"),
         QStringLiteral("Criteria-based proposal review."),
         ReviewToolGroup::thesis, false, false, false},
        {QStringLiteral("qx_chapter_reviewer"), QStringLiteral("Thesis Chapter Reviewer"),
         QStringLiteral("Grounded chapter critique."),
         ReviewToolGroup::thesis, false, false, false},
        {QStringLiteral("qx_coherence_checker"), QStringLiteral("Thesis Coherence Checker"),
         QStringLiteral("Cross-chapter consistency."),
         ReviewToolGroup::thesis, false, true, false},
        {QStringLiteral("qx_progress_tracker"), QStringLiteral("Research Progress Tracker"),
         QStringLiteral("Milestone board with evidence-gated completion."),
         ReviewToolGroup::thesis, false, false, true},
        {QStringLiteral("qx_supervisor_feedback_interpreter"), QStringLiteral("Supervisor Feedback Interpreter"),
         QStringLiteral("Actions from supervisor feedback."),
         ReviewToolGroup::thesis, true, false, false},
        {QStringLiteral("qx_viva_preparation"), QStringLiteral("Viva Preparation Assistant"),
         QStringLiteral("Likely viva questions from thesis text."),
         ReviewToolGroup::thesis, false, false, false},
        {QStringLiteral("qx_thesis_readiness_checker"), QStringLiteral("Thesis Readiness Checker"),
         QStringLiteral("Submission readiness checklist."),
         ReviewToolGroup::thesis, false, true, false},
        {QStringLiteral("qx_corrections_manager"), QStringLiteral("Corrections Manager"),
         QStringLiteral("Correction register; complete only with evidence."),
         ReviewToolGroup::thesis, false, false, true},
    };
    return tools;
}

// Returns a reference into the static table, so it stays valid after the call. An empty or
// misspelt id yields the manuscript reviewer, with no sign that a substitution took place.
const ReviewTool& reviewToolById(QStringView id) { return toolRowOrFirst(reviewTools(), id); }

// Looks for the row without the fallback, so an unknown id gives false here.
bool isReviewToolId(QStringView id) { return findToolRow(reviewTools(), id) != nullptr; }

}  // namespace quillon
