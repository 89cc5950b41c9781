// The orb's look for one frame, as a pure function: from the looks (expanded, recording, busy),
// the breath phase v, the busy spin's value and the pointer (hovered, pressed) to the scale, the
// colour roles, the glow, the layers to draw and every number the painter needs. The painter
// (orb_painter.h) only draws what a frame says, so the looks are tested here without pixels.
//
// Idle and closed, the orb breathes (scale, halo and glow pulse with v); open, it stands still
// and a little brighter; busy, an arc circles it; recording, it shows a microphone with a red
// ring and pulse and no badge, and no arc even while the recorder is busy.
// Pure functions; any thread.
#pragma once

#include "app/features/floating_ui/widgets/theme/icons.h"

#include <QColor>
#include <QPointF>

namespace quillon {

struct ColorScheme;

struct OrbLooks {
    bool expanded = false;
    bool recording = false;
    bool busy = false;
    bool operator==(const OrbLooks&) const = default;
};

struct OrbFrameInput {
    OrbLooks looks = {};
    // The breath phase v (eased, 0 to 1) and the busy spin (0 to 1, one turn).
    double breath = 0.5;
    double spin = 0.35;
    bool hovered = false;
    bool pressed = false;
};

// The theme's roles the orb names; a frame resolves the fallbacks for the scheme it was made for.
enum class OrbColorRole { primary, onPrimary, primaryContainer, onPrimaryContainer, secondary, tertiary, error, shadow, black };

enum OrbLayer : unsigned {
    kOrbHalo = 1u << 0,
    kOrbGlow = 1u << 1,
    kOrbBody = 1u << 2,
    kOrbBadge = 1u << 3,
    kOrbBusyArc = 1u << 4,
    kOrbRecordPulse = 1u << 5,
};

// A stroked circle round the centre: radius as a share of the diameter s.
struct OrbRing {
    double radiusShare = 0;
    double stroke = 0;
    double opacity = 0;
    bool operator==(const OrbRing&) const = default;
};

struct OrbFrame {
    // b · h · p: breath, hover and press, about the centre.
    double scale = 1;
    OrbColorRole accent = OrbColorRole::primary;
    OrbColorRole fill = OrbColorRole::primaryContainer;
    OrbColorRole foreground = OrbColorRole::onPrimaryContainer;
    OrbColorRole shadow = OrbColorRole::shadow;
    // The busy arc's colour: tertiary, or secondary when the theme has none.
    OrbColorRole arc = OrbColorRole::tertiary;
    // The glow: the accent's opacity g, blur d (logical pixels) and spread e.
    double glowOpacity = 0;
    double glowBlur = 0;
    double glowSpread = 0;
    unsigned layers = 0;

    OrbRing innerHalo;
    OrbRing outerHalo;
    OrbRing pulse;

    // Body gradient: centre in units of the half size, radius, and how far the first stop is
    // mixed towards white and the last towards the primary colour.
    QPointF gradientCentre;
    double gradientRadius = 1;
    double highlightMix = 0;
    double shadeMix = 0;
    // Border: error while recording, else the accent whitened by borderWhiten.
    bool errorBorder = false;
    double borderWhiten = 0;
    double borderOpacity = 0;
    double borderWidth = 0;
    // Gloss: size as shares of s, opacity at its top.
    double glossWidthShare = 0;
    double glossHeightShare = 0;
    double glossOpacity = 0;

    Icon icon = Icon::autoAwesome;
    double iconShare = 0;
    double iconOpacity = 0;
    // The arc starts here, clockwise from 3 o'clock, and sweeps 0.7 π.
    double arcStartDegrees = 0;

    bool has(OrbLayer layer) const { return (layers & layer) != 0; }
};

struct OrbShape {
    // The third shadow of the glow.
    static constexpr QPointF kShadowOffset{0, 3};
    static constexpr double kShadowBlur = 8;
    static constexpr double kShadowOpacity = 0.20;
    // The second glow shadow: blur and spread as multiples of d and e, opacity of g.
    static constexpr double kWideBlurFactor = 1.6;
    static constexpr double kWideSpreadFactor = 0.4;
    static constexpr double kWideOpacityFactor = 0.45;
    static constexpr double kBadgeShare = 0.36;
    static constexpr double kBadgeIconShare = 0.58;
    static constexpr double kArcInsetShare = 0.0385;
    static constexpr double kArcStrokeShare = 0.07;
    static constexpr double kArcSweepDegrees = 0.7 * 180;
    static constexpr double kArcOpacity = 0.90;
    static constexpr double kGlossAlignX = -0.35;
    static constexpr double kGlossAlignY = -0.45;
    // The largest blur d reaches, and the largest scale (breath 1.04 × hover 1.04).
    static constexpr double kMaxGlowBlur = 24;
    static constexpr double kMaxScale = 1.04 * 1.04;
};

OrbFrame orbFrame(const OrbFrameInput& input, const ColorScheme& scheme);
// The colour of `role` in `scheme` (the frame has already chosen the fallbacks).
QColor orbColor(OrbColorRole role, const ColorScheme& scheme);
// How far beyond its s × s square an orb of diameter `size` may paint, logical pixels, on each
// side: the outer halo, the glow's widest shadow at the largest scale.
int orbPaintMargin(double size);

}  // namespace quillon
