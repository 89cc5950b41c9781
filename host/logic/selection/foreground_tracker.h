// Remembers the last top-level window of another application that came to the foreground, so a
// capture started while the host itself is in front still knows where the user was working.
// Owned by the selection component; fed by the system's foreground event on the platform
// thread (the only thread that touches it).
#pragma once

#include "host/logic/selection/selection_system_api.h"

namespace quillon::host {

class ForegroundTracker {
public:
    ForegroundTracker(const SelectionSystemApi& api, WindowHandle hostWindow)
        : _api(api), _hostWindow(hostWindow) {}

    // Starts from the current foreground window unless it is one of the host's.
    void rememberCurrent();
    // A foreground change: remembers the window's root, ignoring the host's own windows.
    void onForegroundEvent(WindowHandle window);
    WindowHandle remembered() const { return _remembered; }

    // The host window, a window under it, or any window of the host's process.
    bool isHostWindow(WindowHandle window) const;

private:
    const SelectionSystemApi& _api;
    WindowHandle _hostWindow;
    WindowHandle _remembered = 0;
};

}  // namespace quillon::host
