#include "app/features/floating_ui/widgets/shell/orb_view.h"

#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace quillon {

namespace {

// Hover and press scale the orb about its centre.
constexpr double kHoverScale = 1.04;
constexpr double kPressScale = 0.96;

}  // namespace

OrbView::OrbView(Actions actions, QWidget* parent) : QWidget(parent), _actions(std::move(actions)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
}

OrbView::~OrbView() = default;

void OrbView::setLooks(Looks looks) {
    if (looks == _looks) return;
    _looks = looks;
    update();
}

void OrbView::paintEvent(QPaintEvent* /*event*/) {
    const ColorScheme& colors = Theme::current().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square = QRectF(rect());
    const double size = std::min(square.width(), square.height());
    const double scale = (_hovered ? kHoverScale : 1.0) * (_pressed ? kPressScale : 1.0);
    painter.translate(square.center());
    painter.scale(scale, scale);
    const QRectF body(-size / 2, -size / 2, size, size);

    painter.setPen(Qt::NoPen);
    painter.setBrush(_looks.recording ? colors.error : colors.primary);
    painter.drawEllipse(body);

    const int iconSize = std::max(1, static_cast<int>(std::lround(size * kIconShare)));
    const QColor foreground = _looks.recording ? colors.onError : colors.onPrimary;
    const QPixmap icon =
        Icons::pixmap(_looks.recording ? Icon::mic : Icon::autoAwesome, foreground, iconSize, devicePixelRatioF());
    painter.drawPixmap(QPointF(-iconSize / 2.0, -iconSize / 2.0), icon);

    if (_looks.busy && !_looks.recording) {
        const double stroke = size * kBusyArcStrokeShare;
        QPen pen(withOpacity(colors.tertiary, 0.9), stroke);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A fixed frame: the arc's turning is a repeating animation of the later orb.
        constexpr int kSixteenthsPerTurn = 360 * 16;
        painter.drawArc(body.adjusted(stroke, stroke, -stroke, -stroke), 0,
                        -static_cast<int>(kBusyArcSweepTurns / 2 * kSixteenthsPerTurn));
    }
}

void OrbView::mousePressEvent(QMouseEvent* event) {
    _gesture.press(event->globalPosition());
    _pressed = true;
    update();
    event->accept();
}

void OrbView::mouseMoveEvent(QMouseEvent* event) {
    _gesture.move(event->globalPosition(), _actions.onDragStart, _actions.onDragUpdate);
}

void OrbView::mouseReleaseEvent(QMouseEvent* event) {
    if (!_gesture.pressed()) return;
    const bool wasDragging = _gesture.finish();
    _pressed = false;
    update();
    event->accept();
    if (wasDragging) {
        if (_actions.onDragEnd) _actions.onDragEnd();
    } else if (_actions.onTap) {
        _actions.onTap();
    }
}

void OrbView::enterEvent(QEnterEvent* /*event*/) {
    _hovered = true;
    update();
}

void OrbView::leaveEvent(QEvent* /*event*/) {
    _hovered = false;
    update();
}

void OrbView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _cancel();
}

void OrbView::_cancel() {
    if (!_gesture.pressed()) return;
    const bool wasDragging = _gesture.finish();
    _pressed = false;
    if (wasDragging && _actions.onDragEnd) _actions.onDragEnd();
}

}  // namespace quillon
