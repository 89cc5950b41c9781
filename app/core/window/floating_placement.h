// Placement of the floating window: for an orb position, a panel size and the monitors' work
// areas, where the window goes, how large it is, and where the orb and the panel sit inside it.
//
// Pure functions on logical pixels, without state; the shell controller calls them on every
// layout pass and the assistant view paints from the result. UI thread (or any).
#pragma once

#include "app/core/window/overlay_layout.h"
#include "app/core/window/work_area.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace quillon {

// Kept between the orb or the panel and every edge of the work area; not scaled with the UI.
inline constexpr double kEdgeMarginPx = 8.0;

// The orb's top-left corner held kEdgeMarginPx inside the rectangle; an orb larger than the area
// sticks to the left and top margins.
QPointF clampOrbToWorkArea(const QPointF& orbTopLeft, const QSizeF& orbSize, const QRectF& area);

// Which way the panel opens from the orb: to its left or its right, and upwards (bottom edges
// level) or downwards (top edges level).
struct PanelDirection {
    bool toLeft = false;
    bool upward = false;

    bool operator==(const PanelDirection&) const = default;
};

// The way a panel of this size opens from this orb in the work area nearest the orb's centre:
// towards the middle of the area, flipped to the other side only when it would leave the margin.
PanelDirection choosePanelDirection(const std::vector<WorkArea>& areas, const QPointF& orbTopLeft,
                                    const QSizeF& orbSize, const QSizeF& panelSize, double gap);

// Places the orb inside the work area nearest its centre, the panel beside it (in `direction`,
// or the one choosePanelDirection gives), held inside the area's margins, and a window that holds
// both with `padding` around them, kept inside the area.
//
// A smaller panel opened in the direction chosen for a larger one lies within the larger one's
// rectangle, so within its window: the shell lays every panel out in the direction of the
// largest one.
OverlayLayout layoutFloatingOverlay(const std::vector<WorkArea>& areas, const QPointF& orbTopLeft,
                                    const QSizeF& orbSize, const QSizeF& panelSize, double gap,
                                    double padding, std::optional<PanelDirection> direction = std::nullopt);

// The window, orb and work area of `reserved`, with the panel painted at the screen position
// that `actual` chose: the window keeps one size while panels of different sizes come and go.
OverlayLayout pinPaintedPanel(const OverlayLayout& actual, const OverlayLayout& reserved);

}  // namespace quillon
