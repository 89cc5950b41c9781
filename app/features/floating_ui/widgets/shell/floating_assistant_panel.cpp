#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"

#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillon {

namespace {

constexpr double kBorderOpacity = 0.65;
constexpr double kDragBarFillOpacity = 0.55;
constexpr double kDragBarBorderOpacity = 0.45;
constexpr double kGrabMarkOpacity = 0.45;
constexpr double kGripIconOpacity = 0.70;
constexpr int kGripIconSize = 14;

// The grip takes the pointer over its whole square and reports each move of a press as one
// resize step, and the release as the end of the resize.
class ResizeGrip : public QWidget {
public:
    ResizeGrip(std::function<void(QPointF)> onResize, std::function<void()> onResizeEnd, QWidget* parent)
        : QWidget(parent), _onResize(std::move(onResize)), _onResizeEnd(std::move(onResizeEnd)) {
        setCursor(Qt::SizeFDiagCursor);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        const QColor colour = withOpacity(Theme::current().colors().onSurfaceVariant, kGripIconOpacity);
        const QPixmap icon = Icons::pixmap(Icon::southEast, colour, kGripIconSize, devicePixelRatioF());
        painter.drawPixmap(QPointF((width() - kGripIconSize) / 2.0, (height() - kGripIconSize) / 2.0), icon);
    }
    void mousePressEvent(QMouseEvent* event) override {
        _last = event->globalPosition();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!_last) return;
        const QPointF step = event->globalPosition() - *_last;
        _last = event->globalPosition();
        if (_onResize) _onResize(step);
    }
    void mouseReleaseEvent(QMouseEvent* /*event*/) override { _end(); }
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        _end();
    }

private:
    void _end() {
        if (!_last) return;
        _last.reset();
        if (_onResizeEnd) _onResizeEnd();
    }

    std::function<void(QPointF)> _onResize;
    std::function<void()> _onResizeEnd;
    std::optional<QPointF> _last;
};

}  // namespace

FloatingAssistantPanel::FloatingAssistantPanel(Actions actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
    setAttribute(Qt::WA_TranslucentBackground);
    _grip = new ResizeGrip(_actions.onResize, _actions.onResizeEnd, this);
    _grip->resize(kGripSize, kGripSize);
    _grip->hide();
}

FloatingAssistantPanel::~FloatingAssistantPanel() = default;

void FloatingAssistantPanel::setShowSizeControls(bool show) {
    if (show == _showSizeControls) return;
    _showSizeControls = show;
    _grip->setVisible(show);
    _placeChildren();
}

void FloatingAssistantPanel::setContent(QWidget* content) {
    if (content == _content) return;
    if (_content) {
        // Later: the old content may be the sender of the click that changed the panel.
        _content->hide();
        _content->deleteLater();
    }
    _content = content;
    if (_content) {
        _content->setParent(this);
        _content->show();
    }
    _placeChildren();
}

void FloatingAssistantPanel::_placeChildren() {
    if (_content) {
        _content->setGeometry(0, kDragBarHeight, width(), std::max(0, height() - kDragBarHeight));
    }
    _grip->move(width() - kGripSize - kGripInset, height() - kGripSize - kGripInset);
    // The grip lies over the content.
    _grip->raise();
}

void FloatingAssistantPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeChildren();
}

void FloatingAssistantPanel::paintEvent(QPaintEvent* /*event*/) {
    const ColorScheme& colors = Theme::current().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, colors.surface);

    painter.save();
    painter.setClipPath(shape);
    const QRectF bar(0, 0, width(), kDragBarHeight);
    painter.fillRect(bar, withOpacity(colors.surfaceContainerHighest, kDragBarFillOpacity));
    painter.setPen(QPen(withOpacity(colors.outlineVariant, kDragBarBorderOpacity), 1));
    painter.drawLine(QPointF(0, kDragBarHeight - 0.5), QPointF(width(), kDragBarHeight - 0.5));
    painter.restore();

    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(colors.onSurfaceVariant, kGrabMarkOpacity));
    const QRectF mark(QPointF((width() - kGrabMarkSize.width()) / 2, (kDragBarHeight - kGrabMarkSize.height()) / 2),
                      kGrabMarkSize);
    painter.drawRoundedRect(mark, kGrabMarkSize.height() / 2, kGrabMarkSize.height() / 2);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(colors.outlineVariant, kBorderOpacity), 1));
    painter.drawPath(shape);
}

void FloatingAssistantPanel::mousePressEvent(QMouseEvent* event) {
    // Only the drag bar moves the window; the rest of the frame belongs to its content.
    if (event->position().y() >= kDragBarHeight) {
        QWidget::mousePressEvent(event);
        return;
    }
    _gesture.press(event->globalPosition());
    event->accept();
}

void FloatingAssistantPanel::mouseMoveEvent(QMouseEvent* event) {
    _gesture.move(event->globalPosition(), _actions.onDragStart, _actions.onDragUpdate);
}

void FloatingAssistantPanel::mouseReleaseEvent(QMouseEvent* /*event*/) { _endDrag(); }

void FloatingAssistantPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _endDrag();
}

void FloatingAssistantPanel::_endDrag() {
    if (_gesture.finish() && _actions.onDragEnd) _actions.onDragEnd();
}

}  // namespace quillon
