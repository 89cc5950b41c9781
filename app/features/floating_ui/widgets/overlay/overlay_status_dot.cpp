/*
 * Paints one circle in the stored colour; apply() replaces the colour and asks for a repaint.
 */
#include "app/features/floating_ui/widgets/overlay/overlay_status_dot.h"

#include <QPainter>

namespace quillon {

OverlayStatusDot::OverlayStatusDot(QWidget* parent) : OverlayStatusDot(Fields{}, parent) {}

OverlayStatusDot::OverlayStatusDot(Fields fields, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    apply(std::move(fields));
}

void OverlayStatusDot::apply(Fields fields) {
    _fields = std::move(fields);
    // The size never depends on the fields, so a repaint is enough and no new layout is needed.
    update();
}

void OverlayStatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An outline would straddle the edge and spill past the 8-pixel box.
    painter.setPen(Qt::NoPen);
    painter.setBrush(_fields.color);
    painter.drawEllipse(QRectF(0, 0, kDiameter, kDiameter));
}

}  // namespace quillon
