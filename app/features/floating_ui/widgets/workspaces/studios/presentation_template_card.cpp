/*
 * Paints a rounded fill and border behind a preview and a name, and blends their colours when the
 * selection flips. The drawn colours are not stored but computed on demand from the start colours,
 * the current target and _progress, so painting and the next change agree on what is visible.
 * Every update ends in restyle(), which either starts the animation, whose ticks advance _progress
 * and repaint, or settles on the target at once.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_template_card.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_template_preview.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <utility>

namespace quillon {

namespace {

// Interpolates each channel, alpha included, without clamping t: from 0.2 to 0.6 at t = 0.25 gives
// 0.3.
QColor mix(const QColor& from, const QColor& to, double t) {
    const auto channel = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(static_cast<float>(channel(from.redF(), to.redF())),
                            static_cast<float>(channel(from.greenF(), to.greenF())),
                            static_cast<float>(channel(from.blueF(), to.blueF())),
                            static_cast<float>(channel(from.alphaF(), to.alphaF())));
}

}  // namespace

PresentationTemplateCard::PresentationTemplateCard(Fields fields, QWidget* parent)
    : TapSurface(parent), _fields(std::move(fields)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kNameGap);
    _preview = new PresentationTemplatePreview(_fields.look, this);
    column->addWidget(_preview, 1);
    _name = new ElidedLabel(_fields.look.name, 1, this);
    _name->setAlignment(Qt::AlignHCenter);
    // Lets presses over the name reach the card beneath it.
    _name->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(_name);

    _transition = new QVariantAnimation(this);
    _transition->setStartValue(0.0);
    _transition->setEndValue(1.0);
    _transition->setDuration(static_cast<int>(kTransition.count()));
    connect(_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _progress = value.toDouble();
        update();
    });
    // A theme change does not animate: it ends a running fade and shows the new colours at once.
    _themeListener = Theme::listen([this](const Theme&) { restyle(false); });
    setOnTap(_fields.onTap);
    // Comes last because restyle() uses both the name label and the animation.
    restyle(false);
}

PresentationTemplateCard::~PresentationTemplateCard() = default;

void PresentationTemplateCard::apply(Fields fields) {
    // Must be read before the fields are replaced. Applying the same selection again passes false
    // to restyle(), which also cuts short a fade still running.
    const bool selectionChanged = fields.selected != _fields.selected;
    // Taken under the old fields: the fade starts from what is drawn now.
    _fromFill = shownFill();
    _fromBorder = shownBorder();
    _fields = std::move(fields);
    _preview->setLook(_fields.look);
    _name->setText(_fields.look.name);
    setOnTap(_fields.onTap);
    restyle(selectionChanged);
}

QColor PresentationTemplateCard::targetFill() const {
    const ColorScheme& c = Theme::current().colors();
    return _fields.selected ? withOpacity(c.primaryContainer, kSelectedFillOpacity) : c.surface;
}

QColor PresentationTemplateCard::targetBorder() const {
    const ColorScheme& c = Theme::current().colors();
    return _fields.selected ? c.primary : withOpacity(c.outlineVariant, kBorderOpacity);
}

QColor PresentationTemplateCard::shownFill() const { return mix(_fromFill, targetFill(), _progress); }

QColor PresentationTemplateCard::shownBorder() const { return mix(_fromBorder, targetBorder(), _progress); }

void PresentationTemplateCard::restyle(bool animate) {
    const Theme& theme = Theme::current();
    TextStyle style = theme.text().labelSmall;
    style.size = kNameSize * theme.uiScale();
    // Follows the scaled size: at a scale of 1.5 the size is 15 and the line height 16.5.
    style.lineHeight = style.size * kNameLineHeight;
    style.weight = _fields.selected ? 700 : 500;
    _name->setTextStyle(style);
    // A hidden card (built, not yet shown) has nothing to fade from.
    if (animate && isVisible()) {
        _progress = 0.0;
        // Starting a running animation does nothing, so a flip in the middle of a fade needs the
        // stop to begin again from zero.
        _transition->stop();
        _transition->start();
    } else {
        _transition->stop();
        _fromFill = targetFill();
        _fromBorder = targetBorder();
        // At 1.0 the mix yields the target alone.
        _progress = 1.0;
    }
    update();
}

void PresentationTemplateCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The width switches with the selection at once; only the colours fade.
    const double borderWidth = _fields.selected ? kSelectedBorderWidth : kBorderWidth;
    Theme::paintRoundedBox(painter, QRectF(rect()), kRadius, shownFill(), shownBorder(), borderWidth);
    if (isTappable() && (hovered() || pressed())) {
        const QColor& ink = Theme::current().colors().onSurface;
        // A press takes precedence over hover, and the layer uses the card's radius to stay within
        // its corners.
        Theme::paintRoundedBox(painter, QRectF(rect()), kRadius, withOpacity(ink, pressed() ? 0.12 : 0.06),
                               Qt::transparent);
    }
}

}  // namespace quillon
