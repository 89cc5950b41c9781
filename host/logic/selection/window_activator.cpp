/*
 * Activates a window of another application and judges success by reading the foreground back,
 * since activateWindow returns nothing. Both checks compare root ancestors, so a child control
 * counts as its top-level window. The object only refers to the function table, which must outlive
 * it.
 */
#include "host/logic/selection/window_activator.h"

namespace quillon::host {

void WindowActivator::waitForMouseRelease() const {
    // The button is tested before each sleep, so one already released costs no wait; one held past
    // the last poll does not stop the activation.
    for (int i = 0; i < kMouseReleasePolls && _api.leftMouseButtonDown(); ++i) {
        _api.sleep(kMouseReleasePoll);
    }
}

WindowHandle WindowActivator::rootOrSelf(WindowHandle window) const {
    if (window == 0) return 0;
    const WindowHandle root = _api.rootAncestor(window);
    return root != 0 ? root : window;
}

bool WindowActivator::bringToFront(WindowHandle window) const {
    if (window == 0 || !_api.isWindow(window)) return false;
    waitForMouseRelease();
    const WindowHandle root = rootOrSelf(window);
    _api.activateWindow(root, window);
    const WindowHandle foreground = _api.foregroundWindow();
    if (foreground == 0) return false;
    return foreground == root || foreground == window || rootOrSelf(foreground) == root;
}

bool WindowActivator::foregroundBelongsTo(WindowHandle target) const {
    const WindowHandle foreground = _api.foregroundWindow();
    if (foreground == 0 || target == 0) return false;
    const WindowHandle foregroundRoot = rootOrSelf(foreground);
    return foreground == target || foregroundRoot == target || foregroundRoot == rootOrSelf(target);
}

}  // namespace quillon::host
