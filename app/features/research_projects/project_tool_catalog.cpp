#include "app/features/research_projects/project_tool_catalog.h"

#include "app/core/api/records/research_project_record.h"
#include "app/features/comms/comms_tools.h"
#include "app/features/document_review/review_tools.h"
#include "app/features/grants/grant_tools.h"
#include "app/features/literature/literature_tools.h"
#include "app/features/research_design/design_tools.h"
#include "app/features/statistics/stats_tools.h"
#include "app/features/writing/writing_tools.h"

#include <QHashFunctions>

#include <functional>
#include <unordered_map>

namespace quillon {
namespace {

// Only the id, the display name and the description of a row reach the catalog; flags, options,
// groups and export formats stay with the row's own workspace.
template <typename Row>
void appendRows(QList<ProjectToolEntry>& catalog, const std::vector<Row>& rows, QString Row::*name,
                ProjectToolCategory category, Icon icon) {
    for (const Row& row : rows) catalog.append({row.id, row.*name, row.description, category, icon});
}

QList<ProjectToolEntry> buildCatalog() {
    QList<ProjectToolEntry> catalog;
    appendRows(catalog, writingTools(), &WritingTool::label, ProjectToolCategory::writing,
               Icon::editNoteOutlined);
    appendRows(catalog, literatureTools(), &LiteratureTool::label, ProjectToolCategory::literature,
               Icon::articleOutlined);
    appendRows(catalog, designTools(), &DesignTool::label, ProjectToolCategory::design,
               Icon::architectureOutlined);
    appendRows(catalog, reviewTools(), &ReviewTool::label, ProjectToolCategory::review,
               Icon::rateReviewOutlined);
    appendRows(catalog, statsTools(), &StatsTool::name, ProjectToolCategory::statistics,
               Icon::queryStatsOutlined);
    appendRows(catalog, grantTools(), &GrantTool::label, ProjectToolCategory::grants,
               Icon::accountBalanceOutlined);
    appendRows(catalog, commsTools(), &CommsTool::label, ProjectToolCategory::comms,
               Icon::campaignOutlined);
    return catalog;
}

// Hashes a QString key and a QStringView probe alike, so a look-up allocates nothing.
struct IdHash {
    using is_transparent = void;
    size_t operator()(QStringView id) const noexcept { return qHash(id); }
};

using CatalogIndex = std::unordered_map<QString, const ProjectToolEntry*, IdHash, std::equal_to<>>;

const CatalogIndex& catalogIndex() {
    static const CatalogIndex index = [] {
        CatalogIndex byId;
        // The first entry with an id keeps it, so the index always agrees with the list and the
        // picker, which show the first one as well.
        for (const ProjectToolEntry& entry : projectToolCatalog()) byId.try_emplace(entry.id, &entry);
        return byId;
    }();
    return index;
}

}  // namespace

const QList<ProjectToolEntry>& projectToolCatalog() {
    static const QList<ProjectToolEntry> catalog = buildCatalog();
    return catalog;
}

const ProjectToolEntry* projectToolById(QStringView id) {
    const CatalogIndex& index = catalogIndex();
    const auto found = index.find(id);
    return found != index.end() ? found->second : nullptr;
}

QString projectToolDisplayName(QStringView id) {
    const ProjectToolEntry* entry = projectToolById(id);
    return entry != nullptr ? entry->label : id.toString();
}

QString analysisToolName(const Json& analysis) {
    if (!analysis.is_object()) return {};
    const auto id = analysis.find("app_id");
    if (id == analysis.end() || id->is_null()) return {};
    return projectToolDisplayName(recordText(analysis, "app_id"));
}

QList<ProjectToolEntry> projectToolsFor(ProjectToolCategory category) {
    const QList<ProjectToolEntry>& catalog = projectToolCatalog();
    if (category == ProjectToolCategory::all) return catalog;
    QList<ProjectToolEntry> entries;
    for (const ProjectToolEntry& entry : catalog) {
        if (entry.category == category) entries.append(entry);
    }
    return entries;
}

std::vector<MiniAppOption> projectToolOptions(ProjectToolCategory category) {
    const QString separator = QStringLiteral(" \u00B7 ");
    // Const, so that walking the list shared with the catalog does not detach it.
    const QList<ProjectToolEntry> entries = projectToolsFor(category);
    std::vector<MiniAppOption> options;
    options.reserve(entries.size());
    for (const ProjectToolEntry& entry : entries) {
        const QString description = projectToolCategoryLabel(entry.category) + separator + entry.description;
        options.push_back({entry.id, entry.label, description, entry.icon});
    }
    return options;
}

}  // namespace quillon
