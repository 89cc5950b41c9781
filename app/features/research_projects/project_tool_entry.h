// One tool of the project tool catalog: the backend app id its own workspace runs, its display
// name and description as its source table gives them, the table it came from (never `all`)
// and that table's icon. Immutable once the catalog is built.
//
// Value type; any thread.
#pragma once

#include "app/core/kit/icon.h"
#include "app/features/research_projects/project_tool_category.h"

#include <QString>

namespace quillon {

struct ProjectToolEntry {
    QString id;
    QString label;
    QString description;
    ProjectToolCategory category = ProjectToolCategory::writing;
    Icon icon = Icon::editNoteOutlined;

    bool operator==(const ProjectToolEntry&) const = default;
};

}  // namespace quillon
