// The system calls of the host's windows whose arguments matter and cannot be read back from the
// system reliably (Wine's GetRgnBox is one pixel short; DWM attributes have no getter there; the
// shell keeps the tray record). Each member defaults to the real call; the Wine tests wrap them
// to record what was passed and still call through. Platform thread only.
#pragma once

#include "host/logic/regions/region_shape.h"

#include <windows.h>
#include <dwmapi.h>
#include <shellapi.h>

#include <functional>

namespace quillon::host {

struct WindowSystemCalls {
    // Builds a region from `shape` and makes it the window's region, redrawing; a null shape
    // removes the region. False when no region could be built or the window refused it.
    std::function<bool(HWND window, const RegionShape* shape)> setWindowRegion;
    std::function<HRESULT(HWND window, DWORD attribute, const void* value, DWORD size)> setWindowAttribute;
    std::function<HRESULT(HWND window, const MARGINS& margins)> extendFrameIntoClientArea;
    std::function<BOOL(DWORD operation, NOTIFYICONDATAW* data)> notifyIcon;

    static WindowSystemCalls system();
};

// The calls in force for the process.
WindowSystemCalls& windowSystemCalls();

// Builds the GDI region for `shape`; null when none could be built. The caller owns it until it
// hands it to SetWindowRgn.
HRGN CreateRegionFromShape(const RegionShape& shape);

// The region an opaque view is cut to: `widened` as built for a view that draws its own glow and
// shadow, without the `margin` added round each box; the first box, the orb, as its disc, the
// others, the panels, with rounded corners `corner` wide. Null when none could be built.
HRGN CreateOpaqueViewRegion(const RegionShape& widened, std::int32_t margin, std::int32_t corner);

// Makes `region` the window's region, redrawing; the system owns it then. False, with the region
// deleted, when the window refused it.
bool GiveWindowRegion(HWND window, HRGN region);

// Swaps in other calls for the lifetime of the object (tests).
class ScopedWindowSystemCalls {
public:
    explicit ScopedWindowSystemCalls(WindowSystemCalls calls);
    ~ScopedWindowSystemCalls();
    ScopedWindowSystemCalls(const ScopedWindowSystemCalls&) = delete;
    ScopedWindowSystemCalls& operator=(const ScopedWindowSystemCalls&) = delete;

private:
    WindowSystemCalls _previous;
};

}  // namespace quillon::host
