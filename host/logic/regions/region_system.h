// The system calls that applying click-through regions depends on, as replaceable functions.
// HostWindowChannel fills them with Win32 calls; native tests script them. Windows are opaque
// numbers here (a HWND's value, 0 for none) so the logic builds without the platform headers.
// Platform thread only.
#pragma once

#include "host/logic/regions/region_shape.h"

#include <cstdint>
#include <functional>

namespace quillon::host {

using WindowId = std::uintptr_t;

struct RegionSystem {
    // The first child window of the main window (the engine's view), 0 when there is none.
    std::function<WindowId()> firstChild;
    // GetDpiForWindow of the main window (0 or less means unknown).
    std::function<std::int32_t()> windowDpi;
    // The client origin's position inside the main window's rectangle.
    std::function<RegionOffset()> clientOffsetInWindow;
    // The child's client origin in the main window's client coordinates.
    std::function<RegionOffset(WindowId child)> childOriginInClient;
    // Builds the region from `shape` and makes it the window's region, redrawing; a null shape
    // removes the region. False when no region could be built or the window refused it (the
    // built region is then deleted, and the window keeps the region it had).
    std::function<bool(WindowId window, const RegionShape* shape)> setWindowRegion;
};

}  // namespace quillon::host
