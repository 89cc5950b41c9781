/*
 * Owns one native popup per object and turns the messages the system sends it into calls on that
 * object. Open passes `this` into the window's creation; RouteMessage ties the object to the
 * window on WM_NCCREATE and from then on hands it the messages, which end in the virtual
 * HandleWindowMessage. Close and WM_DESTROY lead to each other, and the handle field, cleared
 * first, stops the circle. The object count and the registration flag are shared without a lock,
 * so the objects belong on one thread.
 */
#include "host/win/window/win32_window.h"

#include "host/win/platform/monitor_dpi.h"

#include "host/win/platform/win32_declarations.h"
#include "host/win/resources/resource_ids.h"
#include "host/win/window/window_system_calls.h"


namespace quillon::host {

namespace {

// 96 DPI is Windows' 100 % scale, so a monitor's DPI divided by this is its scale factor.
constexpr double kLogicalDpi = 96.0;
constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kAppsUseLightThemeValue[] = L"AppsUseLightTheme";

// Process-wide: the class lives while any window object does.
int liveWindowCount = 0;
bool classRegistered = false;

void RegisterHostWindowClass() {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &Win32Window::RouteMessage;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_QUILLON_APP));
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.lpszClassName = kHostWindowClassName;
    RegisterClassW(&windowClass);
}

// MoveWindow takes coordinates relative to the parent's client area, whose own origin is 0,0, so
// the rectangle fits as it is. This holds only once `child` has been reparented; a top-level
// window would be placed on the screen.
void FillParent(HWND parent, HWND child) {
    RECT client{};
    GetClientRect(parent, &client);
    MoveWindow(child, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
}

}  // namespace

Win32Window::Win32Window(MonitorDpiFunction monitorDpi) : _monitorDpi(std::move(monitorDpi)) {
    if (!_monitorDpi) {
        _monitorDpi = &effectiveMonitorDpi;
    }
    ++liveWindowCount;
}

// The derived part is already gone here, so Close reaches this class's empty BeforeDestroy and its
// own message handler. A derived class that needs its overrides during closing must call Close in
// its own destructor.
Win32Window::~Win32Window() {
    --liveWindowCount;
    Close();
}

bool Win32Window::Open(const std::wstring& title, const Point& origin, const Size& size) {
    Close();
    if (!classRegistered) {
        RegisterHostWindowClass();
        classRegistered = true;
    }
    const POINT target{origin.x, origin.y};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // At 144 DPI the scale is 1.5: origin 100,50 and size 300x200 become 150,75 and 450x300, with
    // fractions cut off. The unscaled origin chooses the monitor.
    const double scale = _monitorDpi(monitor) / kLogicalDpi;
    // WM_NCCREATE arrives inside this call, so `_nativeHandle` is already set when it returns.
    // Without WS_VISIBLE the window stays hidden until shown.
    HWND window = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kHostWindowClassName,
                                  title.c_str(), WS_POPUP, static_cast<int>(origin.x * scale),
                                  static_cast<int>(origin.y * scale), static_cast<int>(size.width * scale),
                                  static_cast<int>(size.height * scale), nullptr, nullptr, GetModuleHandleW(nullptr),
                                  this);
    if (window == nullptr) {
        return false;
    }
    ApplySystemTheme(window);
    return AfterCreate();
}

// BeforeDestroy runs even with no window open, and again in the nested Close that WM_DESTROY
// makes, so overrides must bear being repeated.
void Win32Window::Close() {
    BeforeDestroy();
    if (_nativeHandle != nullptr) {
        HWND window = _nativeHandle;
        // DestroyWindow sends WM_DESTROY before it returns, and that handler calls Close again;
        // with the handle already null the nested call does not destroy the window twice.
        _nativeHandle = nullptr;
        DestroyWindow(window);
    }
    if (liveWindowCount == 0 && classRegistered) {
        UnregisterClassW(kHostWindowClassName, GetModuleHandleW(nullptr));
        classRegistered = false;
    }
}

bool Win32Window::ShowWithoutActivation() {
    return ShowWindow(_nativeHandle, SW_SHOWNOACTIVATE) != FALSE;
}

void Win32Window::SetEndLoopOnClose(bool value) {
    _endLoopOnClose = value;
}

void Win32Window::SetTopmost(bool topmost) {
    if (_nativeHandle != nullptr) {
        // Without SWP_NOACTIVATE the call would also activate the window and take the keyboard
        // from the application the user is working in.
        SetWindowPos(_nativeHandle, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void Win32Window::EmbedChild(HWND child) {
    // Kept even when there is no window yet; null makes WM_SIZE and WM_SETFOCUS leave the former
    // child alone.
    _childContent = child;
    if (_nativeHandle == nullptr || child == nullptr) {
        return;
    }
    SetParent(child, _nativeHandle);
    FillParent(_nativeHandle, child);
}

RECT Win32Window::ClientRect() const {
    RECT client{};
    if (_nativeHandle != nullptr) {
        GetClientRect(_nativeHandle, &client);
    }
    return client;
}

HWND Win32Window::NativeHandle() const {
    return _nativeHandle;
}

LRESULT CALLBACK Win32Window::RouteMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // Present from Windows 10 1607 on; looked up so older systems simply skip it.
        if (HMODULE user32 = LoadLibraryW(L"User32.dll")) {
            using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
            auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
                reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
            if (enable != nullptr) {
                enable(window);
            }
            FreeLibrary(user32);
        }
        if (self != nullptr) {
            self->_nativeHandle = window;
        }
        // The default processing returns TRUE here; zero would make CreateWindowExW give up.
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Read before WM_NCDESTROY clears it, so the object still receives that last message. It is
    // null for messages sent ahead of WM_NCCREATE.
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        // The object must not be reached through a handle that no longer exists.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
    if (self != nullptr) {
        return self->HandleWindowMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void Win32Window::ApplySystemTheme(HWND window) {
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue, RRF_RT_REG_DWORD, nullptr,
                     &lightTheme, &size) != ERROR_SUCCESS) {
        return;
    }
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    windowSystemCalls().setWindowAttribute(window, kDwmwaUseImmersiveDarkMode, &dark, sizeof(dark));
}

LRESULT Win32Window::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY:
        _nativeHandle = nullptr;
        Close();
        if (_endLoopOnClose) {
            PostQuitMessage(0);
        }
        return 0;
    case WM_SIZE:
        if (_childContent != nullptr) {
            FillParent(window, _childContent);
        }
        return 0;
    case WM_ACTIVATE:
        // The engine's view must not take the keyboard from the application the user works in.
        return 0;
    case WM_SETFOCUS:
        // Once the window is activated (a panel that takes typing), the keys belong to the view.
        if (_childContent != nullptr) {
            SetFocus(_childContent);
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    // The suggested rectangle is already sized for the new DPI, so no scale is applied. The
    // resulting WM_SIZE refits the child.
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        if (suggested == nullptr) {
            return 0;
        }
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    default:
        // The handle the message came with: after WM_DESTROY `_nativeHandle` is already cleared
        // and WM_NCDESTROY still needs its default processing.
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

// Open returns this result as its own. A false leaves the native window in place until Close.
bool Win32Window::AfterCreate() {
    return true;
}

void Win32Window::BeforeDestroy() {}

}  // namespace quillon::host
