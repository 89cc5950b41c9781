// The answer to WM_NCHITTEST from the published rectangles: a point inside one of them takes the
// click, every other point lets it through to the window underneath. The margin of the window
// region is not part of the hit area. Pure; platform thread.
#pragma once

#include "host/logic/window/host_rect.h"

#include <cstdint>
#include <vector>

namespace quillon::host {

enum class RegionHit {
    client,       // HTCLIENT
    transparent,  // HTTRANSPARENT
};

// (x, y) in the main window's client coordinates. With no rectangles the whole window takes
// input.
RegionHit hitTestRegions(const std::vector<HostRect>& regions, std::int32_t x, std::int32_t y);

}  // namespace quillon::host
