// The sizes of the click-through region around the published rectangles, scaled to the window's
// DPI. Pure; platform thread.
#pragma once

#include <cstdint>

namespace quillon::host {

// Logical pixels at 96 DPI. A lone orb gets a tight margin for its glow; while a panel is open
// the margin is wide enough for the panel's shadow and the drag and resize handles.
inline constexpr std::int32_t kSingleRegionMarginLogicalPx = 10;
inline constexpr std::int32_t kSeveralRegionsMarginLogicalPx = 72;
inline constexpr std::int32_t kRegionCornerLogicalPx = 20;
inline constexpr std::int32_t kDefaultDpi = 96;

// value × numerator ÷ denominator rounded to the nearest integer, halves away from zero, like
// Win32 MulDiv; -1 when the denominator is 0 or the result does not fit 32 bits (MulDiv's
// failure value).
std::int32_t mulDivRounded(std::int32_t value, std::int32_t numerator, std::int32_t denominator);

struct RegionMetrics {
    std::int32_t margin = 0;  // added on every side of each rectangle
    std::int32_t corner = 0;  // width and height of the rounded corners' ellipse
    friend bool operator==(const RegionMetrics&, const RegionMetrics&) = default;
};

// `dpi` of 0 or less counts as 96 (GetDpiForWindow gives 0 for a handle it does not know).
RegionMetrics regionMetrics(std::int32_t dpi, bool singleRectangle);

}  // namespace quillon::host
