// What the floating window's panel shows for one shell state: the panel's identity key, how to
// build its content and how to bring existing content up to a newer state. While the key stays
// the same the root keeps the content widget (and its local state) and only refreshes it; a new
// key builds the content afresh. Every action of a panel ends in the shell controller.
//
// The category menu and the tool workbench show a placeholder with their title and Back until
// their own views exist; the other modes show PlaceholderWorkspace. Each later view replaces one
// row of panelFor. Pure functions; UI thread (the builders make widgets).
#pragma once

#include "app/features/floating_ui/floating_shell_state.h"
#include "app/features/floating_ui/models/floating_ui_mode.h"

#include <QString>

#include <functional>

class QWidget;

namespace quillon {

class FloatingShellController;

struct FloatingAssistantPanelChoice {
    // Empty for collapsed: no panel.
    QString key;
    std::function<QWidget*()> build = {};
    // Brings content made by `build` (for the same key) up to the state; may be empty.
    std::function<void(QWidget*)> refresh = {};
};

// The panel for `state`; its actions call `shell`, which must outlive the content built.
FloatingAssistantPanelChoice panelFor(const FloatingShellState& state, FloatingShellController& shell);

// Whether the panel frame shows the size controls (the resize grip) for this mode.
bool isWorkspaceMode(FloatingUiMode mode);

}  // namespace quillon
