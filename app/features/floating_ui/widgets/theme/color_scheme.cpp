#include "app/features/floating_ui/widgets/theme/color_scheme.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace quillon {

namespace {

// Every colour role, so that an in-between scheme leaves none at its old value.
constexpr std::initializer_list<QColor ColorScheme::*> kRoles = {
    &ColorScheme::primary,
    &ColorScheme::onPrimary,
    &ColorScheme::primaryContainer,
    &ColorScheme::onPrimaryContainer,
    &ColorScheme::inversePrimary,
    &ColorScheme::secondary,
    &ColorScheme::onSecondary,
    &ColorScheme::secondaryContainer,
    &ColorScheme::onSecondaryContainer,
    &ColorScheme::tertiary,
    &ColorScheme::onTertiary,
    &ColorScheme::tertiaryContainer,
    &ColorScheme::onTertiaryContainer,
    &ColorScheme::error,
    &ColorScheme::onError,
    &ColorScheme::errorContainer,
    &ColorScheme::onErrorContainer,
    &ColorScheme::surface,
    &ColorScheme::onSurface,
    &ColorScheme::surfaceDim,
    &ColorScheme::surfaceBright,
    &ColorScheme::surfaceContainerLowest,
    &ColorScheme::surfaceContainerLow,
    &ColorScheme::surfaceContainer,
    &ColorScheme::surfaceContainerHigh,
    &ColorScheme::surfaceContainerHighest,
    &ColorScheme::onSurfaceVariant,
    &ColorScheme::surfaceTint,
    &ColorScheme::inverseSurface,
    &ColorScheme::onInverseSurface,
    &ColorScheme::outline,
    &ColorScheme::outlineVariant,
    &ColorScheme::shadow,
    &ColorScheme::scrim,
};

}  // namespace

ColorScheme ColorScheme::lerp(const ColorScheme& from, const ColorScheme& to, double t) {
    if (!(t < 1.0)) return to;  // also NaN: land rather than show a broken colour
    t = std::max(t, 0.0);
    ColorScheme mixed = to;
    for (const auto role : kRoles) {
        mixed.*role = mixColors(from.*role, to.*role, t);
    }
    return mixed;
}

namespace {

// Disabled controls keep to the on-surface colour, but strong enough to stay readable: the 38 %
// of disabled text leaves a switch's track below 3:1 on the light surface.
constexpr double kDisabledIndicatorOpacity = 0.5;
constexpr double kCardBorderOpacity = 0.55;
constexpr double kHighlightedCardFillOpacity = 0.28;
// Black at alpha 0x1F marks inline code on a light surface; a dark surface needs the light
// counterpart, or the mark vanishes.
constexpr int kInlineCodeAlpha = 0x1F;
// Black over a dark panel barely dims it; the dark theme's scrim is denser.
constexpr double kLightScrimOpacity = 0.4;
constexpr double kDarkScrimOpacity = 0.62;

double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color) {
    const QColor c = color.toRgb();
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

}  // namespace

StateColors StateColors::forScheme(const ColorScheme& c) {
    const bool dark = c.brightness == Brightness::dark;
    const QColor disabled = withOpacity(c.onSurface, kDisabledIndicatorOpacity);
    return StateColors{
        .switchOnTrack = c.primary,
        .switchOnThumb = c.onPrimary,
        .switchOffTrack = c.surfaceContainerHighest,
        .switchOffBorder = c.outline,
        .switchOffThumb = c.outline,
        .switchDisabledOnTrack = disabled,
        .switchDisabledOnThumb = c.surface,
        .switchDisabledOffBorder = disabled,
        .switchDisabledOffThumb = disabled,
        .cardBorder = withOpacity(c.outlineVariant, kCardBorderOpacity),
        .highlightedCardFill = withOpacity(c.primaryContainer, kHighlightedCardFillOpacity),
        // The dark primary container is close to the dark surface, so the fill alone hardly
        // shows there: the border takes the primary colour.
        .highlightedCardBorder = dark ? withOpacity(c.primary, kCardBorderOpacity)
                                      : withOpacity(c.outlineVariant, kCardBorderOpacity),
        .inlineCodeBackground = dark ? QColor(255, 255, 255, kInlineCodeAlpha) : QColor(0, 0, 0, kInlineCodeAlpha),
        .scrim = withOpacity(c.scrim, dark ? kDarkScrimOpacity : kLightScrimOpacity),
    };
}

QColor compositeOver(const QColor& layer, const QColor& base) {
    const QColor l = layer.toRgb();
    const QColor b = base.toRgb();
    const double a = l.alphaF();
    const auto mix = [a](int top, int bottom) { return static_cast<int>(std::lround(top * a + bottom * (1.0 - a))); };
    return QColor(mix(l.red(), b.red()), mix(l.green(), b.green()), mix(l.blue(), b.blue()));
}

double contrastRatio(const QColor& a, const QColor& b, const QColor& surface) {
    const double la = luminance(compositeOver(a, surface));
    const double lb = luminance(compositeOver(b, surface));
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor mixColors(const QColor& from, const QColor& to, double t) {
    const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

QColor withOpacity(const QColor& color, double opacity) {
    QColor result = color;
    result.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return result;
}

}  // namespace quillon
