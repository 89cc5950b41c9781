#include "app/features/floating_ui/widgets/shell/orb_painter.h"

#include "app/features/floating_ui/widgets/theme/color_scheme.h"
#include "app/features/floating_ui/widgets/theme/icons.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

// A blur's radius as the toolkit's shadows take it, turned into the Gaussian's deviation.
double sigmaOf(double blur) { return blur > 0 ? blur * 0.57735 + 0.5 : 0; }

// A disc of `radius` blurred by `blur`, in `color` at `opacity`: the radial profile of a blurred
// edge, sampled into gradient stops.
void drawBlurredDisc(QPainter& painter, QPointF centre, double radius, double blur, const QColor& color, double opacity) {
    if (opacity <= 0 || radius <= 0) return;
    constexpr int kStops = 14;
    const double sigma = std::max(sigmaOf(blur), 0.01);
    const double outer = radius + 3 * sigma;
    QRadialGradient gradient(centre, outer);
    for (int i = 0; i <= kStops; ++i) {
        const double t = static_cast<double>(i) / kStops;
        const double r = t * outer;
        const double coverage = 0.5 * std::erfc((r - radius) / (sigma * std::sqrt(2.0)));
        gradient.setColorAt(t, withOpacity(color, opacity * coverage));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, outer, outer);
}

// The glow's shadows are blurred by 5 logical pixels or more, so they carry no detail that a
// quarter of the device resolution loses; drawn that small and scaled up smoothly, the glow
// costs a sixteenth of the pixels, and the frame stays far inside its millisecond. The square
// the glow is drawn into covers everything its shadows reach.
constexpr double kGlowResolution = 0.25;

double blurReach(double blur) { return 3 * std::max(sigmaOf(blur), 0.01); }

void drawGlow(QPainter& painter, const OrbFrame& frame, const QColor& accent, const QColor& shadow, double half,
              qreal devicePixelRatio) {
    const double spread = half + frame.glowSpread;
    const double wideSpread = half + OrbShape::kWideSpreadFactor * frame.glowSpread;
    const double wideBlur = OrbShape::kWideBlurFactor * frame.glowBlur;
    const double reach = std::max({spread + blurReach(frame.glowBlur), wideSpread + blurReach(wideBlur),
                                   half + OrbShape::kShadowOffset.y() + blurReach(OrbShape::kShadowBlur)});
    const double devicePerLogical = devicePixelRatio * std::abs(painter.worldTransform().m11());
    const int side = std::max(8, static_cast<int>(std::ceil(2 * reach * devicePerLogical * kGlowResolution)));
    // One buffer, reused while the orb keeps its size: UI thread only, like the painter.
    static QImage buffer;
    if (buffer.width() != side) buffer = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    {
        QPainter small(&buffer);
        small.setRenderHint(QPainter::Antialiasing);
        small.scale(side / (2 * reach), side / (2 * reach));
        small.translate(reach, reach);
        drawBlurredDisc(small, QPointF(), spread, frame.glowBlur, accent, frame.glowOpacity);
        drawBlurredDisc(small, QPointF(), wideSpread, wideBlur, accent,
                        OrbShape::kWideOpacityFactor * frame.glowOpacity);
        drawBlurredDisc(small, OrbShape::kShadowOffset, half, OrbShape::kShadowBlur, shadow, OrbShape::kShadowOpacity);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(-reach, -reach, 2 * reach, 2 * reach), buffer);
    painter.restore();
}

void drawRing(QPainter& painter, const OrbRing& ring, double size, const QColor& color) {
    if (ring.opacity <= 0) return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(color, ring.opacity), ring.stroke));
    const double r = ring.radiusShare * size;
    painter.drawEllipse(QPointF(), r, r);
}

void drawIcon(QPainter& painter, Icon icon, const QColor& color, QRectF box, double opacity, qreal ratio) {
    const int pixels = std::max(1, static_cast<int>(std::ceil(box.width())));
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(box, Icons::pixmap(icon, color, pixels, ratio), QRectF());
    painter.restore();
}

}  // namespace

void paintOrb(QPainter& painter, const OrbFrame& frame, const ColorScheme& scheme, QPointF centre, double size,
              qreal devicePixelRatio) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre);
    painter.scale(frame.scale, frame.scale);
    const double half = size / 2;
    const QRectF square(-half, -half, size, size);
    const QColor accent = orbColor(frame.accent, scheme);
    const QColor fill = orbColor(frame.fill, scheme);
    const QColor white(Qt::white);

    if (frame.has(kOrbHalo)) {
        drawRing(painter, frame.innerHalo, size, accent);
        drawRing(painter, frame.outerHalo, size, accent);
    }
    if (frame.has(kOrbGlow)) drawGlow(painter, frame, accent, orbColor(frame.shadow, scheme), half, devicePixelRatio);
    if (frame.has(kOrbBody)) {
        QRadialGradient body(QPointF(frame.gradientCentre.x() * half, frame.gradientCentre.y() * half),
                             frame.gradientRadius * half);
        body.setColorAt(0, mixColors(fill, white, frame.highlightMix));
        body.setColorAt(0.55, fill);
        body.setColorAt(1, mixColors(fill, scheme.primary, frame.shadeMix));
        painter.setPen(Qt::NoPen);
        painter.setBrush(body);
        painter.drawEllipse(square);

        painter.save();
        QPainterPath inside;
        inside.addEllipse(square);
        painter.setClipPath(inside, Qt::IntersectClip);
        const QSizeF gloss(frame.glossWidthShare * size, frame.glossHeightShare * size);
        const QPointF glossAt(OrbShape::kGlossAlignX * (size - gloss.width()) / 2 - gloss.width() / 2,
                              OrbShape::kGlossAlignY * (size - gloss.height()) / 2 - gloss.height() / 2);
        const QRectF glossBox(glossAt, gloss);
        QLinearGradient shine(glossBox.topLeft(), glossBox.bottomLeft());
        shine.setColorAt(0, withOpacity(white, frame.glossOpacity));
        shine.setColorAt(1, withOpacity(white, 0));
        painter.setBrush(shine);
        painter.drawRoundedRect(glossBox, gloss.height() / 2, gloss.height() / 2);
        painter.restore();

        const QColor border = frame.errorBorder ? withOpacity(scheme.error, frame.borderOpacity)
                                                : withOpacity(mixColors(accent, white, frame.borderWhiten),
                                                              frame.borderOpacity);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(border, frame.borderWidth));
        const double inset = frame.borderWidth / 2;
        painter.drawEllipse(square.adjusted(inset, inset, -inset, -inset));

        const double iconSize = frame.iconShare * size;
        drawIcon(painter, frame.icon, orbColor(frame.foreground, scheme),
                 QRectF(-iconSize / 2, -iconSize / 2, iconSize, iconSize), frame.iconOpacity,
                 devicePixelRatio);
    }
    if (frame.has(kOrbBadge)) {
        const double diameter = OrbShape::kBadgeShare * size;
        const QRectF badge(half - diameter, half - diameter, diameter, diameter);
        drawBlurredDisc(painter, badge.center() + QPointF(0, 1), diameter / 2, 3, QColor(Qt::black), 0.16);
        painter.setBrush(scheme.surface);
        painter.setPen(QPen(withOpacity(scheme.outlineVariant, 0.9), 1));
        painter.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
        const double iconSize = OrbShape::kBadgeIconShare * diameter;
        drawIcon(painter, Icon::biotechOutlined, scheme.primary,
                 QRectF(badge.center() - QPointF(iconSize / 2, iconSize / 2), QSizeF(iconSize, iconSize)), 1.0,
                 devicePixelRatio);
    }
    if (frame.has(kOrbBusyArc)) {
        const double inset = OrbShape::kArcInsetShare * size;
        QPen pen(withOpacity(orbColor(frame.arc, scheme), OrbShape::kArcOpacity), OrbShape::kArcStrokeShare * size);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        constexpr int kSixteenths = 16;
        // Clockwise on the screen is a negative angle for the painter.
        painter.drawArc(square.adjusted(inset, inset, -inset, -inset),
                        -static_cast<int>(std::lround(frame.arcStartDegrees * kSixteenths)),
                        -static_cast<int>(std::lround(OrbShape::kArcSweepDegrees * kSixteenths)));
    }
    if (frame.has(kOrbRecordPulse)) drawRing(painter, frame.pulse, size, scheme.error);
    painter.restore();
}

}  // namespace quillon
