#include "app/features/floating_ui/widgets/overlay/overlay_card.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quillon {

namespace {

// The border sits inside the box, so the child is inset by it as well as by the padding.
constexpr int kBorderWidth = 1;

}  // namespace

OverlayCard::OverlayCard(QWidget* parent) : OverlayCard(Fields{}, parent) {}

OverlayCard::OverlayCard(Fields fields, QWidget* parent)
    : TapSurface(parent), _layout(new QVBoxLayout(this)), _child(_layout) {
    _layout->setSpacing(0);
    // A card that only grows taller (text streaming into it) repaints its new part and its old
    // bottom edge, not all of itself and everything inside.
    setAttribute(Qt::WA_StaticContents);
    _themeListener = Theme::listen([this](const Theme&) {
        applyPadding();
        update();
    });
    apply(std::move(fields));
}

void OverlayCard::apply(Fields fields) {
    _fields = std::move(fields);
    applyPadding();
    _child.set({_fields.child});
    setOnTap(_fields.onTap);
}

// The padding grows with the UI scale, as the text inside does.
void OverlayCard::applyPadding() {
    const Theme& theme = Theme::current();
    const QMargins p = _fields.padding;
    _layout->setContentsMargins(theme.scaled(p.left()) + kBorderWidth, theme.scaled(p.top()) + kBorderWidth,
                                theme.scaled(p.right()) + kBorderWidth, theme.scaled(p.bottom()) + kBorderWidth);
}

void OverlayCard::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::current().colors();
    const StateColors states = StateColors::forScheme(c);
    QPainter painter(this);
    const QColor fill = _fields.highlighted ? states.highlightedCardFill : c.surfaceContainerLow;
    Theme::paintRoundedBox(painter, QRectF(rect()), kRadius, fill,
                           _fields.highlighted ? states.highlightedCardBorder : states.cardBorder, kBorderWidth);
    if (isTappable() && (hovered() || pressed())) {
        Theme::paintRoundedBox(painter, QRectF(rect()), kRadius, withOpacity(c.onSurface, pressed() ? 0.10 : 0.06),
                               Qt::transparent);
    }
}

void OverlayCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize old = event->oldSize();
    if (old.width() == width() && old.height() >= 0 && old.height() <= height()) {
        // The corners and the border of the old bottom edge now lie inside the card.
        const int edge = std::max(0, old.height() - kRadius - kBorderWidth);
        update(QRect(0, edge, width(), height() - edge));
    } else {
        update();
    }
}

}  // namespace quillon
