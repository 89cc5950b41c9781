/*
 * Converts points and rectangles between Qt's logical coordinates and physical pixels, and finds
 * which screen a point belongs to. currentScreens takes a snapshot of the desktop, and the other
 * functions work on such a snapshot alone. A caller first picks a screen, with screenAtPhysical or
 * screenAtLogical depending on the coordinates in hand, and then converts with that screen's
 * ratio. Both lookups share one search and differ only in the rectangle they test.
 */
#include "host/portable/screen_geometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillon::host {

namespace {

// Clamps before rounding, because converting a double outside the int range to int has no defined
// result.
int rounded(double value) {
    const double clamped = std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                      static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<int>(std::lround(clamped));
}

double ratioOf(const ScreenGeometry& screen) {
    // A screen that reports no usable ratio counts as unscaled rather than dividing by zero.
    return std::isfinite(screen.devicePixelRatio) && screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1.0;
}

// Zero on an axis where the point lies between the edges, so a point beside a screen is measured
// straight across and one off a corner diagonally. The square root is left out because only the
// order of distances matters.
double distanceSquared(double x, double y, double left, double top, double right, double bottom) {
    const double dx = std::max({left - x, 0.0, x - right});
    const double dy = std::max({top - y, 0.0, y - bottom});
    return dx * dx + dy * dy;
}

template <typename Bounds>
int screenAt(double x, double y, const std::vector<ScreenGeometry>& screens, Bounds bounds) {
    // Stays -1 when the list is empty, so callers must check before they index with the result.
    int nearest = -1;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < static_cast<int>(screens.size()); ++i) {
        const QRectF area = bounds(screens[static_cast<std::size_t>(i)]);
        // Right and bottom are exclusive, so with screens at 0..1920 and 1920..3840 the point x =
        // 1920 belongs to the second one only.
        if (area.left() <= x && x < area.right() && area.top() <= y && y < area.bottom()) {
            return i;
        }
        const double d = distanceSquared(x, y, area.left(), area.top(), area.right(), area.bottom());
        // The strict comparison keeps the earlier screen when two are equally near.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

}  // namespace

std::vector<ScreenGeometry> currentScreens() {
    std::vector<ScreenGeometry> result;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        result.push_back(ScreenGeometry{screen->geometry(), screen->availableGeometry(), screen->devicePixelRatio(),
                                        screen == primary});
    }
    return result;
}

// Only the offset from the screen's corner is scaled. With the corner at x = 1920 and a ratio of
// 1.5, logical x = 2020 becomes 1920 + 100 * 1.5 = 2070.
QPoint toPhysical(const QPointF& logical, const ScreenGeometry& screen) {
    const QPointF origin = screen.geometry.topLeft();
    const double r = ratioOf(screen);
    return QPoint(rounded(origin.x() + (logical.x() - origin.x()) * r),
                  rounded(origin.y() + (logical.y() - origin.y()) * r));
}

// The size is scaled and rounded on its own, so it does not vary with the rectangle's position.
QRect toPhysical(const QRect& logical, const ScreenGeometry& screen) {
    const double r = ratioOf(screen);
    return QRect(toPhysical(QPointF(logical.topLeft()), screen),
                 QSize(rounded(logical.width() * r), rounded(logical.height() * r)));
}

QPointF toLogical(const QPoint& physical, const ScreenGeometry& screen) {
    const QPointF origin = screen.geometry.topLeft();
    const double r = ratioOf(screen);
    return QPointF(origin.x() + (physical.x() - origin.x()) / r, origin.y() + (physical.y() - origin.y()) / r);
}

QRect physicalBounds(const ScreenGeometry& screen) { return toPhysical(screen.geometry, screen); }

int screenAtPhysical(const QPoint& physical, const std::vector<ScreenGeometry>& screens) {
    return screenAt(physical.x(), physical.y(), screens,
                    [](const ScreenGeometry& s) { return QRectF(physicalBounds(s)); });
}

int screenAtLogical(const QPointF& logical, const std::vector<ScreenGeometry>& screens) {
    return screenAt(logical.x(), logical.y(), screens, [](const ScreenGeometry& s) { return QRectF(s.geometry); });
}

VirtualScreen virtualScreen(const std::vector<ScreenGeometry>& screens) {
    // Starts as a null rectangle, which united() ignores, so the origin is not drawn into the box
    // when no screen lies there.
    QRect bounds;
    for (const ScreenGeometry& screen : screens) {
        bounds = bounds.united(physicalBounds(screen));
    }
    return VirtualScreen{bounds.x(), bounds.y(), bounds.width(), bounds.height()};
}

}  // namespace quillon::host
