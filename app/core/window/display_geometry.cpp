#include "app/core/window/display_geometry.h"

#include <algorithm>
#include <cmath>

namespace quillon {

double distanceToRect(const QPointF& p, const QRectF& r) {
    const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
    const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
    return std::sqrt(dx * dx + dy * dy);
}

WorkArea nearestWorkArea(const QPointF& p, const std::vector<WorkArea>& areas) {
    if (areas.empty()) {
        return kFallbackWorkArea;
    }
    for (const auto& area : areas) {
        const QRectF& r = area.rect;
        if (r.left() <= p.x() && p.x() < r.right() && r.top() <= p.y() && p.y() < r.bottom()) {
            return area;
        }
    }
    // A point or an area with a NaN in it has no distance; such areas never win, and when no
    // area has one the first is as good as any.
    const WorkArea* best = &areas.front();
    double bestDistance = std::nan("");
    for (const auto& area : areas) {
        const double d = distanceToRect(p, area.rect);
        if (!std::isnan(d) && (std::isnan(bestDistance) || d < bestDistance)) {
            best = &area;
            bestDistance = d;
        }
    }
    return *best;
}

}  // namespace quillon
