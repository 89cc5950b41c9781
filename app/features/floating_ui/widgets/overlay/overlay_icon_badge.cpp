#include "app/features/floating_ui/widgets/overlay/overlay_icon_badge.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QPainter>

#include <cmath>

namespace quillon {

OverlayIconBadge::OverlayIconBadge(QWidget* parent) : OverlayIconBadge(Fields{}, parent) {}

OverlayIconBadge::OverlayIconBadge(Fields fields, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A new UI scale changes the badge's size as well as its colours.
    _themeListener = Theme::listen([this](const Theme&) {
        updateGeometry();
        update();
    });
    apply(fields);
}

void OverlayIconBadge::apply(Fields fields) {
    const bool resized = fields.size != _fields.size;
    _fields = fields;
    if (resized) updateGeometry();
    update();
}

// The icon and the padding round it grow with the UI scale, like the text beside the badge.
QSize OverlayIconBadge::sizeHint() const {
    const Theme& theme = Theme::current();
    const int side = theme.scaled(_fields.size) + 2 * theme.scaled(kPadding);
    return {side, side};
}

void OverlayIconBadge::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::current().colors();
    QPainter painter(this);
    Theme::paintRoundedBox(painter, QRectF(rect()), kRadius, c.primaryContainer, Qt::transparent);
    const int iconSize = Theme::current().scaled(_fields.size);
    const QPixmap pixmap = Icons::pixmap(_fields.icon, c.onPrimaryContainer, iconSize, devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - iconSize) / 2.0, (height() - iconSize) / 2.0), pixmap);
}

}  // namespace quillon
