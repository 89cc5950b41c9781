/*
 * Paints a rounded track over the whole widget and a second rounded bar on top for the filled
 * share. apply() stores the value unclamped, and both the spoken description and the painting
 * clamp it for themselves. A theme change only asks for a repaint, since the colours are read
 * afresh at each painting.
 */
#include "app/features/floating_ui/widgets/workspaces/personal_apps/linear_progress_bar.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QPainter>

#include <algorithm>

namespace quillon {

LinearProgressBar::LinearProgressBar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    setAccessibleName(QStringLiteral("Progress"));
    _themeListener = Theme::listen([this](const Theme&) { update(); });
}

void LinearProgressBar::apply(Fields fields) {
    _fields = fields;
    // The cast drops the fraction, so 0.999 reads as "99 %" and only a full 1.0 reads as "100 %".
    setAccessibleDescription(QString::number(static_cast<int>(std::clamp(_fields.value, 0.0, 1.0) * 100)) +
                             QStringLiteral(" %"));
    update();
}

QSize LinearProgressBar::sizeHint() const { return {120, kHeight}; }

void LinearProgressBar::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::current().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(rect());
    const double radius = track.height() / 2.0;
    painter.setBrush(c.surfaceContainerHighest);
    painter.drawRoundedRect(track, radius, radius);
    const double filled = track.width() * std::clamp(_fields.value, 0.0, 1.0);
    if (filled <= 0.0) return;
    painter.setBrush(c.primary);
    painter.drawRoundedRect(QRectF(track.left(), track.top(), filled, track.height()), radius, radius);
}

}  // namespace quillon
