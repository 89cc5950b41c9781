/*
 * Turns a category into its on-screen label with one switch case per enumerator.
 */
#include "app/features/research_projects/project_tool_category.h"

namespace quillon {

QString projectToolCategoryLabel(ProjectToolCategory category) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a category added without a label.
    switch (category) {
    case ProjectToolCategory::all: return QStringLiteral("All");
    case ProjectToolCategory::writing: return QStringLiteral("Writing");
    case ProjectToolCategory::literature: return QStringLiteral("Literature");
    case ProjectToolCategory::design: return QStringLiteral("Design");
    case ProjectToolCategory::review: return QStringLiteral("Review");
    case ProjectToolCategory::statistics: return QStringLiteral("Statistics");
    case ProjectToolCategory::grants: return QStringLiteral("Grants");
    case ProjectToolCategory::comms: return QStringLiteral("Comms");
    }
    return {};
}

}  // namespace quillon
