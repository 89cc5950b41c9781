/*
 * Computes one orb frame without keeping state: the same input and scheme give the same scale,
 * colour roles, layer bits and paint numbers. Roles are chosen here with their fallbacks and
 * become colours only in orbColor. The numeric ranges set by the breath phase also feed
 * orbPaintMargin, so changing a glow or halo formula means changing the margin's constants as
 * well.
 */
#include "app/features/floating_ui/widgets/shell/orb_frame.h"

#include "app/features/floating_ui/widgets/theme/color_scheme.h"

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

constexpr double kHoverScale = 1.04;
constexpr double kPressScale = 0.96;
constexpr double kTurnDegrees = 360;

}  // namespace

OrbFrame orbFrame(const OrbFrameInput& input, const ColorScheme& scheme) {
    const OrbLooks& looks = input.looks;
    const double v = std::clamp(input.breath, 0.0, 1.0);
    const bool still = looks.expanded || looks.recording;
    const bool spinning = looks.busy && !looks.recording;
    OrbFrame frame;

    // Breathing runs from 0.90 to 1.04. Hover and press multiply on top, even when still: both
    // together give 1.04 × 0.96 = 0.9984.
    const double breath = still ? 1.0 : 0.90 + 0.14 * v;
    frame.scale = breath * (input.hovered ? kHoverScale : 1.0) * (input.pressed ? kPressScale : 1.0);

    const OrbColorRole tertiary = scheme.tertiary.isValid() ? OrbColorRole::tertiary : OrbColorRole::secondary;
    frame.arc = tertiary;
    // Recording outranks busy, which outranks the resting colour.
    frame.accent = looks.recording ? OrbColorRole::error : looks.busy ? tertiary : OrbColorRole::primary;
    // Fill and foreground switch as a pair, so the icon keeps the colour meant for its background.
    if (looks.expanded || !scheme.primaryContainer.isValid()) {
        frame.fill = OrbColorRole::primary;
        frame.foreground = OrbColorRole::onPrimary;
    } else {
        frame.fill = OrbColorRole::primaryContainer;
        frame.foreground = OrbColorRole::onPrimaryContainer;
    }
    frame.shadow = scheme.shadow.isValid() ? OrbColorRole::shadow : OrbColorRole::black;

    if (looks.recording) {
        frame.glowOpacity = 0.34;
        frame.glowBlur = 18;
        frame.glowSpread = 1.5;
    } else {
        frame.glowBlur = 10 + 14 * v;
        // Runs from -0.5 to 2.3, the spread orbPaintMargin uses; the blur above peaks at 24, which
        // is kMaxGlowBlur.
        frame.glowSpread = 2.8 * v - 0.5;
        // Busy is tested before hover, so a hovered busy orb follows the spin, from 0.22 to 0.30.
        frame.glowOpacity = looks.busy ? 0.22 + 0.08 * input.spin : input.hovered ? 0.30 : 0.16 + 0.22 * v;
    }

    frame.layers = kOrbGlow | kOrbBody;
    if (!still) frame.layers |= kOrbHalo;
    if (!looks.recording) frame.layers |= kOrbBadge;
    if (spinning) frame.layers |= kOrbBusyArc;
    if (looks.recording) frame.layers |= kOrbRecordPulse;

    // Rings are filled in for every frame; the layer bits decide whether they show. As v rises the
    // outer ring grows from 0.48 to 0.70 of the size while its opacity falls from 0.22 to 0.033.
    frame.innerHalo = {0.48 + 0.117 * v, 1.4, 0.14 * (1 - 0.55 * v)};
    frame.outerHalo = {0.48 + 0.22 * v, 2.2, 0.22 * (1 - 0.85 * v)};
    frame.pulse = {0.48 + 0.06 * v, 2, 0.18 + 0.12 * (1 - v)};

    frame.gradientCentre = QPointF(-0.35 + 0.06 * v, -0.42 + 0.04 * v);
    frame.gradientRadius = 1 + 0.12 * v;
    frame.highlightMix = looks.expanded ? 0.22 : 0.32 + 0.18 * v;
    frame.shadeMix = looks.expanded ? 0.15 : 0.28 + 0.18 * v;
    frame.errorBorder = looks.recording;
    if (looks.recording) {
        frame.borderOpacity = 0.95;
        frame.borderWidth = 2.8;
    } else {
        frame.borderWhiten = 0.25 + 0.25 * v;
        frame.borderOpacity = 0.75 + 0.2 * v;
        frame.borderWidth = 1.2 + 0.6 * v;
    }
    frame.glossWidthShare = 0.4 + 0.06 * v;
    frame.glossHeightShare = 0.26 + 0.05 * v;
    frame.glossOpacity = looks.expanded ? 0.28 : 0.28 + 0.28 * v;

    frame.icon = looks.recording ? Icon::mic : Icon::autoAwesome;
    frame.iconShare = looks.recording ? 0.42 : 0.40 + 0.04 * v;
    frame.iconOpacity = still ? 0.95 : 0.82 + 0.18 * v;
    // A spin of 1 lands on 360 degrees, the same place as 0, so a repeating turn has no jump.
    frame.arcStartDegrees = kTurnDegrees * input.spin;
    return frame;
}

QColor orbColor(OrbColorRole role, const ColorScheme& scheme) {
    switch (role) {
    case OrbColorRole::primary: return scheme.primary;
    case OrbColorRole::onPrimary: return scheme.onPrimary;
    case OrbColorRole::primaryContainer: return scheme.primaryContainer;
    case OrbColorRole::onPrimaryContainer: return scheme.onPrimaryContainer;
    case OrbColorRole::secondary: return scheme.secondary;
    case OrbColorRole::tertiary: return scheme.tertiary;
    case OrbColorRole::error: return scheme.error;
    case OrbColorRole::shadow: return scheme.shadow;
    case OrbColorRole::black: return QColor(Qt::black);
    }
    return scheme.primary;
}

int orbPaintMargin(double size) {
    const double half = size / 2;
    const double halo = (0.48 + 0.22) * size + 2.2;
    // For size 56 this term wins: 28 + 0.92 + 38.4 = 67.32, times 1.0816 is about 72.8, less the
    // unscaled half of 28 rounds up to 45.
    const double glow = half + OrbShape::kWideSpreadFactor * 2.3 + OrbShape::kWideBlurFactor * OrbShape::kMaxGlowBlur;
    const double shadow = half + OrbShape::kShadowOffset.y() + OrbShape::kShadowBlur;
    const double reach = std::max({halo, glow, shadow}) * OrbShape::kMaxScale;
    return static_cast<int>(std::ceil(reach - half));
}

}  // namespace quillon
