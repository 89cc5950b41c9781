/*
 * Finds the widget a dialog covers by climbing parents from the caller until one sits directly
 * under a widget marked through a dynamic property, so marking must precede the lookup.
 */
#include "app/features/floating_ui/widgets/base/workspace_dialog_host.h"

#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"

#include <QVariant>
#include <QWidget>

namespace quillon {

namespace {

const char* const kWorkspaceHostProperty = "quillonWorkspaceHost";

bool isWorkspaceHost(const QWidget* widget) { return widget && widget->property(kWorkspaceHostProperty).toBool(); }

}  // namespace

void markAsWorkspaceHost(QWidget* host) { host->setProperty(kWorkspaceHostProperty, true); }

QWidget* workspaceOf(QWidget* caller) {
    if (!caller) return nullptr;
    for (QWidget* w = caller; w; w = w->parentWidget()) {
        // Tests the parent, so passing the host itself climbs past it.
        if (isWorkspaceHost(w->parentWidget())) return w;
        // A separate window ends the climb, even when its parent lies inside a workspace.
        if (w->isWindow()) return w;
    }
    return caller->window();
}

PanelDialogHost* workspaceDialogHost(QWidget* caller) { return PanelDialogHost::forPanel(workspaceOf(caller)); }

}  // namespace quillon
