/*
 * Draws a bar that can be dragged and can hold one widget at its right end. A press inside the
 * drag area starts the gesture, which calls the drag actions, while the cursor switches between an
 * open and a closed hand. _place positions the trailing widget and dragArea leaves out its width,
 * so painting and press handling agree on where the bar can be grabbed.
 */
#include "app/features/floating_ui/widgets/shell/panel_drag_handle.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quillon {

namespace {

constexpr double kFillOpacity = 0.55;
constexpr double kBorderOpacity = 0.45;
constexpr double kGrabMarkOpacity = 0.45;

}  // namespace

// No onTap is given to the gesture, so a press released before the drag threshold runs no action.
PanelDragHandle::PanelDragHandle(Actions actions, QWidget* parent)
    : QWidget(parent),
      _actions(std::move(actions)),
      _gesture(kDragThresholdPx, {.onStart = [this] { if (_actions.onDragStart) _actions.onDragStart(); },
                                  .onUpdate = [this] { if (_actions.onDragUpdate) _actions.onDragUpdate(); },
                                  .onEnd = [this] { if (_actions.onDragEnd) _actions.onDragEnd(); }}) {
    setFixedHeight(kHeight);
    setCursor(Qt::OpenHandCursor);
}

PanelDragHandle::~PanelDragHandle() = default;

void PanelDragHandle::setTrailing(QWidget* trailing) {
    if (trailing == _trailing) return;
    if (_trailing) _trailing->hide();
    _trailing = trailing;
    if (_trailing) {
        _trailing->setParent(this);
        // Its own cursor, not the bar's grab hand.
        if (!_trailing->testAttribute(Qt::WA_SetCursor)) _trailing->setCursor(Qt::ArrowCursor);
        // setParent() hides a widget, and dragArea() does not count a hidden one, so it must be
        // shown again here.
        _trailing->show();
    }
    _place();
    update();
}

QRect PanelDragHandle::dragArea() const {
    const int trailingWidth = _trailing && !_trailing->isHidden() ? _trailing->width() + 2 * kTrailingPadding : 0;
    // A bar narrower than the trailing widget and its padding gives an empty area, not a negative
    // width.
    return QRect(0, 0, std::max(0, width() - trailingWidth), height());
}

void PanelDragHandle::_place() {
    if (!_trailing) return;
    const QSize size = _trailing->sizeHint().boundedTo(QSize(width(), height()));
    _trailing->setGeometry(width() - kTrailingPadding - size.width(), (height() - size.height()) / 2, size.width(),
                           size.height());
}

void PanelDragHandle::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _place();
}

bool PanelDragHandle::event(QEvent* event) {
    if (DragGesture::losesPress(event) && _gesture.pressed()) {
        setCursor(Qt::OpenHandCursor);
        _gesture.cancel();
    }
    return QWidget::event(event);
}

void PanelDragHandle::paintEvent(QPaintEvent* /*event*/) {
    const ColorScheme& colors = Theme::current().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), withOpacity(colors.surfaceContainerHighest, kFillOpacity));
    painter.setPen(QPen(withOpacity(colors.outlineVariant, kBorderOpacity), 1));
    // The half pixel centres the 1-pixel pen on the last row: at a height of 40 the line lies at
    // 39.5 and covers 39 to 40, sharp despite antialiasing.
    painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));

    const QRect area = dragArea();
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(colors.onSurfaceVariant, kGrabMarkOpacity));
    const QRectF mark(QPointF(area.left() + (area.width() - kGrabMarkSize.width()) / 2,
                              (height() - kGrabMarkSize.height()) / 2),
                      kGrabMarkSize);
    painter.drawRoundedRect(mark, kGrabMarkSize.height() / 2, kGrabMarkSize.height() / 2);
}

void PanelDragHandle::mousePressEvent(QMouseEvent* event) {
    // Only the first press has to land in the drag area; once a gesture runs, further buttons
    // reach it from anywhere on the bar.
    if (!_gesture.pressed() && !dragArea().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (!_gesture.press(mapToGlobal(event->position()))) return;
    _grabPoint = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void PanelDragHandle::mouseMoveEvent(QMouseEvent* event) { _gesture.move(mapToGlobal(event->position())); }

void PanelDragHandle::mouseReleaseEvent(QMouseEvent* event) {
    // The hand opens again only when the last button is up.
    if (event->buttons() == Qt::NoButton) setCursor(Qt::OpenHandCursor);
    _gesture.release(event->buttons());
}

}  // namespace quillon
