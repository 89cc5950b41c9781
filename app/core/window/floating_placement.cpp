#include "app/core/window/floating_placement.h"

#include "app/core/window/display_geometry.h"

#include <algorithm>

namespace quillon {

namespace {

// The upper bound is raised to the lower one first, so an item larger than the area sticks to
// the lower margin instead of leaving an empty range.
double clampWithMargin(double value, double low, double high) {
    high = std::max(low, high);
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

}  // namespace

QPointF clampOrbToWorkArea(const QPointF& orb, const QSizeF& size, const QRectF& area) {
    return {clampWithMargin(orb.x(), area.left() + kEdgeMarginPx, area.right() - size.width() - kEdgeMarginPx),
            clampWithMargin(orb.y(), area.top() + kEdgeMarginPx, area.bottom() - size.height() - kEdgeMarginPx)};
}

OverlayLayout layoutFloatingOverlay(const std::vector<WorkArea>& areas, const QPointF& orbTopLeft,
                                    const QSizeF& orbSize, const QSizeF& panelSize, double gap,
                                    double padding) {
    const QPointF orbCentre(orbTopLeft.x() + orbSize.width() / 2, orbTopLeft.y() + orbSize.height() / 2);
    const QRectF area = nearestWorkArea(orbCentre, areas).rect;
    const double L = area.left();
    const double T = area.top();
    const double R = area.right();
    const double B = area.bottom();

    const QRectF orb(clampOrbToWorkArea(orbTopLeft, orbSize, area), orbSize);
    const double pw = panelSize.width();
    const double ph = panelSize.height();

    // Horizontally the panel opens towards the middle of the area, and flips to the other side
    // only when it would leave the margin.
    const double rightSide = orb.right() + gap;
    const double leftSide = orb.left() - gap - pw;
    double x = 0;
    if (orb.center().x() > area.center().x()) {
        x = leftSide >= L + kEdgeMarginPx ? leftSide : rightSide;
    } else {
        x = rightSide + pw > R - kEdgeMarginPx ? leftSide : rightSide;
    }
    x = clampWithMargin(x, L + kEdgeMarginPx, R - pw - kEdgeMarginPx);

    // Vertically the panel's bottom lines up with the orb's bottom (opening upwards) or its top
    // with the orb's top (opening downwards).
    const double upward = orb.bottom() - ph;
    const double downward = orb.top();
    double y = 0;
    if (orb.center().y() > area.center().y()) {
        y = upward >= T + kEdgeMarginPx ? upward : downward;
    } else {
        y = orb.top() + ph <= B - kEdgeMarginPx ? downward : upward;
    }
    y = clampWithMargin(y, T + kEdgeMarginPx, B - ph - kEdgeMarginPx);

    const QRectF panel(QPointF(x, y), panelSize);
    // By hand rather than QRectF::united, which leaves out an empty rectangle altogether.
    const QRectF window(QPointF(std::min(orb.left(), panel.left()) - padding,
                                std::min(orb.top(), panel.top()) - padding),
                        QPointF(std::max(orb.right(), panel.right()) + padding,
                                std::max(orb.bottom(), panel.bottom()) + padding));

    // Applied in this order, so a window larger than the area ends flush with the right and
    // bottom edges.
    QPointF origin = window.topLeft();
    if (origin.x() < L) origin.setX(L);
    if (origin.y() < T) origin.setY(T);
    if (origin.x() + window.width() > R) origin.setX(R - window.width());
    if (origin.y() + window.height() > B) origin.setY(B - window.height());

    return OverlayLayout{
        .windowOrigin = origin,
        .windowSize = window.size(),
        .orbOffset = orb.topLeft() - origin,
        .panelOffset = panel.topLeft() - origin,
        .workAreaSize = area.size(),
    };
}

OverlayLayout pinPaintedPanel(const OverlayLayout& actual, const OverlayLayout& reserved) {
    OverlayLayout pinned = reserved;
    pinned.panelOffset = actual.windowOrigin + actual.panelOffset - reserved.windowOrigin;
    return pinned;
}

}  // namespace quillon
