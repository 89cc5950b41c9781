/*
 * Raises the size to the minimum first, then limits the position using that final size. Each axis
 * is handled alone: the upper limit is applied before the check against the left or top edge.
 */
#include "host/logic/window/move_clamp.h"

#include <algorithm>

namespace quillon::host {

MoveRequest clampMoveRequest(const MoveRequest& request, const VirtualScreen& screen) {
    // 64-bit sums: a request near the edges of the 32-bit range must not overflow.
    const std::int64_t width = std::max(request.width, kMinimumWindowExtentPx);
    const std::int64_t height = std::max(request.height, kMinimumWindowExtentPx);
    // On a screen 1920 wide starting at 0, x is capped at 1872.
    std::int64_t x = std::min<std::int64_t>(request.x, std::int64_t{screen.left} + screen.width - kMinimumWindowExtentPx);
    std::int64_t y = std::min<std::int64_t>(request.y, std::int64_t{screen.top} + screen.height - kMinimumWindowExtentPx);
    // Snaps to the edge instead of leaving a 48-pixel strip: width 300 at x -260 ends at 40, so x
    // becomes 0, while x -252 ends at 48 and stays.
    if (x + width < std::int64_t{screen.left} + kMinimumWindowExtentPx) {
        x = screen.left;
    }
    if (y + height < std::int64_t{screen.top} + kMinimumWindowExtentPx) {
        y = screen.top;
    }
    return MoveRequest{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(width),
                       static_cast<std::int32_t>(height)};
}

}  // namespace quillon::host
