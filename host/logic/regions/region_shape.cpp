/*
 * Turns the published rectangles into a description of a region in the target window's
 * coordinates, without calling the system. buildRegionShape picks the kind of shape by how many
 * rectangles were published, empty ones included, and passes those it keeps through widened, which
 * moves and grows a rectangle edge by edge with shifted. Nothing is kept between calls.
 */
#include "host/logic/regions/region_shape.h"

#include <algorithm>
#include <limits>

namespace quillon::host {

namespace {

// Published rectangles come from outside the process: sums saturate instead of overflowing.
std::int32_t shifted(std::int32_t edge, std::int32_t by, std::int32_t margin) {
    // Three 32-bit values cannot overflow a 64-bit sum, so only the result needs clamping: edge
    // 2147483640 with margin 10 ends at 2147483647.
    const std::int64_t sum = std::int64_t{edge} + by + margin;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

HostRect widened(const HostRect& rect, RegionOffset offset, std::int32_t margin) {
    return HostRect{shifted(rect.left, offset.dx, -margin), shifted(rect.top, offset.dy, -margin),
                    shifted(rect.right, offset.dx, margin), shifted(rect.bottom, offset.dy, margin)};
}

}  // namespace

std::optional<RegionShape> buildRegionShape(const std::vector<HostRect>& regions, RegionOffset offset,
                                            const RegionMetrics& metrics) {
    if (regions.empty()) {
        return std::nullopt;
    }
    if (regions.size() == 1) {
        if (regions.front().empty()) {
            return std::nullopt;
        }
        return RegionShape{RegionShape::Kind::ellipse, {widened(regions.front(), offset, metrics.margin)}, 0};
    }
    // When several rectangles are all empty this still returns a shape, with no boxes, and not
    // nullopt.
    RegionShape shape{RegionShape::Kind::roundedUnion, {}, metrics.corner};
    for (const HostRect& rect : regions) {
        if (!rect.empty()) {
            shape.boxes.push_back(widened(rect, offset, metrics.margin));
        }
    }
    return shape;
}

}  // namespace quillon::host
