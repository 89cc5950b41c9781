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

// The colours of the control states that must read on their surface in both brightnesses,
// derived from the roles: a switch on, off and disabled either way; the border of a highlighted
// card; the background of inline code; the scrim behind an in-panel dialog. Views draw these
// rather than mixing roles of their own, so the contrast check covers what is drawn.
struct StateColors {
    QColor switchOnTrack;
    QColor switchOnThumb;
    QColor switchOffTrack;
    QColor switchOffBorder;
    QColor switchOffThumb;
    QColor switchDisabledOnTrack;
    QColor switchDisabledOnThumb;
    QColor switchDisabledOffBorder;
    QColor switchDisabledOffThumb;
    QColor cardBorder;
    QColor highlightedCardFill;
    QColor highlightedCardBorder;
    QColor inlineCodeBackground;
    QColor scrim;

    static StateColors forScheme(const ColorScheme& scheme);
};

// The contrast ratio of two colours (1 to 21, as the web content guidelines define it), each
// first drawn over `surface` when it is not opaque.
double contrastRatio(const QColor& a, const QColor& b, const QColor& surface);

// `layer` drawn over the opaque `base`.
QColor compositeOver(const QColor& layer, const QColor& base);

// Each channel (alpha included) `t` of the way from `from` to `to`, rounded.
QColor mixColors(const QColor& from, const QColor& to, double t);

// `color` with its alpha multiplied by `opacity` (0 to 1).
QColor withOpacity(const QColor& color, double opacity);

}  // namespace quillon
