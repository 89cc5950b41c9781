// How the portable host turns Qt's logical screen coordinates into the physical pixels that the
// window channel speaks, and back.
//
// Qt keeps each screen's top-left corner in device pixels and scales only what lies inside it by
// the screen's device pixel ratio; these functions follow that model, so a point converts with the
// ratio of the screen it lies on. Pure functions on plain values (tests give them screens of any
// ratio); currentScreens() reads the QGuiApplication's screens. UI thread for currentScreens,
// any thread otherwise.
#pragma once

#include "host/logic/window/move_clamp.h"

#include <QPoint>
#include <QPointF>
#include <QRect>

#include <vector>

namespace quillon::host {

struct ScreenGeometry {
    QRect geometry;   // logical
    QRect available;  // logical: without panels and docks
    double devicePixelRatio = 1.0;
    bool primary = false;
};

// In QGuiApplication::screens() order.
std::vector<ScreenGeometry> currentScreens();

// Rounded to the nearest pixel, halves away from zero.
QPoint toPhysical(const QPointF& logical, const ScreenGeometry& screen);
QRect toPhysical(const QRect& logical, const ScreenGeometry& screen);
QPointF toLogical(const QPoint& physical, const ScreenGeometry& screen);
// The screen's whole area in physical pixels.
QRect physicalBounds(const ScreenGeometry& screen);

// The index of the screen that holds the point (left and top inclusive), else of the nearest
// one; -1 for no screens.
int screenAtPhysical(const QPoint& physical, const std::vector<ScreenGeometry>& screens);
int screenAtLogical(const QPointF& logical, const std::vector<ScreenGeometry>& screens);

// The bounding box of every screen in physical pixels; empty for no screens.
VirtualScreen virtualScreen(const std::vector<ScreenGeometry>& screens);

}  // namespace quillon::host
