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

namespace {

struct AreaAndOrb {
    QRectF area;
    QRectF orb;
};

AreaAndOrb areaAndOrb(const std::vector<WorkArea>& areas, const QPointF& orbTopLeft, const QSizeF& orbSize) {
    const QPointF orbCentre(orbTopLeft.x() + orbSize.width() / 2, orbTopLeft.y() + orbSize.height() / 2);
    const QRectF area = nearestWorkArea(orbCentre, areas).rect;
    return {area, QRectF(clampOrbToWorkArea(orbTopLeft, orbSize, area), orbSize)};
}

PanelDirection directionIn(const AreaAndOrb& at, const QSizeF& panelSize, double gap) {
    const QRectF& area = at.area;
    const QRectF& orb = at.orb;
    PanelDirection direction;
    // Horizontally towards the middle of the area; the other side only when the panel would
    // leave the margin.
    if (orb.center().x() > area.center().x()) {
        direction.toLeft = orb.left() - gap - panelSize.width() >= area.left() + kEdgeMarginPx;
    } else {
        direction.toLeft = orb.right() + gap + panelSize.width() > area.right() - kEdgeMarginPx;
    }
    // Vertically the same, with the panel's bottom level with the orb's (upwards) or its top
    // level with the orb's (downwards).
    if (orb.center().y() > area.center().y()) {
        direction.upward = orb.bottom() - panelSize.height() >= area.top() + kEdgeMarginPx;
    } else {
        direction.upward = orb.top() + panelSize.height() > area.bottom() - kEdgeMarginPx;
    }
    return direction;
}

}  // namespace

PanelDirection choosePanelDirection(const std::vector<WorkArea>& areas, const QPointF& orbTopLeft,
                                    const QSizeF& orbSize, const QSizeF& panelSize, double gap) {
    return directionIn(areaAndOrb(areas, orbTopLeft, orbSize), panelSize, gap);
}

OverlayLayout layoutFloatingOverlay(const std::vector<WorkArea>& areas, const QPointF& orbTopLeft,
                                    const QSizeF& orbSize, const QSizeF& panelSize, double gap,
                                    double padding, std::optional<PanelDirection> direction) {
    const AreaAndOrb at = areaAndOrb(areas, orbTopLeft, orbSize);
    const QRectF& area = at.area;
    const QRectF& orb = at.orb;
    const double L = area.left();
    const double T = area.top();
    const double R = area.right();
    const double B = area.bottom();
    const double pw = panelSize.width();
    const double ph = panelSize.height();

    const PanelDirection way = direction.value_or(directionIn(at, panelSize, gap));
    const double x = clampWithMargin(way.toLeft ? orb.left() - gap - pw : orb.right() + gap, L + kEdgeMarginPx,
                                     R - pw - kEdgeMarginPx);
    const double y = clampWithMargin(way.upward ? orb.bottom() - ph : orb.top(), T + kEdgeMarginPx,
                                     B - ph - kEdgeMarginPx);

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
