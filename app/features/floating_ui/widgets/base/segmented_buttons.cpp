/*
 * Draws a row of choices as one outlined control and reports clicks on them. `apply` stores the
 * Fields, matches the number of SegmentButton children to the segments and passes each its data. A
 * click calls onSelected with the value but changes nothing here: the new choice shows once the
 * owner calls `apply` with it. A theme change runs `apply` again with the stored Fields. The
 * buttons paint their own fill, icon and label, while the control paints the outline and the
 * dividers.
 */
#include "app/features/floating_ui/widgets/base/segmented_buttons.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

constexpr int kPaddingX = 12;
constexpr int kIconGap = 6;
// Least padding of a squeezed segment: its icon goes first, then the padding shrinks to this,
// and only then is the label cut.
constexpr int kTightPaddingX = 4;

// One segment: paints its own fill, icon and label; the outline belongs to the control.
class SegmentButton : public QAbstractButton {
public:
    // The expanding policy lets the layout widen a segment beyond its hint; the height stays
    // fixed.
    explicit SegmentButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The font is set before updateGeometry because both size hints measure the label with font().
    // Choosing a segment can change its width, as the check needs room.
    void set(const SegmentedButtons::Segment& segment, bool selected, bool first, bool last) {
        _segment = segment;
        _selected = selected;
        _first = first;
        _last = last;
        setText(segment.label);
        setObjectName(QStringLiteral("segment-") + segment.value);
        setFont(Theme::current().text().labelLarge.font());
        updateGeometry();
        update();
    }

    // Height, padding and icon grow with the UI scale, as the label does.
    QSize sizeHint() const override {
        const Theme& theme = Theme::current();
        const QFontMetricsF metrics(font());
        double width = 2 * theme.scaled(kPaddingX) + metrics.horizontalAdvance(_segment.label);
        if (shownIcon()) width += theme.scaled(SegmentedButtons::kIconSize) + theme.scaled(kIconGap);
        return {static_cast<int>(std::ceil(width)), theme.scaled(SegmentedButtons::kHeight)};
    }

    // The width with the icon gone and the padding at its tightest: a label of 40 needs 48.
    // labelFits uses the same sum, so the two must change together.
    QSize minimumSizeHint() const override {
        const QFontMetricsF metrics(font());
        const double width = 2 * kTightPaddingX + metrics.horizontalAdvance(_segment.label);
        return {static_cast<int>(std::ceil(width)), Theme::current().scaled(SegmentedButtons::kHeight)};
    }

    // Whether the label is drawn whole at the current width.
    bool labelFits() const {
        return QFontMetricsF(font()).horizontalAdvance(_segment.label) + 2 * kTightPaddingX <= width();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& c = Theme::current().colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = Theme::kSegmentedButtonRadius;
        // Only the outer ends are rounded: a wider rounded box, clipped to this segment.
        QPainterPath clip;
        clip.addRect(box.adjusted(_first ? 0 : -r, 0, _last ? 0 : r, 0));
        QPainterPath fillShape;
        // On an inner side the box reaches 2 * r outwards, so its curve lies beyond the clip's
        // edge at r and that side comes out straight.
        fillShape.addRoundedRect(box.adjusted(_first ? 0 : -2 * r, 0, _last ? 0 : 2 * r, 0), r, r);
        fillShape = fillShape.intersected(clip);
        const bool enabled = isEnabled();
        QColor ink = _selected ? c.onSecondaryContainer : c.onSurface;
        if (!enabled) ink = withOpacity(c.onSurface, 0.38);
        if (_selected) {
            painter.fillPath(fillShape, enabled ? c.secondaryContainer : withOpacity(c.onSurface, 0.12));
        }
        // Uses the final ink, so the hover and press tint suits both the selected and the plain
        // look. A press is stronger than a hover.
        if (enabled && (underMouse() || isDown())) {
            painter.fillPath(fillShape, withOpacity(ink, isDown() ? 0.12 : 0.08));
        }
        const Theme& theme = Theme::current();
        const QFontMetricsF metrics(font());
        const double labelWidth = metrics.horizontalAdvance(_segment.label);
        const int iconSize = theme.scaled(SegmentedButtons::kIconSize);
        const int iconPart = iconSize + theme.scaled(kIconGap);
        double paddingX = theme.scaled(kPaddingX);
        // A squeezed segment gives up its icon, then padding, before any of its label.
        auto icon = shownIcon();
        // With a label of 60 at scale 1 the icon needs a width of 24 + 60 + 22 = 106. At 100 it is
        // dropped and the padding stays 12; at 70 the padding shrinks to 5; at 50 it stops at 4
        // and the label is elided to 42.
        if (icon && width() < 2 * paddingX + labelWidth + iconPart) icon.reset();
        if (!icon) paddingX = std::clamp((width() - labelWidth) / 2.0, double(kTightPaddingX), paddingX);
        const double contentWidth = labelWidth + (icon ? iconPart : 0);
        const double available = width() - 2.0 * paddingX;
        // Spare width is split evenly around icon and label. When there is none, the content
        // starts at the padding.
        double x = paddingX + std::max(0.0, (available - contentWidth) / 2.0);
        if (icon) {
            const QPixmap pixmap = Icons::pixmap(*icon, ink, iconSize, devicePixelRatioF());
            painter.drawPixmap(QPointF(x, (height() - iconSize) / 2.0), pixmap);
            x += iconPart;
        }
        painter.setPen(ink);
        painter.setFont(font());
        const QString shown = metrics.elidedText(_segment.label, Qt::ElideRight, width() - x - paddingX);
        // drawText at a point takes the baseline, so the ascent is added to the top of the centred
        // line.
        painter.drawText(QPointF(x, (height() - metrics.height()) / 2.0 + metrics.ascent()), shown);
    }

    // The hover tint depends on underMouse(), so entering and leaving both need a repaint.
    void enterEvent(QEnterEvent* event) override {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    // The check wins over the segment's own icon. Both sizeHint and paintEvent ask here, so the
    // room reserved fits the icon drawn.
    std::optional<Icon> shownIcon() const {
        if (_selected) return Icon::check;
        return _segment.icon;
    }

    SegmentedButtons::Segment _segment;
    bool _selected = false;
    bool _first = false;
    bool _last = false;
};

}  // namespace

SegmentedButtons::SegmentedButtons(QWidget* parent) : SegmentedButtons(Fields{}, parent) {}

SegmentedButtons::SegmentedButtons(Fields fields, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(0, 0, 0, 0);
    _row->setSpacing(0);
    // `apply` takes its argument by value, so it gets a copy of _fields and can move that copy
    // back into the member.
    _themeListener = Theme::listen([this](const Theme&) { apply(_fields); });
    apply(std::move(fields));
}

void SegmentedButtons::apply(Fields fields) {
    _fields = std::move(fields);
    // Reuse the segment buttons in place, so focus and hover survive a new choice.
    while (_buttons.size() > _fields.segments.size()) {
        delete _buttons.back();
        _buttons.pop_back();
    }
    while (_buttons.size() < _fields.segments.size()) {
        auto* button = new SegmentButton(this);
        const std::size_t index = _buttons.size();
        connect(button, &QAbstractButton::clicked, this, [this, index] {
            // The value is looked up at the time of the click, so a reused button reports its
            // current segment and not the one it was made for.
            if (index < _fields.segments.size() && _fields.onSelected) _fields.onSelected(_fields.segments[index].value);
        });
        // No stretch factors: each segment keeps the width its label needs and the spare width
        // is shared out equally, so a long label is not cut for the sake of equal widths.
        _row->addWidget(button);
        _buttons.push_back(button);
    }
    // A missing callback disables the buttons, and paintEvent dims the outline by the same test.
    const bool enabled = static_cast<bool>(_fields.onSelected);
    for (std::size_t i = 0; i < _buttons.size(); ++i) {
        auto* button = static_cast<SegmentButton*>(_buttons[i]);
        const auto& segment = _fields.segments[i];
        // Selection is by value: if no segment matches `selected` none is marked, and if several
        // share the value they all are.
        button->set(segment, segment.value == _fields.selected, i == 0, i + 1 == _buttons.size());
        button->setEnabled(enabled);
    }
    updateGeometry();
    update();
}

// `apply` leaves _buttons and _fields.segments the same length, so one index serves both. With
// equal values the first button is returned.
QWidget* SegmentedButtons::segmentButton(const QString& value) const {
    for (std::size_t i = 0; i < _buttons.size(); ++i) {
        if (_fields.segments[i].value == value) return _buttons[i];
    }
    return nullptr;
}

// The layout has no margins or spacing, so the sum of the buttons' hints is the whole width.
QSize SegmentedButtons::sizeHint() const {
    int width = 0;
    for (QWidget* button : _buttons) width += button->sizeHint().width();
    return {width, Theme::current().scaled(kHeight)};
}

// Depends on the widths the layout has given the buttons, so the answer holds after layout. The
// cast is valid because `apply` puts nothing but SegmentButtons into _buttons.
bool SegmentedButtons::isElided() const {
    return std::any_of(_buttons.begin(), _buttons.end(),
                       [](QWidget* button) { return !static_cast<SegmentButton*>(button)->labelFits(); });
}

void SegmentedButtons::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::current().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor line = isEnabled() && _fields.onSelected ? c.outline : withOpacity(c.onSurface, 0.12);
    painter.setPen(QPen(line, 1.0));
    painter.setBrush(Qt::NoBrush);
    // The half pixel inset puts the one pixel pen wholly inside the widget, on pixel centres.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, Theme::kSegmentedButtonRadius, Theme::kSegmentedButtonRadius);
    // Starts at 1: a divider stands at the left edge of each segment but the first, where the
    // outline already runs.
    for (std::size_t i = 1; i < _buttons.size(); ++i) {
        const double x = _buttons[i]->geometry().left() + 0.5;
        painter.drawLine(QPointF(x, box.top()), QPointF(x, box.bottom()));
    }
}

}  // namespace quillon
