#include "app/features/floating_ui/widgets/base/chip.h"

#include "app/features/floating_ui/widgets/base/delayed_tooltip.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace quillon {

namespace {

constexpr int kPaddingX = 10;
constexpr int kIconGap = 6;

// The colours of a chip's box: its fill, its border (none when transparent) and the state layer
// of a hover or a press.
struct BoxColours {
    QColor fill;
    QColor border;
    std::optional<QColor> layer;
};

// The box inside `rect`, its edges on the middle of the outer pixels.
void drawBox(QPainter& painter, const QRect& rect, const BoxColours& colours) {
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(colours.border.alpha() ? QPen(colours.border, 1.0) : QPen(Qt::NoPen));
    painter.setBrush(colours.fill);
    painter.drawRoundedRect(box, Theme::kChipRadius, Theme::kChipRadius);
    if (colours.layer) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*colours.layer);
        painter.drawRoundedRect(box, Theme::kChipRadius, Theme::kChipRadius);
    }
}

// Logical pixels at each end of a chip's box that the rounded corners reach, with a margin; the
// columns between them are all alike.
constexpr int kCapWidth = Theme::kChipRadius + 2;
constexpr int kSliceWidth = 2 * kCapWidth + 1;

// The box of the narrowest chip of a height, drawn over one backdrop colour: its two ends and one
// column of the straight middle, which repeated gives the middle of any wider chip.
struct BoxSlice {
    int height = 0;
    int ratio = 0;
    QImage::Format format = QImage::Format_Invalid;
    QRgb backdrop = 0;
    // Compared at full precision, as the painter fills with them.
    QRgba64 fill;
    QRgba64 border;
    std::optional<QRgba64> layer;
    QImage image;
    // The left end with the middle column repeated after it, as wide as the widest chip so far:
    // a chip's box is then two plain copies, no stretching.
    QImage strip;
};

// Makes `slice`'s strip at least `width` device pixels wide.
void widenStrip(BoxSlice& slice, int width) {
    if (slice.strip.width() >= width) return;
    constexpr int kStep = 64;
    width = (width + kStep - 1) / kStep * kStep;
    QImage strip(width, slice.image.height(), slice.image.format());
    strip.setDevicePixelRatio(slice.ratio);
    const int cap = kCapWidth * slice.ratio;
    for (int y = 0; y < strip.height(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(slice.image.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(strip.scanLine(y));
        std::copy(from, from + cap, to);
        for (int x = cap; x < width; ++x) to[x] = from[cap + (x - cap) % slice.ratio];
    }
    slice.strip = std::move(strip);
}

bool sameLayer(const std::optional<QRgba64>& a, const std::optional<QColor>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || *a == b->rgba64();
}

// A fade changes every chip's colours on each frame, and the chips of a workspace share a few
// heights and states: a slice is drawn once for all of them, and the ones of earlier frames make
// room.
BoxSlice& boxSlice(const QPainter& painter, int height, const Theme::FlatBackdrop& backdrop,
                   const BoxColours& colours) {
    static std::vector<BoxSlice> slices;
    for (BoxSlice& s : slices) {
        if (s.height == height && s.ratio == backdrop.ratio && s.format == backdrop.format &&
            s.backdrop == backdrop.colour && s.fill == colours.fill.rgba64() && s.border == colours.border.rgba64() &&
            sameLayer(s.layer, colours.layer)) {
            return s;
        }
    }
    constexpr std::size_t kSlices = 16;
    if (slices.size() == kSlices) slices.erase(slices.begin());
    BoxSlice slice{height,
                   backdrop.ratio,
                   backdrop.format,
                   backdrop.colour,
                   colours.fill.rgba64(),
                   colours.border.rgba64(),
                   colours.layer ? std::optional<QRgba64>(colours.layer->rgba64()) : std::nullopt,
                   QImage(kSliceWidth * backdrop.ratio, height * backdrop.ratio, backdrop.format),
                   QImage()};
    slice.image.setDevicePixelRatio(backdrop.ratio);
    slice.image.fill(backdrop.colour);
    QPainter slicePainter(&slice.image);
    slicePainter.setRenderHints(painter.renderHints());
    drawBox(slicePainter, QRect(0, 0, kSliceWidth, height), colours);
    slicePainter.end();
    slices.push_back(std::move(slice));
    return slices.back();
}

// Copies the box of a chip from its slice in place of drawing it: its ends as they are and the
// middle column repeated between them. Answers false, having drawn nothing, where the copy could
// differ from drawing in place (no flat backdrop under the chip, a chip too narrow for both ends).
bool paintSlicedBox(QPainter& painter, const QWidget& chip, const BoxColours& colours) {
    const QSize size = chip.size();
    if (size.width() < kSliceWidth) return false;
    const std::optional<Theme::FlatBackdrop> backdrop = Theme::flatBackdrop(painter, chip);
    if (!backdrop) return false;
    BoxSlice& slice = boxSlice(painter, size.height(), *backdrop, colours);
    const int ratio = backdrop->ratio;
    const int height = size.height();
    const int left = size.width() - kCapWidth;
    widenStrip(slice, left * ratio);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), slice.strip, QRectF(0, 0, left * ratio, height * ratio));
    painter.drawImage(QPointF(left, 0), slice.image,
                      QRectF((kCapWidth + 1) * ratio, 0, kCapWidth * ratio, height * ratio));
    painter.restore();
    return true;
}

}  // namespace

Chip::Chip(Kind kind, QWidget* parent) : Chip(kind, Fields{}, parent) {}

Chip::Chip(Kind kind, Fields fields, QWidget* parent) : QAbstractButton(parent), _kind(kind) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Run from a copy: a handler that gives the chip new fields, or deletes it, would
        // otherwise destroy the very function that is running.
        if (const auto onPressed = _fields.onPressed) onPressed();
    });
    _themeListener = Theme::listen([this](const Theme& theme) {
        // A fade brings new colours alone on each of its frames: the chip's size, and so the
        // layout of the chips around it, changes only with its font or the UI scale.
        const QFont font = labelStyle().font();
        if (font != _laidOutFont || theme.uiScale() != _laidOutScale) {
            setFont(font);
            _laidOutFont = font;
            _laidOutScale = theme.uiScale();
            updateGeometry();
        }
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
    _laidOutFont = labelStyle().font();
    _laidOutScale = Theme::current().uiScale();
    setFont(_laidOutFont);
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
    BoxColours colours{fill, border, std::nullopt};
    if (enabled && (_hovered || isDown())) colours.layer = withOpacity(ink, isDown() ? 0.12 : 0.08);
    // An antialiased rounded path per chip is most of what a full workspace costs to repaint.
    if (!paintSlicedBox(painter, *this, colours)) drawBox(painter, rect(), colours);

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
    // Eliding lays the label out, as costly as drawing it, and a fade repaints every chip at the
    // same width on each frame.
    if (_shown.label != _fields.label || _shown.font != font() || _shown.width != available) {
        _shown.label = _fields.label;
        _shown.font = font();
        _shown.width = available;
        _shown.text.set(metrics.elidedText(_fields.label, Qt::ElideRight, available), font(), this);
    }
    painter.setFont(font());
    painter.setPen(ink);
    const double baseline = (height() - metrics.height()) / 2.0 + metrics.ascent();
    // Shaped once per text and font: a fade redraws every chip with only its colours changed.
    _shown.text.draw(painter, QPointF(x, baseline));
}

}  // namespace quillon
