/*
 * Tests a client point against the published rectangles, where one match is enough.
 */
#include "host/logic/regions/region_hit_test.h"

#include <algorithm>

namespace quillon::host {

RegionHit hitTestRegions(const std::vector<HostRect>& regions, std::int32_t x, std::int32_t y) {
    // any_of is false for an empty list, which would let every click through.
    if (regions.empty()) {
        return RegionHit::client;
    }
    const bool inside = std::any_of(regions.begin(), regions.end(),
                                    [x, y](const HostRect& rect) { return rect.contains(x, y); });
    return inside ? RegionHit::client : RegionHit::transparent;
}

}  // namespace quillon::host
