// ResearchProjectsState: one immutable snapshot of the research projects
// workspace — the text of its nine fields, the project list, the open project,
// the tab, the tool choice, the run's options, the busy flag, the status and
// error lines and the last run's result.
//
// Published by ResearchProjectsController on every change; the workspace view
// applies each one to its existing widgets. The project list and the open
// project are shared, read-only JSON values, so a snapshot is cheap to copy
// however large the project's history is, and a view can tell by pointer
// whether they changed. Plain value; UI thread.
#pragma once

#include "app/core/api/records/research_project_record.h"
#include "app/core/kit/json.h"
#include "app/features/research_projects/project_tool_category.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace quillon {

// The workspace's text fields. The first five are the project's framing, in the
// order of the record's members (kFramingKeys).
enum class ProjectField { title, discipline, problem, questions, objectives, note, task, instruction, evidence };
inline constexpr std::size_t kProjectFieldCount = 9;

// The detail tabs, in the order of the strip.
inline constexpr char kTabOverview[] = "overview";
inline constexpr char kTabDocuments[] = "documents";
inline constexpr char kTabNotes[] = "notes";
inline constexpr char kTabAnalyses[] = "analyses";
inline constexpr char kTabOutputs[] = "outputs";
inline constexpr char kTabProgress[] = "progress";
inline constexpr char kTabRun[] = "run";

inline constexpr char kDefaultProjectTool[] = "qx_research_question_builder";
inline constexpr char kAbstractStructured[] = "structured";
inline constexpr char kAbstractUnstructured[] = "unstructured";

struct ResearchProjectsState {
    std::array<QString, kProjectFieldCount> fields;
    // The framing as last loaded from the backend: a reload of the same project
    // refreshes only the fields that still hold these texts, so edits the user
    // has not saved survive it.
    ProjectFraming loadedFraming;

    // The list's project entries (objects), in reply order.
    std::shared_ptr<const std::vector<Json>> projects = std::make_shared<const std::vector<Json>>();
    // The open project (an object), or null.
    std::shared_ptr<const Json> project;
    std::optional<QString> selectedId;

    QString tab = QString::fromLatin1(kTabOverview);
    QString appId = QString::fromLatin1(kDefaultProjectTool);
    ProjectToolCategory category = ProjectToolCategory::all;
    QString abstractStyle = QString::fromLatin1(kAbstractStructured);
    bool useProjectContext = true;

    bool busy = false;
    QString status;
    std::optional<QString> error;

    // The last run: its analysis, its text, and the tool it ran (id and display
    // name), which a save and a download keep whatever tool is chosen afterwards.
    std::optional<QString> lastAnalysisId;
    std::optional<QString> resultText;
    std::optional<QString> resultLabel;
    std::optional<QString> resultAppId;

    const QString& field(ProjectField which) const { return fields[static_cast<std::size_t>(which)]; }
    QString& field(ProjectField which) { return fields[static_cast<std::size_t>(which)]; }

    // A project is open: the detail pane, the tab strip and the Run action show.
    bool hasOpenProject() const { return selectedId.has_value() && project != nullptr; }
    // The chosen tool asks for reviewer comments and revision evidence.
    bool needsReviewerPair() const;
    // The chosen tool asks for an abstract style.
    bool needsAbstractStyle() const;
    // The list member of the open project (empty without one).
    std::vector<Json> projectList(const char* key) const;

    bool operator==(const ResearchProjectsState&) const = default;
};

// Whether a tool takes the reviewer comments and revision evidence pair.
bool isReviewerPairTool(const QString& appId);

}  // namespace quillon
