/*
 * Finds another process's window from outside and measures the part of it that shows.
 * findHostWindow narrows findProcessWindow to one window class, and visibleBox turns the window's
 * region into screen coordinates that area can size. Nothing is kept between calls, so a handle or
 * box is only as fresh as the call that returned it.
 */
#include "product_window.h"

#include "host/win/window/win32_window.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace quillon::host::testing {

std::wstring environmentPath(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    std::wstring path = value == nullptr ? std::wstring() : std::wstring(value);
    // Must precede the loop that turns the slashes: /srv/app becomes Z:/srv/app here and
    // Z:\srv\app after it.
    if (!path.empty() && path.front() == L'/') path = L"Z:" + path;
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so it runs at least once even with a limit of
    // zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

namespace {

struct WindowSearch {
    DWORD processId;
    const std::function<bool(HWND)>& matches;
    HWND window;
};

}  // namespace

HWND findProcessWindow(DWORD processId, const std::function<bool(HWND)>& matches) {
    WindowSearch search{processId, matches, nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<WindowSearch*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            // The process is compared first, so the caller's predicate sees only that process's
            // windows.
            if (owner == s->processId && s->matches(window)) {
                s->window = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.window;
}

HWND findHostWindow(DWORD processId) {
    return findProcessWindow(processId, [](HWND window) {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        return std::wstring(name) == kHostWindowClassName;
    });
}

RECT visibleBox(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    RECT box = frame;
    // ERROR means the window has no region, and the whole frame stands. Region boxes count from
    // the window's corner: frame left 100 and inner left 10 give 110.
    if (GetWindowRgn(window, region) != ERROR) {
        RECT inner{};
        GetRgnBox(region, &inner);
        box = {frame.left + inner.left, frame.top + inner.top, frame.left + inner.right, frame.top + inner.bottom};
    }
    DeleteObject(region);
    return box;
}

long area(const RECT& r) {
    // Each side is clamped by itself, or two negative sides would multiply into a positive area.
    return std::max(0L, static_cast<long>(r.right - r.left)) * std::max(0L, static_cast<long>(r.bottom - r.top));
}

}  // namespace quillon::host::testing
