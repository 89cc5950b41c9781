/*
 * Turns a press and its moves into resize steps. A press stores the pointer's global position in
 * _last, each move hands _onResize the offset from that point and stores the new one, and _end()
 * clears it and calls _onResizeEnd. _last is also the flag that a resize is under way, so a move
 * or an end without a press does nothing.
 */
#include "app/features/floating_ui/widgets/shell/panel_resize_grip.h"

#include "app/features/floating_ui/widgets/shell/drag_gesture.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace quillon {

PanelResizeGrip::PanelResizeGrip(std::function<void(QPointF)> onResize, std::function<void()> onResizeEnd,
                                 QWidget* parent)
    : QWidget(parent), _onResize(std::move(onResize)), _onResizeEnd(std::move(onResizeEnd)) {
    setCursor(Qt::SizeFDiagCursor);
    setFixedSize(kSize, kSize);
}

PanelResizeGrip::~PanelResizeGrip() = default;

bool PanelResizeGrip::event(QEvent* event) {
    if (DragGesture::losesPress(event)) _end();
    return QWidget::event(event);
}

void PanelResizeGrip::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QColor colour = withOpacity(Theme::current().colors().onSurfaceVariant, kIconOpacity);
    painter.drawPixmap(QPoint(kPadding, kPadding), Icons::pixmap(Icon::southEast, colour, kIconSize, devicePixelRatioF()));
}

void PanelResizeGrip::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Another button joins the resize under way.
    if (!_last) _last = mapToGlobal(event->position());
}

void PanelResizeGrip::mouseMoveEvent(QMouseEvent* event) {
    if (!_last) return;
    // Measured in global coordinates because the grip moves with the corner it resizes. From (500,
    // 400) to (503, 398) the step is (3, -2).
    const QPointF step = mapToGlobal(event->position()) - *_last;
    _last = mapToGlobal(event->position());
    if (_onResize) _onResize(step);
}

void PanelResizeGrip::mouseReleaseEvent(QMouseEvent* event) {
    // buttons() holds what is still down after this release, so letting go one of two buttons
    // keeps the resize going.
    if (event->buttons() == Qt::NoButton) _end();
}

void PanelResizeGrip::_end() {
    if (!_last) return;
    // Cleared before the callback, so a lost press that the callback sets off finds nothing left
    // to end.
    _last.reset();
    if (_onResizeEnd) _onResizeEnd();
}

}  // namespace quillon
