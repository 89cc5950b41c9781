#include "app/features/floating_ui/widgets/base/workspace_dialog_host.h"

#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"

#include <QWidget>

namespace quillon {

QWidget* workspaceOf(QWidget* caller) {
    if (!caller) return nullptr;
    for (QWidget* w = caller; w; w = w->parentWidget()) {
        if (qobject_cast<FloatingAssistantPanel*>(w->parentWidget())) return w;
        if (w->isWindow()) return w;
    }
    return caller->window();
}

PanelDialogHost* workspaceDialogHost(QWidget* caller) { return PanelDialogHost::forPanel(workspaceOf(caller)); }

}  // namespace quillon
