/*
 * Puts an event filter on the whole application while recording and turns key presses in one
 * window into bindings. Installing and removing both go through setActive, which the destructor
 * calls too.
 */
#include "app/features/floating_ui/widgets/shell/hotkey_capture_scope.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace quillon {

HotkeyCaptureScope::HotkeyCaptureScope(QWidget* scope, std::function<void(HotkeyBinding)> onBinding)
    : QObject(scope), _scope(scope), _onBinding(std::move(onBinding)) {}

HotkeyCaptureScope::~HotkeyCaptureScope() { setActive(false); }

void HotkeyCaptureScope::setActive(bool active) {
    // A repeated call must change nothing, so destroying an idle scope leaves the application
    // untouched.
    if (active == _active) return;
    _active = active;
    if (active) {
        qApp->installEventFilter(this);
        if (_scope) _scope->setFocus(Qt::OtherFocusReason);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool HotkeyCaptureScope::eventFilter(QObject* watched, QEvent* event) {
    // Qt also sends key presses to objects that are not widgets, such as the QWindow, so this
    // check must precede the cast.
    if (event->type() != QEvent::KeyPress || !_scope || !watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != _scope->window()) return false;
    const std::optional<HotkeyBinding> binding = HotkeyBinding::fromKeyEvent(*static_cast<QKeyEvent*>(event));
    if (!binding) return false;
    // The call may end the recording (and with it this filter) before it returns.
    const auto onBinding = _onBinding;
    if (onBinding) onBinding(*binding);
    return true;
}

}  // namespace quillon
