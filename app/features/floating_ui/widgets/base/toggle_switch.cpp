#include "app/features/floating_ui/widgets/base/toggle_switch.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quillon {

namespace {

// Compact tap target: two pixels round the track.
constexpr int kTapMargin = 2;
constexpr double kThumbOn = 18.0;
constexpr double kThumbOff = 12.0;

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : ToggleSwitch(Fields{}, parent) {}

ToggleSwitch::ToggleSwitch(Fields fields, QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_fields.onChanged) _fields.onChanged(!_fields.value);
    });
    _themeListener = Theme::listen([this](const Theme&) { update(); });
    apply(std::move(fields));
}

void ToggleSwitch::apply(Fields fields) {
    _fields = std::move(fields);
    setEnabled(static_cast<bool>(_fields.onChanged));
    setAccessibleDescription(_fields.value ? QStringLiteral("on") : QStringLiteral("off"));
    update();
}

QSize ToggleSwitch::sizeHint() const {
    return {kTrackWidth + 2 * kTapMargin, kTrackHeight + 2 * kTapMargin};
}

void ToggleSwitch::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToggleSwitch::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::current().colors();
    const bool on = _fields.value;
    const bool enabled = isEnabled();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF track(kTapMargin + 0.5, kTapMargin + 0.5, kTrackWidth - 1.0, kTrackHeight - 1.0);
    const double radius = track.height() / 2.0;
    QColor trackFill = on ? c.primary : c.surfaceContainerHighest;
    QColor trackBorder = on ? c.primary : c.outline;
    QColor thumb = on ? c.onPrimary : c.outline;
    if (!enabled) {
        trackFill = on ? withOpacity(c.onSurface, 0.12) : withOpacity(c.surfaceContainerHighest, 0.12);
        trackBorder = withOpacity(c.onSurface, 0.12);
        thumb = on ? c.surface : withOpacity(c.onSurface, 0.38);
    }
    painter.setPen(QPen(trackBorder, 1.0));
    painter.setBrush(trackFill);
    painter.drawRoundedRect(track, radius, radius);

    const double thumbSize = on ? kThumbOn : kThumbOff;
    const double cx = on ? track.right() - radius : track.left() + radius;
    const QPointF centre(cx, track.center().y());
    if (_hovered && enabled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(on ? c.primary : c.onSurface, 0.08));
        painter.drawEllipse(centre, radius, radius);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumb);
    painter.drawEllipse(centre, thumbSize / 2.0, thumbSize / 2.0);
}

}  // namespace quillon
