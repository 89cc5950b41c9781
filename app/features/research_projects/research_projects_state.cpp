/*
 * Derives answers from one snapshot: the two tool checks compare the chosen id exactly, and
 * projectList reads a member of the open project.
 */
#include "app/features/research_projects/research_projects_state.h"

#include "app/core/api/records/research_project_record.h"

namespace quillon {

bool isReviewerPairTool(const QString& appId) {
    return appId == QLatin1String("qx_reviewer_response_drafter") || appId == QLatin1String("qx_response_to_reviewers");
}

bool ResearchProjectsState::needsReviewerPair() const { return isReviewerPairTool(appId); }

bool ResearchProjectsState::needsAbstractStyle() const { return appId == QLatin1String("qx_abstract_writer"); }

std::vector<Json> ResearchProjectsState::projectList(const char* key) const {
    // The dereference below needs an open project.
    if (!project) return {};
    return recordList(*project, key);
}

}  // namespace quillon
