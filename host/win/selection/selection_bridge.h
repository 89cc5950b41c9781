// The host's selection component: answers the channel "quillon/selection" (capture the text
// selected in the application the user was working in, validate and replace it, copy text to
// the clipboard) and keeps track of the last foreground application. Owned by EngineHostWindow,
// created after the window-host component and destroyed before it; platform thread only.
// Only one instance lives at a time (the system's foreground callback finds it through a
// process-wide pointer).
#pragma once

#include "engine/core/messenger.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <memory>

namespace quillon::host {

class SelectionBridge {
public:
    struct Options {
        // Off only in tests that stand in for UI Automation themselves.
        bool withAutomation = true;
    };

    SelectionBridge(HWND window, quillon::engine::BinaryMessenger& messenger);
    SelectionBridge(HWND window, quillon::engine::BinaryMessenger& messenger, Options options);
    ~SelectionBridge();
    SelectionBridge(const SelectionBridge&) = delete;
    SelectionBridge& operator=(const SelectionBridge&) = delete;

    // The top-level window of another application that was last in the foreground, or null.
    HWND rememberedWindow() const;
    bool hasAutomation() const;

private:
    static void CALLBACK onForegroundEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG objectId,
                                           LONG childId, DWORD thread, DWORD time);
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace quillon::host
