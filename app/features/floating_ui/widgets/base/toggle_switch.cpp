/*
 * Paints a switch from the fields last applied and turns a click into a call with the opposite
 * value. apply() is the one way the state changes: it replaces the fields, derives the enabled
 * state and the accessible description from them and asks for a repaint. The button's own checked
 * state is not used.
 */
#include "app/features/floating_ui/widgets/base/toggle_switch.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quillon {

namespace {

// Compact tap target: two pixels round the track.
constexpr int kTapMargin = 2;
// Thumb diameters at UI scale 1.0; both fit within the track's height.
constexpr double kThumbOn = 18.0;
constexpr double kThumbOff = 12.0;

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : ToggleSwitch(Fields{}, parent) {}

ToggleSwitch::ToggleSwitch(Fields fields, QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Tab reaches the switch, but a click does not take the focus from the widget that has it.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_fields.onChanged) _fields.onChanged(!_fields.value);
    });
    _themeListener = Theme::listen([this](const Theme&) {
        updateGeometry();
        update();
    });
    // Both constructors end here, so a switch made without fields starts off and disabled.
    apply(std::move(fields));
}

void ToggleSwitch::apply(Fields fields) {
    _fields = std::move(fields);
    setEnabled(static_cast<bool>(_fields.onChanged));
    // The button is not checkable, so assistive tools learn the state from this text.
    setAccessibleDescription(_fields.value ? QStringLiteral("on") : QStringLiteral("off"));
    update();
}

// The track and its thumb grow with the UI scale, like the label beside them.
QSize ToggleSwitch::sizeHint() const {
    const Theme& theme = Theme::current();
    // The margin is added after scaling and stays two pixels a side: a track scaled to 44 by 24
    // gives 48 by 28.
    return {theme.scaled(kTrackWidth) + 2 * kTapMargin, theme.scaled(kTrackHeight) + 2 * kTapMargin};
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
    const Theme& theme = Theme::current();
    const ColorScheme& c = theme.colors();
    const StateColors states = StateColors::forScheme(c);
    const bool on = _fields.value;
    const bool enabled = isEnabled();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const double scale = theme.uiScale();
    // The one-pixel border is centred on its path, so half a pixel in on each side puts it on
    // whole pixels: a track 44 wide runs from 2.5 to 45.5 and its border covers 2 to 46.
    const QRectF track(kTapMargin + 0.5, kTapMargin + 0.5, theme.scaled(kTrackWidth) - 1.0,
                       theme.scaled(kTrackHeight) - 1.0);
    const double radius = track.height() / 2.0;
    QColor trackFill = on ? states.switchOnTrack : states.switchOffTrack;
    QColor trackBorder = on ? states.switchOnTrack : states.switchOffBorder;
    QColor thumb = on ? states.switchOnThumb : states.switchOffThumb;
    if (!enabled) {
        // Dimmed, but on and off still read apart: a filled track against an outlined one.
        trackFill = on ? states.switchDisabledOnTrack : Qt::transparent;
        trackBorder = on ? states.switchDisabledOnTrack : states.switchDisabledOffBorder;
        thumb = on ? states.switchDisabledOnThumb : states.switchDisabledOffThumb;
    }
    painter.setPen(QPen(trackBorder, 1.0));
    painter.setBrush(trackFill);
    painter.drawRoundedRect(track, radius, radius);

    const double thumbSize = (on ? kThumbOn : kThumbOff) * scale;
    // The thumb shares its centre with the track's rounded end. For a 43 by 23 rectangle at 2.5
    // the radius is 11.5, so the centre is at 45.5 - 11.5 = 34 when on and at 14 when off.
    const double cx = on ? track.right() - radius : track.left() + radius;
    const QPointF centre(cx, track.center().y());
    // Drawn before the thumb, which would otherwise be tinted by it, and as wide as the track is
    // high.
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
