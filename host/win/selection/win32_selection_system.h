// The real system behind SelectionSystemApi: Win32 windows and messages, input, the clipboard
// (with a message-only window of its own as owner, so pasted text can be rendered on demand),
// UI Automation and Office automation. Owned by SelectionBridge; platform thread only (the
// console control handler it installs runs on a system thread and reads one atomic flag).
#pragma once

#include "host/logic/selection/selection_system_api.h"
#include "host/win/platform/com_ptr.h"
#include "host/win/selection/uia_client.h"

#include <windows.h>

#include <chrono>

namespace quillon::host {

class Win32SelectionSystem {
public:
    // A message to another program's window gives up after this long, and at once when the
    // receiving thread is hung.
    static constexpr std::chrono::milliseconds kMessageTimeout{2000};

    // `hostWindow` is the host's top-level window (not owned). Creates the UI Automation client
    // unless `withAutomation` is false; without one every automation call fails softly.
    explicit Win32SelectionSystem(HWND hostWindow, bool withAutomation = true);
    ~Win32SelectionSystem();
    Win32SelectionSystem(const Win32SelectionSystem&) = delete;
    Win32SelectionSystem& operator=(const Win32SelectionSystem&) = delete;

    const SelectionSystemApi& api() const { return _api; }
    bool hasAutomation() const { return static_cast<bool>(_automation); }
    // The window that owns what the host puts on the clipboard.
    HWND clipboardOwner() const { return _clipboardOwner; }

    static WindowHandle handleOf(HWND window);
    static HWND windowOf(WindowHandle handle);

private:
    static LRESULT CALLBACK clipboardOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void renderOffered();
    void releaseOffered();
    void buildApi();

    HWND _hostWindow;
    HWND _clipboardOwner = nullptr;
    ComPtr<uia::Automation> _automation;
    HGLOBAL _offered = nullptr;
    bool _offeredTaken = false;
    SelectionSystemApi _api;
};

}  // namespace quillon::host
