// The named colour roles of the window's colour theme, for one brightness.
//
// Both schemes are generated from the single seed colour by tools/theme (the table lives in
// color_scheme_generated.cpp); views never pick colours of their own but name a role here,
// often with an opacity (`withOpacity(scheme.outlineVariant, 0.55)`).
// A plain value; any thread. `lerp` gives the in-between schemes of a change of theme.
#pragma once

#include <QColor>
#include <QRgb>

namespace quillon {

enum class Brightness { light, dark };

struct ColorScheme {
    Brightness brightness = Brightness::light;

    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor inversePrimary;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor onSurface;
    QColor surfaceDim;
    QColor surfaceBright;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor onSurfaceVariant;
    QColor surfaceTint;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor scrim;

    // The scheme generated from the seed for that brightness.
    static ColorScheme forBrightness(Brightness brightness);
    // The seed colour both schemes come from (ARGB).
    static QRgb seedColor();
    // Every colour role `t` of the way from `from` to `to` (t clamped to 0..1; 1 gives `to`
    // exactly), with the brightness of `to`: the scheme shown while the theme changes.
    static ColorScheme lerp(const ColorScheme& from, const ColorScheme& to, double t);

    bool operator==(const ColorScheme&) const = default;
};

// Each channel (alpha included) `t` of the way from `from` to `to`, rounded.
QColor mixColors(const QColor& from, const QColor& to, double t);

// `color` with its alpha multiplied by `opacity` (0 to 1).
QColor withOpacity(const QColor& color, double opacity);

}  // namespace quillon
