// Which monitor a point belongs to. Pure functions on logical screen pixels; any thread.
#pragma once

#include "app/core/window/work_area.h"

#include <QPointF>
#include <QRectF>

#include <vector>

namespace quillon {

// What stands in for the monitors when the host reports none.
inline const WorkArea kFallbackWorkArea{QRectF(0, 0, 1920, 1080), 1.0, true};

// The first area that holds the point (left and top edges inclusive, right and bottom
// exclusive, so a point on the seam of two monitors belongs to the one that starts there); else
// the nearest area by straight-line distance, the earlier one on a tie; the fallback area for an
// empty list.
WorkArea nearestWorkArea(const QPointF& point, const std::vector<WorkArea>& areas);

// Straight-line distance from the point to the rectangle; 0 inside or on its edge.
double distanceToRect(const QPointF& point, const QRectF& rect);

}  // namespace quillon
