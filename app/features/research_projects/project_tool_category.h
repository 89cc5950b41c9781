// The categories of the project tool catalog: one per source tool table, plus `all`, which
// filters nothing and is carried by no entry. The research projects workspace names them on
// screen by `projectToolCategoryLabel`.
//
// Constant data; any thread.
#pragma once

#include <QString>

#include <array>

namespace quillon {

enum class ProjectToolCategory { all, writing, literature, design, review, statistics, grants, comms };

// Every value, in the order the workspace offers them.
inline constexpr std::array<ProjectToolCategory, 8> kProjectToolCategories = {
    ProjectToolCategory::all,    ProjectToolCategory::writing, ProjectToolCategory::literature,
    ProjectToolCategory::design, ProjectToolCategory::review,  ProjectToolCategory::statistics,
    ProjectToolCategory::grants, ProjectToolCategory::comms,
};

// "All", "Writing", …; empty for a value outside the enumeration.
QString projectToolCategoryLabel(ProjectToolCategory category);

}  // namespace quillon
