// A reusable top-level window: registers its window class once, creates a DPI-scaled,
// non-activating, topmost popup, follows the system's dark mode and hands every message to a
// virtual handler. EngineHostWindow derives from it. Created, used and destroyed on the platform
// thread.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace quillon::host {

inline constexpr wchar_t kHostWindowClassName[] = L"QUILLON_HOST_WINDOW";

class Win32Window {
public:
    struct Point {
        int x = 0;
        int y = 0;
    };
    struct Size {
        int width = 0;
        int height = 0;
    };
    // The DPI of a monitor, asked when the window opens.
    using MonitorDpiFunction = std::function<UINT(HMONITOR)>;

    // Without a DPI source the monitor's effective DPI is read from the system.
    explicit Win32Window(MonitorDpiFunction monitorDpi = {});
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the native window at `origin` with `size`, both in logical pixels scaled by the
    // DPI of the monitor nearest the origin. True when it exists and AfterCreate succeeded; the
    // window starts hidden.
    bool Open(const std::wstring& title, const Point& origin, const Size& size);
    void Close();
    // True when the window was visible before.
    bool ShowWithoutActivation();
    void SetEndLoopOnClose(bool value);
    void SetTopmost(bool topmost);
    // Makes `child` this window's child over the whole client area, without giving it focus.
    void EmbedChild(HWND child);
    RECT ClientRect() const;
    HWND NativeHandle() const;

    static LRESULT CALLBACK RouteMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // Sets the dark-mode attribute from the user's AppsUseLightTheme; untouched when unreadable.
    static void ApplySystemTheme(HWND window);

protected:
    virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool AfterCreate();
    virtual void BeforeDestroy();

private:
    bool _endLoopOnClose = false;
    HWND _nativeHandle = nullptr;
    HWND _childContent = nullptr;
    MonitorDpiFunction _monitorDpi;
};

}  // namespace quillon::host
