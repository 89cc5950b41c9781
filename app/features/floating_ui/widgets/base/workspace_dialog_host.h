// workspaceDialogHost: where a view's in-panel dialogs and sheets open. The host lies over the
// workspace the view is part of (the child of a widget marked as the workspaces' host: the
// panel frame marks itself), so a dialog covers that workspace and goes with it when the panel
// shows another one. A view outside any marked host (a sample or a test's bare widget) uses its
// top-level widget.
//
// UI thread only.
#pragma once

class QWidget;

namespace quillon {

class PanelDialogHost;

// Marks `host` as the widget whose children are the workspaces.
void markAsWorkspaceHost(QWidget* host);
// The workspace `caller` belongs to (null for a null caller).
QWidget* workspaceOf(QWidget* caller);
// That workspace's dialog host, made on first use.
PanelDialogHost* workspaceDialogHost(QWidget* caller);

}  // namespace quillon
