// The shape of the main window's region (or its child's): what HostWindowChannel hands to the
// system to build the GDI region. Describing it as a value lets the decision be tested without
// GDI, and lets the Wine tests check the shapes passed (GetRgnBox under Wine is one pixel short).
// Plain value; platform thread.
#pragma once

#include "host/logic/regions/region_metrics.h"
#include "host/logic/window/host_rect.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillon::host {

struct RegionShape {
    enum class Kind {
        ellipse,         // one ellipse inside boxes[0]
        roundedUnion,    // the union of rounded rectangles over boxes, in order; none gives an empty region
    };
    Kind kind = Kind::roundedUnion;
    std::vector<HostRect> boxes;
    std::int32_t corner = 0;  // roundedUnion: width and height of the corner ellipses
    friend bool operator==(const RegionShape&, const RegionShape&) = default;
};

struct RegionOffset {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    friend bool operator==(const RegionOffset&, const RegionOffset&) = default;
};

// The region for the published rectangles (client coordinates of the main window), moved by
// `offset` into the target window's coordinates and widened by the metrics' margin. One
// rectangle gives an ellipse, or no region at all when it is empty; several give a rounded union
// that leaves out the empty ones. No rectangles: no region.
std::optional<RegionShape> buildRegionShape(const std::vector<HostRect>& regions, RegionOffset offset,
                                            const RegionMetrics& metrics);

}  // namespace quillon::host
