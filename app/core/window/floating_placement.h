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

#include <vector>

namespace quillon {

// Kept between the orb or the panel and every edge of the work area; not scaled with the UI.
inline constexpr double kEdgeMarginPx = 8.0;

// The orb's top-left corner held kEdgeMarginPx inside the rectangle; an orb larger than the area
// sticks to the left and top margins.
QPointF clampOrbToWorkArea(const QPointF& orbTopLeft, const QSizeF& orbSize, const QRectF& area);

// Places the orb inside the work area nearest its centre, the panel beside it (towards the
// middle of the area, top or bottom edge level with the orb's), and a window that holds both
// with `padding` around them, kept inside the area.
OverlayLayout layoutFloatingOverlay(const std::vector<WorkArea>& areas, const QPointF& orbTopLeft,
                                    const QSizeF& orbSize, const QSizeF& panelSize, double gap,
                                    double padding);

// The window, orb and work area of `reserved`, with the panel painted at the screen position
// that `actual` chose: the window keeps one size while panels of different sizes come and go.
OverlayLayout pinPaintedPanel(const OverlayLayout& actual, const OverlayLayout& reserved);

}  // namespace quillon
