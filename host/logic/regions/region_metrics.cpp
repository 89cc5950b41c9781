/*
 * Scales the region's margin and corner size from logical pixels to a window's DPI, using integer
 * arithmetic that rounds to nearest.
 */
#include "host/logic/regions/region_metrics.h"

#include <limits>

namespace quillon::host {

std::int32_t mulDivRounded(std::int32_t value, std::int32_t numerator, std::int32_t denominator) {
    if (denominator == 0) {
        return -1;
    }
    // The product of two 32-bit values fits in 64 bits, so only the quotient needs a range check.
    std::int64_t product = std::int64_t{value} * numerator;
    std::int64_t divisor = denominator;
    if (divisor < 0) {
        divisor = -divisor;
        product = -product;
    }
    const std::int64_t half = divisor / 2;
    // Rounds halves away from zero, on the magnitude: 15 / 2 gives 8 and -15 / 2 gives -8.
    const std::int64_t quotient = product >= 0 ? (product + half) / divisor : -((-product + half) / divisor);
    if (quotient > std::numeric_limits<std::int32_t>::max() || quotient < std::numeric_limits<std::int32_t>::min()) {
        return -1;
    }
    return static_cast<std::int32_t>(quotient);
}

RegionMetrics regionMetrics(std::int32_t dpi, bool singleRectangle) {
    // A zero or negative DPI falls back to the default, which leaves the sizes unscaled.
    const std::int32_t effectiveDpi = dpi > 0 ? dpi : kDefaultDpi;
    return RegionMetrics{
        mulDivRounded(singleRectangle ? kSingleRegionMarginLogicalPx : kSeveralRegionsMarginLogicalPx, effectiveDpi,
                      kDefaultDpi),
        mulDivRounded(kRegionCornerLogicalPx, effectiveDpi, kDefaultDpi)};
}

}  // namespace quillon::host
