// The project tool catalog: every research tool a project can run, in one list of 71 entries
// merged from the writing, literature, design, review, statistics, grants and communication
// tool tables, in that order and in each table's own row order. The research projects
// workspace and its backend operations read it for the tool picker, the category filter and the
// display name of a stored tool id.
//
// Built once, on first use, from the source tables (never a second list of ids), and never
// changed. The catalog and its by-id index are function-local statics, so their initialisation
// is thread-safe; every function here may be called from any thread.
#pragma once

#include "app/core/kit/json.h"
#include "app/core/kit/mini_app_option.h"
#include "app/features/research_projects/project_tool_category.h"
#include "app/features/research_projects/project_tool_entry.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

namespace quillon {

// All 71 entries. The list is shared and read-only; a copy that is changed detaches from it.
const QList<ProjectToolEntry>& projectToolCatalog();
// The entry with exactly this id, or null; through a hash index, not a scan.
const ProjectToolEntry* projectToolById(QStringView id);
// The label of the entry with this id; the id itself when no entry has it.
QString projectToolDisplayName(QStringView id);
// The display name of an analysis's tool: the catalog label of its app_id, the
// id itself when the catalog has no such tool, empty when the analysis has no
// app_id.
QString analysisToolName(const Json& analysis);
// `all`: the shared catalog itself (no entries copied). Any other value: a new list of that
// category's entries in catalog order, which belongs to the caller; empty for a value outside
// the enumeration.
QList<ProjectToolEntry> projectToolsFor(ProjectToolCategory category);
// One picker option per entry of `projectToolsFor(category)`, in the same order; the
// description leads with the entry's own category label, never with "All".
std::vector<MiniAppOption> projectToolOptions(ProjectToolCategory category);

}  // namespace quillon
