/*
 * Keeps one handle, filtered through isHostWindow. When the host is in front, rememberCurrent
 * clears it to 0, while onForegroundEvent leaves the earlier window in place.
 */
#include "host/logic/selection/foreground_tracker.h"

#include "host/logic/selection/window_activator.h"

namespace quillon::host {

bool ForegroundTracker::isHostWindow(WindowHandle window) const {
    if (window == 0) return false;
    if (window == _hostWindow || WindowActivator(_api).rootOrSelf(window) == _hostWindow) return true;
    const std::uint32_t owner = _api.windowProcessId(window);
    // An owner of 0 counts as unknown and does not make the window the host's.
    return owner != 0 && owner == _api.currentProcessId();
}

void ForegroundTracker::rememberCurrent() {
    const WindowHandle foreground = _api.foregroundWindow();
    _remembered = isHostWindow(foreground) ? 0 : foreground;
}

void ForegroundTracker::onForegroundEvent(WindowHandle window) {
    if (window == 0 || isHostWindow(window)) return;
    _remembered = WindowActivator(_api).rootOrSelf(window);
}

}  // namespace quillon::host
