// Brings another application's window to the foreground and tells whether the foreground
// belongs to a given window. Used by the clipboard copy and the controlled paste; runs on the
// platform thread and blocks for its waits (at most 40 x 16 ms for a held mouse button).
#pragma once

#include "host/logic/selection/selection_system_api.h"

#include <chrono>

namespace quillon::host {

class WindowActivator {
public:
    static constexpr std::chrono::milliseconds kMouseReleasePoll{16};
    static constexpr int kMouseReleasePolls = 40;

    explicit WindowActivator(const SelectionSystemApi& api) : _api(api) {}

    // A drag in progress would turn activation into a drop; wait (bounded) for the button.
    void waitForMouseRelease() const;
    // The root ancestor, or the window itself when it has none.
    WindowHandle rootOrSelf(WindowHandle window) const;
    // True when the foreground is now `window`, its root, or a window under that root.
    bool bringToFront(WindowHandle window) const;
    // The foreground window is `target`, or its root is `target` or `target`'s root.
    bool foregroundBelongsTo(WindowHandle target) const;

private:
    const SelectionSystemApi& _api;
};

}  // namespace quillon::host
