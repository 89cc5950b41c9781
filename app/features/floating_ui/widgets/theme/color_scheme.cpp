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
