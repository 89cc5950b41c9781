/*
 * Builds GDI regions from lists of boxes and sends the windows' system calls through one
 * replaceable table. The table is filled with the real calls on first use; a scoped object
 * exchanges it and puts the earlier one back. A region handle has one owner at a time: whoever
 * built it, until SetWindowRgn succeeds and the system takes it over.
 */
#include "host/win/window/window_system_calls.h"

#include <utility>

namespace quillon::host {

HRGN CreateRegionFromShape(const RegionShape& shape) {
    if (shape.kind == RegionShape::Kind::ellipse) {
        if (shape.boxes.empty()) {
            return nullptr;
        }
        const HostRect& box = shape.boxes.front();
        return CreateEllipticRgn(box.left, box.top, box.right, box.bottom);
    }
    HRGN result = CreateRectRgn(0, 0, 0, 0);
    if (result == nullptr) {
        return nullptr;
    }
    for (const HostRect& box : shape.boxes) {
        // The corner arguments are the full width and height of the rounding ellipse: 20 gives a
        // radius of 10.
        HRGN part = CreateRoundRectRgn(box.left, box.top, box.right, box.bottom, shape.corner, shape.corner);
        if (part == nullptr) {
            continue;
        }
        CombineRgn(result, result, part, RGN_OR);
        // CombineRgn copies `part` into the result, so the piece must still be deleted or its GDI
        // handle leaks.
        DeleteObject(part);
    }
    return result;
}

HRGN CreateOpaqueViewRegion(const RegionShape& widened, std::int32_t margin, std::int32_t corner) {
    HRGN result = CreateRectRgn(0, 0, 0, 0);
    if (result == nullptr) {
        return nullptr;
    }
    bool orb = true;
    for (const HostRect& box : widened.boxes) {
        // With a margin of 10, a box from 0,0 to 100,100 shrinks to 10,10 to 90,90.
        const HostRect tight{box.left + margin, box.top + margin, box.right - margin, box.bottom - margin};
        HRGN part = orb ? CreateEllipticRgn(tight.left, tight.top, tight.right, tight.bottom)
                        : CreateRoundRectRgn(tight.left, tight.top, tight.right, tight.bottom, corner, corner);
        // Cleared before the null test: a first box whose region fails still uses up the disc.
        orb = false;
        if (part == nullptr) {
            continue;
        }
        CombineRgn(result, result, part, RGN_OR);
        DeleteObject(part);
    }
    return result;
}

bool GiveWindowRegion(HWND window, HRGN region) {
    if (SetWindowRgn(window, region, TRUE) == 0) {
        DeleteObject(region);
        return false;
    }
    return true;
}

WindowSystemCalls WindowSystemCalls::system() {
    WindowSystemCalls calls;
    calls.setWindowRegion = [](HWND window, const RegionShape* shape) -> bool {
        if (shape == nullptr) {
            return SetWindowRgn(window, nullptr, TRUE) != 0;
        }
        HRGN region = CreateRegionFromShape(*shape);
        return region != nullptr && GiveWindowRegion(window, region);
    };
    calls.setWindowAttribute = [](HWND window, DWORD attribute, const void* value, DWORD size) {
        return DwmSetWindowAttribute(window, attribute, value, size);
    };
    calls.extendFrameIntoClientArea = [](HWND window, const MARGINS& margins) {
        return DwmExtendFrameIntoClientArea(window, &margins);
    };
    calls.notifyIcon = [](DWORD operation, NOTIFYICONDATAW* data) { return Shell_NotifyIconW(operation, data); };
    return calls;
}

WindowSystemCalls& windowSystemCalls() {
    static WindowSystemCalls calls = WindowSystemCalls::system();
    return calls;
}

ScopedWindowSystemCalls::ScopedWindowSystemCalls(WindowSystemCalls calls) : _previous(windowSystemCalls()) {
    windowSystemCalls() = std::move(calls);
}

ScopedWindowSystemCalls::~ScopedWindowSystemCalls() {
    // Nested scopes must end in reverse order, since each puts back the table it found.
    windowSystemCalls() = std::move(_previous);
}

}  // namespace quillon::host
