// OverlayLayout: one placement of the floating window: where the window goes on the screen, how
// large it is, and where the orb and the panel sit inside it. Made by the placement functions of
// floating_placement.h on every layout pass; kept in the shell state and read by the assistant
// view to paint. A plain immutable value in logical pixels; UI thread.
#pragma once

#include <QPointF>
#include <QSizeF>

namespace quillon {

struct OverlayLayout {
    QPointF windowOrigin;  // the window's top-left corner on the screen
    QSizeF windowSize;
    QPointF orbOffset;    // the orb's top-left corner relative to the window's
    QPointF panelOffset;  // the panel's top-left corner relative to the window's
    QSizeF workAreaSize;  // the work area the layout was made for

    // The orb's top-left corner on the screen.
    QPointF orbScreen() const { return windowOrigin + orbOffset; }
};

}  // namespace quillon
