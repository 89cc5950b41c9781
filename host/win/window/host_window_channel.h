// The host's end of "quillon/windows_host": turns the main window into a borderless,
// non-activating, topmost overlay without a taskbar button, and serves the application's calls
// to show, hide, move and focus it, publish its clickable regions, register the global shortcut
// and read the monitors and the cursor. It owns the tray icon and its menu and tells the
// application about the shortcut, tray actions and display changes. Owned by EngineHostWindow,
// which offers it every window message first; platform thread only.
#pragma once

#include "engine/core/channels.h"
#include "host/logic/regions/click_through_regions.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillon::host {

inline constexpr char kWindowsHostChannelName[] = "quillon/windows_host";
// The tray icon's callback message.
inline constexpr UINT kTrayCallbackMessage = WM_APP + 20;
// The tray menu's commands.
inline constexpr UINT kTrayCommandShow = 40001;
inline constexpr UINT kTrayCommandHide = 40002;
inline constexpr UINT kTrayCommandSettings = 40003;
inline constexpr UINT kTrayCommandExit = 40004;
inline constexpr UINT kTrayIconId = 1;
// Our own identifier for the global shortcut, in the range RegisterHotKey leaves to applications
// (0x0000 to 0xBFFF).
inline constexpr int kHotkeyId = 0x5152;

class HostWindowChannel {
public:
    // `opaqueView`: the engine's view fills its whole window (EngineViewController::paintsOpaque).
    // The window's region then holds exactly the orb and the open panel, and nothing of the
    // window shows until the application first places or shows it: the window is created where
    // no layout put it, and its view would show there as a filled box.
    HostWindowChannel(HWND window, quillon::engine::BinaryMessenger& messenger, bool opaqueView = false);
    ~HostWindowChannel();
    HostWindowChannel(const HostWindowChannel&) = delete;
    HostWindowChannel& operator=(const HostWindowChannel&) = delete;

    void DispatchCall(const quillon::engine::MethodCall& call, std::unique_ptr<quillon::engine::MethodResult> result);
    // The message hook; true means the message is consumed.
    bool InterceptMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // The answer to WM_NCHITTEST: only the published rectangles take the mouse.
    LRESULT HitTest(LPARAM lparam) const;
    // Calls the application without waiting for its answer.
    void NotifyApp(const std::string& method, const quillon::engine::EncodableValue& argument = {});

    bool acceptsActivation() const { return _acceptsActivation; }
    bool hotkeyRegistered() const { return _hotkeyRegistered; }
    bool trayIconAdded() const { return _trayIconAdded; }

    // The window that owns the main window so it gets no taskbar button or Alt+Tab entry;
    // created on first need and kept for the process.
    static HWND HiddenOwnerWindow();

private:
    void SetRegions(const quillon::engine::EncodableValue& arguments);
    bool RegisterHotkey(const quillon::engine::EncodableValue& arguments);
    void UnregisterHotkey();
    void ShowNoActivate();
    void MoveNoActivate(const quillon::engine::EncodableValue& arguments);
    void SetAcceptsActivation(bool accepts);
    void FocusForTextInput();
    quillon::engine::EncodableValue WorkAreas() const;
    quillon::engine::EncodableValue CursorPosition() const;
    void AddTrayIcon();
    void RemoveTrayIcon();
    void ShowTrayMenu();
    void SetNoActivateStyle(bool noActivate);
    void RevealOnceApplicationPlaced();

    HWND _window;
    std::unique_ptr<quillon::engine::MethodChannel> _channel;
    bool _opaqueView;
    ClickThroughRegions _regions;
    // An opaque view's rectangles published before the application first placed the window;
    // applied once it has.
    std::optional<std::vector<HostRect>> _regionsBeforePlacement;
    bool _acceptsActivation = false;
    bool _hotkeyRegistered = false;
    bool _trayIconAdded = false;
};

}  // namespace quillon::host
