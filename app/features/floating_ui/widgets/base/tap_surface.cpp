/*
 * Turns a left press and its release into one call of the stored action. The press sets a flag
 * that the release clears, so a release with no press taken here goes on to the base class.
 */
#include "app/features/floating_ui/widgets/base/tap_surface.h"

#include <QEnterEvent>
#include <QMouseEvent>

#include <utility>

namespace quillon {

TapSurface::TapSurface(QWidget* parent) : QWidget(parent) {}

void TapSurface::setOnTap(std::function<void()> onTap) {
    _onTap = std::move(onTap);
    setCursor(isTappable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!isTappable()) _pressed = false;
    update();
}

void TapSurface::mousePressEvent(QMouseEvent* event) {
    if (!isTappable() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    update();
    event->accept();
}

void TapSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (!_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    _pressed = false;
    update();
    event->accept();
    // The widget holds the mouse during a press, so a release outside arrives here too and cancels
    // the tap.
    if (isTappable() && rect().contains(event->position().toPoint())) {
        auto onTap = _onTap;
        onTap();
    }
}

void TapSurface::enterEvent(QEnterEvent* event) {
    // Kept even without an action, so one set while the mouse is inside shows the hover at once.
    _hovered = true;
    if (isTappable()) update();
    QWidget::enterEvent(event);
}

void TapSurface::leaveEvent(QEvent* event) {
    _hovered = false;
    if (isTappable()) update();
    QWidget::leaveEvent(event);
}

}  // namespace quillon
