#include "app/features/floating_ui/widgets/base/chip.h"

#include "app/features/floating_ui/widgets/base/delayed_tooltip.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quillon {

namespace {

constexpr int kPaddingX = 10;
constexpr int kIconGap = 6;

}  // namespace

Chip::Chip(Kind kind, QWidget* parent) : Chip(kind, Fields{}, parent) {}

Chip::Chip(Kind kind, Fields fields, QWidget* parent) : QAbstractButton(parent), _kind(kind) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_fields.onPressed) _fields.onPressed();
    });
    _themeListener = Theme::listen([this](const Theme&) {
        setFont(labelStyle().font());
        updateGeometry();
        update();
    });
    apply(std::move(fields));
}

void Chip::apply(Fields fields) {
    _fields = std::move(fields);
    setText(_fields.label);
    // A label is shown as written: an "&" in it ("R&D") is no mnemonic, and setText would have
    // bound Alt plus the next letter to this chip.
    setShortcut(QKeySequence());
    setEnabled(static_cast<bool>(_fields.onPressed));
    setFont(labelStyle().font());
    if (!_fields.tooltip.isEmpty() || DelayedTooltip::of(this)) DelayedTooltip::attach(this, _fields.tooltip);
    updateGeometry();
    update();
}

TextStyle Chip::labelStyle() const {
    return _fields.labelStyle.value_or(Theme::current().text().labelLarge);
}

std::optional<Icon> Chip::leadingIcon() const {
    if (_kind == Kind::choice && _fields.selected) return Icon::check;
    return _fields.icon;
}

// Height, padding, icon and gap grow with the UI scale, as the label does.
QSize Chip::sizeHint() const {
    const Theme& theme = Theme::current();
    const QFontMetricsF metrics(font());
    double width = 2 * theme.scaled(kPaddingX) + metrics.horizontalAdvance(_fields.label);
    if (leadingIcon()) width += theme.scaled(kIconSize) + theme.scaled(kIconGap);
    return {static_cast<int>(std::ceil(width)), theme.scaled(kHeight)};
}

QSize Chip::minimumSizeHint() const {
    const Theme& theme = Theme::current();
    int width = 2 * theme.scaled(kPaddingX) + QFontMetrics(font()).horizontalAdvance(QStringLiteral("\u2026"));
    if (leadingIcon()) width += theme.scaled(kIconSize) + theme.scaled(kIconGap);
    return {width, theme.scaled(kHeight)};
}

void Chip::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void Chip::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void Chip::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::current().colors();
    const bool enabled = isEnabled();
    const bool selected = _kind == Kind::choice && _fields.selected;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = selected ? c.secondaryContainer : QColor(Qt::transparent);
    QColor border = selected ? QColor(Qt::transparent) : withOpacity(c.outlineVariant, Theme::kChipBorderOpacity);
    QColor ink = selected ? c.onSecondaryContainer : c.onSurfaceVariant;
    QColor iconInk = selected ? c.onSecondaryContainer : c.primary;
    if (!enabled) {
        fill = selected ? withOpacity(c.onSurface, 0.12) : QColor(Qt::transparent);
        border = withOpacity(c.onSurface, 0.12);
        ink = withOpacity(c.onSurface, 0.38);
        iconInk = ink;
    }
    painter.setPen(border.alpha() ? QPen(border, 1.0) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, Theme::kChipRadius, Theme::kChipRadius);
    if (enabled && (_hovered || isDown())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(ink, isDown() ? 0.12 : 0.08));
        painter.drawRoundedRect(box, Theme::kChipRadius, Theme::kChipRadius);
    }

    const Theme& theme = Theme::current();
    const int paddingX = theme.scaled(kPaddingX);
    double x = paddingX;
    if (const auto icon = leadingIcon()) {
        const int iconSize = theme.scaled(kIconSize);
        const QPixmap pixmap = Icons::pixmap(*icon, iconInk, iconSize, devicePixelRatioF());
        painter.drawPixmap(QPointF(x, (height() - iconSize) / 2.0), pixmap);
        x += iconSize + theme.scaled(kIconGap);
    }
    const QFontMetricsF metrics(font());
    const double available = width() - x - paddingX;
    const QString shown = metrics.elidedText(_fields.label, Qt::ElideRight, available);
    painter.setFont(font());
    painter.setPen(ink);
    const double baseline = (height() - metrics.height()) / 2.0 + metrics.ascent();
    painter.drawText(QPointF(x, baseline), shown);
}

}  // namespace quillon
