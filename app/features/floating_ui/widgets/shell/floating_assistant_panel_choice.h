// What the floating window's panel shows for one shell state. One table (panelRows) holds a row
// per kind of panel, in the order the rows are tried: the modes first, then the selection
// workbench by category, the general workbench (askAi or no category) last. A row decides the
// panel's identity key and the arguments of its view from the state; its builder makes the view
// and its apply brings a view made for the same key up to newer arguments.
//
// A row without a key keeps its view while that row stays shown; a keyed row's view is built
// afresh whenever the key changes (another context tool opened in the same category), so the
// view's local state goes with the old key. Rows whose view is not built yet show
// PlaceholderWorkspace with the row's title; each view that lands replaces its row's builder
// and nothing else of the row. Every builder also gets the provider container, where workspaces
// find their services. Pure functions over the state; UI thread (the builders make widgets).
#pragma once

#include "app/features/floating_ui/floating_shell_state.h"
#include "app/features/floating_ui/models/floating_ui_mode.h"
#include "app/core/api/records/personal_app_summary.h"
#include "app/features/text_capture/selection_context.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace quillon {

class AskTextHolder;
class FloatingShellController;
class ProviderContainer;

// The views the panel can show, one per row of the table.
enum class PanelKind {
    nothing,
    floatingMenu,
    commandPalette,
    researchProjectsWorkspace,
    meetingWorkspace,
    personalAppsPanel,
    settingsPanel,
    catalogLabPanel,
    usageMeterPanel,
    documentWorkspace,
    designWorkspace,
    documentReviewWorkspace,
    grantsWorkspace,
    commsWorkspace,
    dataWorkspace,
    taskExtractorPanel,
    presentationStudioPanel,
    officeAssistantPanel,
    writingPreview,
    selectionWorkbench,
};

// The view's name as the code spells it ("FloatingMenu").
const char* panelKindName(PanelKind kind);

// Where a panel's Back leads.
enum class PanelBack { none, menu, settings };

// The arguments a row decided for its view, by name; each view reads the ones it takes.
struct PanelArguments {
    PanelBack back = PanelBack::none;
    // The note-taker's own control that closes the window.
    bool withCollapse = false;
    std::optional<AssistantCategory> category = std::nullopt;
    // The tool the view opens on: the context tool, or the row's default for ids that are not
    // backend tools ("qx_" …).
    QString toolId = {};
    // The captured text, "" without a context.
    QString text = {};
    std::optional<SelectionContext> context = std::nullopt;
    std::vector<PersonalAppSummary> personalApps = {};
    // Documents: the segment ("literature" or "read") and the reader's action ("ask" or
    // "summarise").
    QString segment = {};
    QString action = {};
    // Presentations: the context's source label, "" without one.
    QString sourceLabel = {};
    // The title a placeholder or a workbench shows.
    QString title = {};
    // The menu: the last capture's failure, when it ended without text (never for a cancel).
    std::optional<QString> failure = std::nullopt;

    bool operator==(const PanelArguments&) const = default;
};

// What every builder gets from the root besides the arguments. All outlive the views built.
struct PanelServices {
    FloatingShellController& shell;
    ProviderContainer& container;
    // The focus request of panels with text fields.
    std::function<void()> onFieldTap = {};
    // The workbench's Ask text; may be null where no workbench is built (tests of the table).
    AskTextHolder* askText = nullptr;
};

struct PanelRow {
    PanelKind kind = PanelKind::nothing;
    // The state's mode this row serves; for the selection workbench also the categories
    // (empty: every category, and none).
    FloatingUiMode mode = FloatingUiMode::collapsed;
    std::vector<AssistantCategory> categories = {};
    // Absent for rows without a key.
    std::function<std::optional<QString>(const FloatingShellState&)> key = {};
    std::function<PanelArguments(const FloatingShellState&)> arguments = {};
    // Absent for the collapsed row, which shows nothing.
    std::function<QWidget*(const PanelArguments&, const PanelServices&)> build = {};
    // Brings a view this row built up to newer arguments; absent when the view takes them only
    // once.
    std::function<void(QWidget*, const PanelArguments&, const PanelServices&)> apply = {};
};

// Every row, in the order they are tried.
const std::vector<PanelRow>& panelRows();

struct FloatingAssistantPanelChoice {
    const PanelRow* row = nullptr;
    PanelKind kind = PanelKind::nothing;
    std::optional<QString> key;
    PanelArguments arguments;

    // The content's identity in the frame: the same for two states exactly when the root keeps
    // the content (same row, same key).
    QString identity() const;
};

// The row that serves `state` and what it decided.
FloatingAssistantPanelChoice panelFor(const FloatingShellState& state);

// Whether the panel frame shows the size controls (the resize grip) for this mode.
bool isWorkspaceMode(FloatingUiMode mode);

}  // namespace quillon
