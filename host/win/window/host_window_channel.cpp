/*
 * Connects three flows around one native window. Calls from the application enter through
 * DispatchCall and change the window's styles, place, region or shortcut; window messages enter
 * through InterceptMessage and leave as NotifyApp calls; mouse hit tests are answered from the
 * regions last applied. Whether a click may activate the window is kept twice, in
 * _acceptsActivation and in the WS_EX_NOACTIVATE style, and the methods that change one change the
 * other. With an opaque view, regions are held back until the first show or move, which
 * RevealOnceApplicationPlaced completes.
 */
#include "host/win/window/host_window_channel.h"

#include "host/win/platform/monitor_dpi.h"

#include "host/logic/window/move_clamp.h"
#include "host/logic/window/window_call_arguments.h"
#include "host/win/resources/resource_ids.h"
#include "host/win/window/window_system_calls.h"

#include <dwmapi.h>
#include <shellapi.h>
#include <windowsx.h>

#include <utility>

namespace quillon::host {

using quillon::engine::EncodableList;
using quillon::engine::EncodableMap;
using quillon::engine::EncodableValue;

// The modifiers of a parsed shortcut go to RegisterHotKey without translation, so the
// platform-free constants must equal the Windows ones; a mismatch stops the build.
static_assert(kHotkeyModAlt == MOD_ALT && kHotkeyModControl == MOD_CONTROL && kHotkeyModShift == MOD_SHIFT &&
              kHotkeyModWin == MOD_WIN && kHotkeyModNoRepeat == MOD_NOREPEAT);

namespace {

constexpr wchar_t kTrayTip[] = L"Quillon AI";

// One owner for the whole process, shared by successive channels and not destroyed by them.
HWND hiddenOwnerWindow = nullptr;

HWND AsWindow(WindowId id) {
    return reinterpret_cast<HWND>(id);
}

WindowId AsId(HWND window) {
    return reinterpret_cast<WindowId>(window);
}

// The panels' rounded corners as the application draws them (a radius of 20), at 96 DPI.
constexpr std::int32_t kOpaquePanelCornerLogicalPx = 40;

// Nothing of the window shows.
const RegionShape kEmptyRegion{RegionShape::Kind::roundedUnion, {}, 0};

// Supplies the window queries that ClickThroughRegions works with. The callbacks capture the
// handle by value and ask Windows afresh on each call, so a DPI change or a new child is picked up
// without rebuilding them.
RegionSystem Win32RegionSystem(HWND window, bool opaqueView) {
    RegionSystem system;
    system.firstChild = [window] { return AsId(GetWindow(window, GW_CHILD)); };
    system.windowDpi = [window] { return static_cast<std::int32_t>(GetDpiForWindow(window)); };
    // Distance from the window's outer corner to its client area, both taken in screen
    // coordinates: a client origin at x 108 in a window whose left edge is 100 gives 8. Window
    // regions are measured from the outer corner, hence the need for it.
    system.clientOffsetInWindow = [window] {
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        RECT frame{};
        GetWindowRect(window, &frame);
        return RegionOffset{origin.x - frame.left, origin.y - frame.top};
    };
    system.childOriginInClient = [window](WindowId child) {
        POINT origin{0, 0};
        ClientToScreen(AsWindow(child), &origin);
        ScreenToClient(window, &origin);
        return RegionOffset{origin.x, origin.y};
    };
    system.setWindowRegion = [](WindowId target, const RegionShape* shape) {
        return windowSystemCalls().setWindowRegion(AsWindow(target), shape);
    };
    if (opaqueView) {
        // The margins round the rectangles leave room for a glow and a shadow drawn over the
        // desktop; an opaque view would fill them, so they are cut away again.
        system.setWindowRegion = [window](WindowId target, const RegionShape* shape) {
            // A null shape removes the region, so there is no margin to cut away and the plain
            // call serves.
            if (shape == nullptr) {
                return windowSystemCalls().setWindowRegion(AsWindow(target), nullptr);
            }
            const auto dpi = static_cast<std::int32_t>(GetDpiForWindow(window));
            const RegionMetrics widened = regionMetrics(dpi, shape->kind == RegionShape::Kind::ellipse);
            // The corner scales with the DPI: 40 at 96 DPI becomes 60 at 144. GetDpiForWindow
            // returns 0 for an invalid window, and the default then leaves the 40 unscaled.
            HRGN region = CreateOpaqueViewRegion(
                *shape, widened.margin, mulDivRounded(kOpaquePanelCornerLogicalPx, dpi > 0 ? dpi : kDefaultDpi, kDefaultDpi));
            return region != nullptr && GiveWindowRegion(AsWindow(target), region);
        };
    }
    return system;
}

// The shell identifies an icon by window and id together, so adding, versioning and deleting start
// from this same record.
NOTIFYICONDATAW TrayRecord(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = kTrayIconId;
    return data;
}

// Returning TRUE continues the enumeration, so a monitor whose details cannot be read is left out
// and the rest still appear. Positions are relative to the primary monitor's corner and can be
// negative for a monitor to its left or above it.
BOOL CALLBACK CollectWorkArea(HMONITOR monitor, HDC /*dc*/, LPRECT /*bounds*/, LPARAM context) {
    auto& areas = *reinterpret_cast<EncodableList*>(context);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info)) {
        return TRUE;
    }
    const UINT dpiX = effectiveMonitorDpi(monitor);
    const RECT& work = info.rcWork;
    areas.push_back(EncodableValue(EncodableMap{
        {EncodableValue("left"), EncodableValue(static_cast<std::int32_t>(work.left))},
        {EncodableValue("top"), EncodableValue(static_cast<std::int32_t>(work.top))},
        {EncodableValue("width"), EncodableValue(static_cast<std::int32_t>(work.right - work.left))},
        {EncodableValue("height"), EncodableValue(static_cast<std::int32_t>(work.bottom - work.top))},
        {EncodableValue("scale"), EncodableValue(static_cast<double>(dpiX) / kLogicalMonitorDpi)},
        {EncodableValue("primary"), EncodableValue((info.dwFlags & MONITORINFOF_PRIMARY) != 0)},
    }));
    return TRUE;
}

}  // namespace

// The IsWindow check replaces an owner that has been destroyed since. Creation can fail, so the
// result may be null.
HWND HostWindowChannel::HiddenOwnerWindow() {
    if (hiddenOwnerWindow == nullptr || !IsWindow(hiddenOwnerWindow)) {
        hiddenOwnerWindow = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, L"Static", L"", WS_POPUP, 0, 0, 0, 0,
                                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    return hiddenOwnerWindow;
}

HostWindowChannel::HostWindowChannel(HWND window, quillon::engine::BinaryMessenger& messenger, bool opaqueView)
    : _window(window),
      _channel(std::make_unique<quillon::engine::MethodChannel>(messenger, kWindowsHostChannelName)),
      _opaqueView(opaqueView),
      _regions(AsId(window), Win32RegionSystem(window, opaqueView)) {
    // Installed before the null check below, so calls are answered even without a window. The
    // handler captures `this`, which is why the object cannot be copied and the destructor drops
    // the channel.
    _channel->setMethodCallHandler(
        [this](const quillon::engine::MethodCall& call, std::unique_ptr<quillon::engine::MethodResult> result) {
            DispatchCall(call, std::move(result));
        });
    if (_window == nullptr) {
        return;
    }
    // Clears the caption, border and button styles and makes the window a popup, which has no
    // frame of its own. The other style bits are kept.
    const LONG_PTR style = GetWindowLongPtrW(_window, GWL_STYLE);
    SetWindowLongPtrW(_window, GWL_STYLE,
                      (style & ~static_cast<LONG_PTR>(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                                      WS_MAXIMIZEBOX)) |
                          static_cast<LONG_PTR>(WS_POPUP));
    const LONG_PTR exStyle = GetWindowLongPtrW(_window, GWL_EXSTYLE);
    SetWindowLongPtrW(_window, GWL_EXSTYLE,
                      (exStyle & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW | WS_EX_LAYERED)) |
                          static_cast<LONG_PTR>(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    // A frame over the whole client area lets the view draw the window's transparent parts.
    windowSystemCalls().extendFrameIntoClientArea(_window, MARGINS{-1, -1, -1, -1});
    if (HWND owner = HiddenOwnerWindow()) {
        // For a top-level window this index sets the owner, not the parent, so the window stays
        // top-level.
        SetWindowLongPtrW(_window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    }
    const BOOL enabled = TRUE;
    windowSystemCalls().setWindowAttribute(_window, DWMWA_DISALLOW_PEEK, &enabled, sizeof(enabled));
    windowSystemCalls().setWindowAttribute(_window, DWMWA_EXCLUDED_FROM_PEEK, &enabled, sizeof(enabled));
    if (_opaqueView) {
        // The window is shown further down, so the empty region has to be in place by then. The
        // engaged optional, still an empty list, marks the state of waiting for a placement.
        windowSystemCalls().setWindowRegion(_window, &kEmptyRegion);
        _regionsBeforePlacement.emplace();
    }
    // SWP_FRAMECHANGED makes Windows recalculate the frame; without it the style changes above
    // would not take full effect. Position and size stay as they are.
    SetWindowPos(_window, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    AddTrayIcon();
}

// The shortcut and the icon are released while the window handle is still at hand, and the channel
// goes last. EngineHostWindow brings this about by releasing its components from BeforeDestroy.
HostWindowChannel::~HostWindowChannel() {
    if (_hotkeyRegistered && _window != nullptr) {
        UnregisterHotKey(_window, kHotkeyId);
    }
    _hotkeyRegistered = false;
    RemoveTrayIcon();
    _channel.reset();
}

void HostWindowChannel::AddTrayIcon() {
    if (_trayIconAdded) {
        return;
    }
    NOTIFYICONDATAW data = TrayRecord(_window);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_QUILLON_APP));
    // Copies at most the buffer's length including the terminating null, so a longer tip would be
    // cut short.
    lstrcpynW(data.szTip, kTrayTip, static_cast<int>(std::size(data.szTip)));
    _trayIconAdded = windowSystemCalls().notifyIcon(NIM_ADD, &data) != FALSE;
    if (_trayIconAdded) {
        // The version can only be set on an icon that exists, hence after NIM_ADD. Version 4 puts
        // the event in the low word of lparam, which is where InterceptMessage reads it.
        data.uVersion = NOTIFYICON_VERSION_4;
        windowSystemCalls().notifyIcon(NIM_SETVERSION, &data);
    }
}

void HostWindowChannel::RemoveTrayIcon() {
    if (_trayIconAdded && _window != nullptr) {
        NOTIFYICONDATAW data = TrayRecord(_window);
        windowSystemCalls().notifyIcon(NIM_DELETE, &data);
    }
    _trayIconAdded = false;
}

// Each branch answers the result exactly once, and an unknown name gets notImplemented. Success
// means that the call was accepted, not that the window changed: several actions do nothing
// without a window, and a failed shortcut registration is a successful answer holding false.
void HostWindowChannel::DispatchCall(const quillon::engine::MethodCall& call,
                                     std::unique_ptr<quillon::engine::MethodResult> result) {
    const std::string& method = call.method;
    const EncodableValue& arguments = call.arguments;
    if (method == "setClickableRegions") {
        SetRegions(arguments);
        result->success();
    } else if (method == "registerHotkey") {
        result->success(EncodableValue(RegisterHotkey(arguments)));
    } else if (method == "unregisterHotkey") {
        UnregisterHotkey();
        result->success();
    } else if (method == "showNoActivate") {
        ShowNoActivate();
        result->success();
    } else if (method == "hide") {
        if (_window != nullptr) {
            ShowWindow(_window, SW_HIDE);
        }
        result->success();
    } else if (method == "moveNoActivate") {
        // Only an argument that is not a map is an error; a map that readMoveRequest cannot turn
        // into a request is ignored by MoveNoActivate and still reported as success.
        if (!arguments.is<EncodableMap>()) {
            result->error("bad_args", std::string("moveNoActivate expects a map"));
            return;
        }
        MoveNoActivate(arguments);
        result->success();
    } else if (method == "setAcceptsActivation") {
        SetAcceptsActivation(readAcceptsActivation(arguments));
        result->success();
    } else if (method == "focusForTextInput") {
        FocusForTextInput();
        result->success();
    } else if (method == "restoreNoActivate") {
        // Undoes focusForTextInput as far as later clicks go; it neither hides the window nor
        // hands the foreground to another one.
        _acceptsActivation = false;
        SetNoActivateStyle(true);
        result->success();
    } else if (method == "getWorkAreas") {
        result->success(WorkAreas());
    } else if (method == "getCursorPosition") {
        result->success(CursorPosition());
    } else {
        result->notImplemented();
    }
}

void HostWindowChannel::SetRegions(const EncodableValue& arguments) {
    // While the window waits for its first placement, each call replaces the stored list, so only
    // the latest one is applied.
    if (_regionsBeforePlacement) {
        _regionsBeforePlacement = readClickableRegions(arguments);
        return;
    }
    _regions.setRegions(readClickableRegions(arguments));
}

// Works once: it empties the optional, after which further calls return at once and SetRegions
// applies its lists directly. Both callers run it after positioning the window, so an opaque view
// does not show up at the place where the window was created.
void HostWindowChannel::RevealOnceApplicationPlaced() {
    if (!_regionsBeforePlacement) {
        return;
    }
    std::vector<HostRect> regions = std::move(*_regionsBeforePlacement);
    _regionsBeforePlacement.reset();
    if (regions.empty()) {
        // Nothing published yet: the whole window, as without any region.
        windowSystemCalls().setWindowRegion(_window, nullptr);
        return;
    }
    _regions.setRegions(std::move(regions));
}

LRESULT HostWindowChannel::HitTest(LPARAM lparam) const {
    // The macros sign-extend the coordinates, which matters on monitors left of or above the
    // primary one: a low word of 0xFFF6 is x = -10, not 65526.
    POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    if (_window != nullptr) {
        ScreenToClient(_window, &point);
    }
    // HTTRANSPARENT passes the mouse on to windows beneath that belong to the same thread.
    return _regions.hitTest(point.x, point.y) == RegionHit::client ? HTCLIENT : HTTRANSPARENT;
}

bool HostWindowChannel::RegisterHotkey(const EncodableValue& arguments) {
    // The old shortcut goes first, because the new one uses the same id. An unreadable request or
    // a refused registration therefore leaves no shortcut at all, not the previous one.
    UnregisterHotkey();
    const std::optional<HotkeyRequest> request = readHotkeyRequest(arguments);
    if (!request || _window == nullptr) {
        return false;
    }
    _hotkeyRegistered = RegisterHotKey(_window, kHotkeyId, request->modifiers, request->virtualKey) != FALSE;
    return _hotkeyRegistered;
}

void HostWindowChannel::UnregisterHotkey() {
    if (_hotkeyRegistered && _window != nullptr) {
        UnregisterHotKey(_window, kHotkeyId);
    }
    _hotkeyRegistered = false;
}

// Changes the style bit alone; callers set _acceptsActivation themselves, since that flag answers
// WM_MOUSEACTIVATE. Nothing is written when the bit already has the wanted value.
void HostWindowChannel::SetNoActivateStyle(bool noActivate) {
    if (_window == nullptr) {
        return;
    }
    const LONG_PTR exStyle = GetWindowLongPtrW(_window, GWL_EXSTYLE);
    const LONG_PTR updated = noActivate ? (exStyle | WS_EX_NOACTIVATE) : (exStyle & ~static_cast<LONG_PTR>(WS_EX_NOACTIVATE));
    if (updated != exStyle) {
        SetWindowLongPtrW(_window, GWL_EXSTYLE, updated);
    }
}

void HostWindowChannel::ShowNoActivate() {
    // Set even without a window, so the flag matches the last call. Showing the window also ends
    // an earlier focusForTextInput.
    _acceptsActivation = false;
    if (_window == nullptr) {
        return;
    }
    SetNoActivateStyle(true);
    ShowWindow(_window, SW_SHOWNOACTIVATE);
    // SW_SHOWNOACTIVATE leaves the stacking order to the system, so the topmost place is claimed
    // again here.
    SetWindowPos(_window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RevealOnceApplicationPlaced();
}

void HostWindowChannel::MoveNoActivate(const EncodableValue& arguments) {
    const std::optional<MoveRequest> request = readMoveRequest(arguments);
    if (!request || _window == nullptr) {
        return;
    }
    // The bounding box of the monitors, whose origin may be negative: a 1920-wide monitor left of
    // an equally wide primary one gives x = -1920 and a width of 3840.
    const VirtualScreen screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                               GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    const MoveRequest target = clampMoveRequest(*request, screen);
    RECT current{};
    // A request for the rectangle the window already has skips the repositioning and repainting.
    // It still counts as the application's first placement, so the regions are revealed.
    if (GetWindowRect(_window, &current) && current.left == target.x && current.top == target.y &&
        current.right - current.left == target.width && current.bottom - current.top == target.height) {
        RevealOnceApplicationPlaced();
        return;
    }
    // SWP_NOSENDCHANGING suppresses WM_WINDOWPOSCHANGING, so no handler can alter the clamped
    // rectangle on the way.
    UINT flags = SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
    if (!IsWindowVisible(_window)) {
        flags |= SWP_SHOWWINDOW;
    }
    SetWindowPos(_window, HWND_TOPMOST, target.x, target.y, target.width, target.height, flags);
    InvalidateRect(_window, nullptr, FALSE);
    // The engine's view is a child window with its own update region, so it is invalidated
    // separately. FALSE leaves the background unerased.
    if (HWND child = GetWindow(_window, GW_CHILD)) {
        InvalidateRect(child, nullptr, FALSE);
    }
    RevealOnceApplicationPlaced();
}

void HostWindowChannel::SetAcceptsActivation(bool accepts) {
    _acceptsActivation = accepts;
    SetNoActivateStyle(!accepts);
}

// The style is cleared before the foreground is requested. Windows may refuse that request, and
// its result is not reported. Activation stays allowed until restoreNoActivate, showNoActivate or
// a setAcceptsActivation call that turns it off.
void HostWindowChannel::FocusForTextInput() {
    _acceptsActivation = true;
    if (_window == nullptr) {
        return;
    }
    SetNoActivateStyle(false);
    SetForegroundWindow(_window);
}

EncodableValue HostWindowChannel::WorkAreas() const {
    EncodableList areas;
    // EnumDisplayMonitors returns only after the last callback, so passing the address of the
    // local list is valid.
    EnumDisplayMonitors(nullptr, nullptr, &CollectWorkArea, reinterpret_cast<LPARAM>(&areas));
    return EncodableValue(std::move(areas));
}

EncodableValue HostWindowChannel::CursorPosition() const {
    POINT cursor{0, 0};
    // A failed read is reported as 0, 0, which the application cannot tell from a cursor at that
    // point.
    if (!GetCursorPos(&cursor)) {
        cursor = POINT{0, 0};
    }
    return EncodableValue(EncodableMap{
        {EncodableValue("x"), EncodableValue(static_cast<std::int32_t>(cursor.x))},
        {EncodableValue("y"), EncodableValue(static_cast<std::int32_t>(cursor.y))},
    });
}

void HostWindowChannel::NotifyApp(const std::string& method, const EncodableValue& argument) {
    if (_channel) {
        _channel->invokeMethod(method, argument);
    }
}

void HostWindowChannel::ShowTrayMenu() {
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) {
        return;
    }
    AppendMenuW(menu, MF_STRING, kTrayCommandShow, L"Show");
    AppendMenuW(menu, MF_STRING, kTrayCommandHide, L"Hide");
    AppendMenuW(menu, MF_STRING, kTrayCommandSettings, L"Settings");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kTrayCommandExit, L"Exit");
    // Without the foreground the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(_window);
    // Without TPM_RETURNCMD the choice arrives as WM_COMMAND at _window, where InterceptMessage
    // turns it into a tray action. The call returns when the menu closes, and dismissing it
    // without a choice sends no command.
    TrackPopupMenu(menu, TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, _window, nullptr);
    DestroyMenu(menu);
    // The empty message makes the thread's queue turn once more after the menu, without which the
    // next menu could vanish as soon as it opens.
    PostMessageW(_window, WM_NULL, 0, 0);
}

bool HostWindowChannel::InterceptMessage(HWND /*window*/, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_MOUSEACTIVATE:
        // EngineHostWindow turns a consumed WM_MOUSEACTIVATE into MA_NOACTIVATE, not 0.
        return !_acceptsActivation;
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED:
        // Returning false lets the engine and the base window handle the display change as well.
        NotifyApp("onDisplaysChanged");
        return false;
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case kTrayCommandShow:
            NotifyApp("onTrayAction", EncodableValue("show"));
            return true;
        case kTrayCommandHide:
            NotifyApp("onTrayAction", EncodableValue("hide"));
            return true;
        case kTrayCommandSettings:
            NotifyApp("onTrayAction", EncodableValue("settings"));
            return true;
        case kTrayCommandExit:
            NotifyApp("onTrayAction", EncodableValue("exit"));
            return true;
        default:
            return false;
        }
    case WM_HOTKEY:
        // Another id belongs to some other registration, so its message travels on unconsumed.
        if (wparam != static_cast<WPARAM>(kHotkeyId)) {
            return false;
        }
        NotifyApp("onHotkey");
        return true;
    case kTrayCallbackMessage:
        switch (LOWORD(lparam)) {
        case WM_CONTEXTMENU:
        case WM_RBUTTONUP:
            if (_window != nullptr) {
                ShowTrayMenu();
            }
            return true;
        // A double-click also contains button releases, so the application can get "show" more
        // than once for it.
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            NotifyApp("onTrayAction", EncodableValue("show"));
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

}  // namespace quillon::host
