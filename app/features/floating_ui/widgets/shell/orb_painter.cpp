#include "app/features/floating_ui/widgets/shell/orb_painter.h"

#include "app/features/floating_ui/widgets/theme/color_scheme.h"
#include "app/features/floating_ui/widgets/theme/icons.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace quillon {

namespace {

// The raster engine hands every fill of 96 spans or more (a span is one run of equal coverage in
// one row) to its thread pool and waits for it. An antialiased ring the size of the orb is
// thousands of spans, and for fills this small the hand-over costs several times the fill
// itself. So the orb draws its round layers as radial profiles over plain rectangles, one span a
// row, in bands of fewer rows than that; the body is composed in a buffer of its own and copied
// over without resampling.
constexpr int kMaxBandRows = 80;
// A round fill's bands are narrower, each cut to the circle's width over its rows.
constexpr int kDiscBandRows = 24;
// Antialiased edges ramp over one device pixel.
constexpr double kEdgeDevicePixels = 1.0;
// Points a blurred edge is sampled at, across the six deviations it spans.
constexpr int kBlurSamples = 16;
constexpr double kBlurSpanSigmas = 3;

// A blur's radius as the toolkit's shadows take it, turned into the Gaussian's deviation.
double sigmaOf(double blur) { return blur > 0 ? blur * 0.57735 + 0.5 : 0; }

struct Premultiplied {
    double r = 0, g = 0, b = 0, a = 0;
};

Premultiplied premultiplied(const QColor& color, double coverage) {
    const double a = color.alphaF() * coverage;
    return {color.redF() * a, color.greenF() * a, color.blueF() * a, a};
}

// One round layer about a common centre: its colour (with its opacity) times a coverage that
// depends on the distance from the centre only.
struct RoundLayer {
    enum class Kind { band, blurredDisc };
    Kind kind = Kind::band;
    QColor color;
    // band: covers inner..outer, its edges softened by `edge` on each side (a box filter).
    // blurredDisc: a disc of radius `outer` blurred with deviation `sigma`.
    double inner = 0;
    double outer = 0;
    double edge = 0;
    double sigma = 0;

    double coverage(double r) const {
        if (kind == Kind::blurredDisc) return 0.5 * std::erfc((r - outer) / (sigma * std::sqrt(2.0)));
        const double from = std::max(r - edge, inner);
        const double to = std::min(r + edge, outer);
        return std::clamp((to - from) / (2 * edge), 0.0, 1.0);
    }
    // Where the coverage bends: between these it is linear (or smooth enough to be sampled).
    void addBends(std::vector<double>& at) const {
        if (kind == Kind::blurredDisc) {
            const double from = std::max(0.0, outer - kBlurSpanSigmas * sigma);
            const double to = outer + kBlurSpanSigmas * sigma;
            for (int i = 0; i <= kBlurSamples; ++i) at.push_back(from + (to - from) * i / kBlurSamples);
            return;
        }
        for (double bend : {inner - edge, inner + edge, outer - edge, outer + edge}) at.push_back(bend);
    }
    double reach() const { return kind == Kind::blurredDisc ? outer + kBlurSpanSigmas * sigma : outer + edge; }
};

RoundLayer band(double inner, double outer, double edge, const QColor& color) {
    return {.kind = RoundLayer::Kind::band, .color = color, .inner = inner, .outer = outer, .edge = edge};
}

RoundLayer blurredDisc(double radius, double blur, const QColor& color) {
    return {.kind = RoundLayer::Kind::blurredDisc, .color = color, .outer = radius,
            .sigma = std::max(sigmaOf(blur), 0.01)};
}

// Device pixels per unit of the painter's coordinates (the orb's transform only scales).
double devicePerUnit(const QPainter& painter) {
    const QTransform& t = painter.deviceTransform();
    return std::hypot(t.m11(), t.m12());
}

// Fills `box` with `brush` as plain rectangles of fewer than kMaxBandRows device rows each. With
// a `disc` radius, the brush is clear beyond that circle round the box's centre, and each band
// stops at the circle.
void fillInBands(QPainter& painter, const QRectF& box, const QBrush& brush, double disc = 0) {
    const double rows = box.height() * devicePerUnit(painter);
    const int maxRows = disc > 0 ? kDiscBandRows : kMaxBandRows;
    const int bands = std::max(1, static_cast<int>(std::ceil(rows / maxRows)));
    const double height = box.height() / bands;
    const QPointF centre = box.center();
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < bands; ++i) {
        QRectF part(box.left(), box.top() + i * height, box.width(), height);
        if (disc > 0) {
            const double nearest = std::max({0.0, part.top() - centre.y(), centre.y() - part.bottom()});
            const double halfWidth = std::sqrt(std::max(0.0, disc * disc - nearest * nearest));
            // A device pixel to spare either side, for the rounding of a plain rectangle.
            const double spare = 1 / devicePerUnit(painter);
            part.setLeft(std::max(box.left(), centre.x() - halfWidth - spare));
            part.setRight(std::min(box.right(), centre.x() + halfWidth + spare));
        }
        painter.fillRect(part, brush);
    }
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

// Draws `layers`, in order, as one radial gradient about `centre`: every stop is the layers
// composited at that distance. The gradient spans only the distances where something changes
// (inside them the layers are constant), so its colour table is spent on the edges.
void fillRound(QPainter& painter, QPointF centre, const std::vector<RoundLayer>& layers) {
    std::vector<double> at;
    double reach = 0;
    for (const RoundLayer& layer : layers) {
        layer.addBends(at);
        reach = std::max(reach, layer.reach());
    }
    std::erase_if(at, [reach](double r) { return r < 0 || r > reach; });
    if (at.empty() || reach <= 0) return;
    std::sort(at.begin(), at.end());
    const double from = at.front();
    const double span = reach - from;
    if (span <= 0) return;
    QGradientStops stops;
    stops.reserve(static_cast<int>(at.size()) + 1);
    double last = -1;
    for (const double r : at) {
        if (r - last < 1e-9 * reach) continue;
        last = r;
        Premultiplied sum;
        for (const RoundLayer& layer : layers) {
            const Premultiplied top = premultiplied(layer.color, layer.coverage(r));
            sum = {top.r + sum.r * (1 - top.a), top.g + sum.g * (1 - top.a), top.b + sum.b * (1 - top.a),
                   top.a + sum.a * (1 - top.a)};
        }
        // A clear stop keeps a layer's hue, whichever way the gradient interpolates.
        const QColor color = sum.a > 1e-9 ? QColor::fromRgbF(static_cast<float>(sum.r / sum.a),
                                                             static_cast<float>(sum.g / sum.a),
                                                             static_cast<float>(sum.b / sum.a),
                                                             static_cast<float>(std::min(sum.a, 1.0)))
                                          : withOpacity(layers.back().color, 0);
        stops.append({(r - from) / span, color});
    }
    if (stops.back().first < 1) stops.append({1.0, withOpacity(stops.back().second, 0)});
    // Concentric circles from `from` to `reach`: below `from` the first stop, beyond `reach` the
    // last, which is clear.
    QRadialGradient gradient(centre, reach, centre, from);
    gradient.setStops(stops);
    fillInBands(painter, QRectF(centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)), gradient, reach);
}

void drawIcon(QPainter& painter, Icon icon, const QColor& color, QRectF box, double opacity, qreal ratio) {
    const int pixels = std::max(1, static_cast<int>(std::ceil(box.width())));
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // An antialiased image edge is a shape of its own, many spans; the glyph's edge is clear.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawPixmap(box, Icons::pixmap(icon, color, pixels, ratio), QRectF());
    painter.restore();
}

// Paints `draw` (in the painter's units) into `buffer`, a square of device pixels round the
// painter's origin that reaches `reach` units, and copies it onto the painter's device without
// resampling, at `opacity`. The buffer is reused while the orb keeps its size.
template <typename Draw>
void composeInBuffer(QPainter& painter, QImage& buffer, double reach, double opacity, Draw draw) {
    const QTransform toDevice = painter.deviceTransform();
    const QPointF centre = toDevice.map(QPointF());
    const double deviceReach = reach * devicePerUnit(painter) + 1;
    const QPoint topLeft(static_cast<int>(std::floor(centre.x() - deviceReach)),
                         static_cast<int>(std::floor(centre.y() - deviceReach)));
    const int side = static_cast<int>(std::ceil(2 * deviceReach)) + 2;
    constexpr int kSlackPixels = 8;
    if (buffer.width() < side || buffer.width() > side + 2 * kSlackPixels) {
        buffer = QImage(side + kSlackPixels, side + kSlackPixels, QImage::Format_ARGB32_Premultiplied);
    }
    buffer.fill(Qt::transparent);
    {
        QPainter inBuffer(&buffer);
        inBuffer.setRenderHint(QPainter::Antialiasing);
        inBuffer.setTransform(toDevice * QTransform::fromTranslate(-topLeft.x(), -topLeft.y()));
        draw(inBuffer);
    }
    // One buffer pixel to one device pixel: what maps the painter's units to the device besides
    // its world transform, undone.
    const QTransform beyondWorld = painter.worldTransform().inverted() * toDevice;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setOpacity(painter.opacity() * opacity);
    painter.setWorldTransform(QTransform::fromTranslate(topLeft.x(), topLeft.y()) * beyondWorld.inverted());
    painter.drawImage(QPointF(), buffer, QRectF(0, 0, side, side));
    painter.restore();
}

// UI thread only, like the painter.
QImage& bodyBuffer() {
    static QImage buffer;
    return buffer;
}

QImage& arcBuffer() {
    static QImage buffer;
    return buffer;
}

// The body, its gloss, its border and its icon.
void drawBody(QPainter& painter, const OrbFrame& frame, const ColorScheme& scheme, double size, qreal devicePixelRatio) {
    const double half = size / 2;
    const double edge = kEdgeDevicePixels / 2 / devicePerUnit(painter);
    composeInBuffer(painter, bodyBuffer(), half + edge, 1.0, [&](QPainter& body) {
        const QColor white(Qt::white);
        const QColor fill = orbColor(frame.fill, scheme);
        const QColor accent = orbColor(frame.accent, scheme);
        const QRectF square(-half, -half, size, size);
        // The disc's coverage, then its gradient in it.
        fillRound(body, QPointF(), {band(-1, half, edge, white)});
        QRadialGradient gradient(QPointF(frame.gradientCentre.x() * half, frame.gradientCentre.y() * half),
                                 frame.gradientRadius * half);
        gradient.setColorAt(0, mixColors(fill, white, frame.highlightMix));
        gradient.setColorAt(0.55, fill);
        gradient.setColorAt(1, mixColors(fill, scheme.primary, frame.shadeMix));
        body.setCompositionMode(QPainter::CompositionMode_SourceIn);
        fillInBands(body, square.adjusted(-2 * edge, -2 * edge, 2 * edge, 2 * edge), gradient);

        // The gloss stays on the body.
        body.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        const QSizeF gloss(frame.glossWidthShare * size, frame.glossHeightShare * size);
        const QPointF glossAt(OrbShape::kGlossAlignX * (size - gloss.width()) / 2 - gloss.width() / 2,
                              OrbShape::kGlossAlignY * (size - gloss.height()) / 2 - gloss.height() / 2);
        const QRectF glossBox(glossAt, gloss);
        QLinearGradient shine(glossBox.topLeft(), glossBox.bottomLeft());
        shine.setColorAt(0, withOpacity(white, frame.glossOpacity));
        shine.setColorAt(1, withOpacity(white, 0));
        body.setPen(Qt::NoPen);
        body.setBrush(shine);
        body.drawRoundedRect(glossBox, gloss.height() / 2, gloss.height() / 2);

        body.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const QColor border = frame.errorBorder ? withOpacity(scheme.error, frame.borderOpacity)
                                                : withOpacity(mixColors(accent, white, frame.borderWhiten),
                                                              frame.borderOpacity);
        fillRound(body, QPointF(), {band(half - frame.borderWidth, half, edge, border)});

        const double iconSize = frame.iconShare * size;
        drawIcon(body, frame.icon, orbColor(frame.foreground, scheme),
                 QRectF(-iconSize / 2, -iconSize / 2, iconSize, iconSize), frame.iconOpacity, devicePixelRatio);
    });
}

// The busy arc: a ring cut to the arc's wedge by two half-planes (it sweeps less than half a
// turn), with a round cap at each end, drawn opaque and copied at the arc's opacity so the caps
// do not darken where they meet the ring.
void drawBusyArc(QPainter& painter, const OrbFrame& frame, const ColorScheme& scheme, double size) {
    const double edge = kEdgeDevicePixels / 2 / devicePerUnit(painter);
    const double stroke = OrbShape::kArcStrokeShare * size;
    const double radius = size / 2 - OrbShape::kArcInsetShare * size;
    // Whole sixteenths of a degree, as the toolkit's arcs take them.
    constexpr double kSixteenths = 16;
    const double startDegrees = std::lround(frame.arcStartDegrees * kSixteenths) / kSixteenths;
    const double endDegrees = startDegrees + std::lround(OrbShape::kArcSweepDegrees * kSixteenths) / kSixteenths;
    constexpr double kRadiansPerDegree = std::numbers::pi / 180;
    const double start = startDegrees * kRadiansPerDegree;
    const double end = endDegrees * kRadiansPerDegree;
    const QColor color = orbColor(frame.arc, scheme);
    composeInBuffer(painter, arcBuffer(), radius + stroke / 2 + edge, OrbShape::kArcOpacity, [&](QPainter& arc) {
        const double reach = radius + stroke / 2 + 2 * edge;
        const QRectF box(-reach, -reach, 2 * reach, 2 * reach);
        fillRound(arc, QPointF(), {band(radius - stroke / 2, radius + stroke / 2, edge, color)});
        // Clockwise on the screen from the start, and anticlockwise from the end: the inner
        // side of each is where the normal points.
        arc.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        for (const QPointF normal : {QPointF(-std::sin(start), std::cos(start)), QPointF(std::sin(end), -std::cos(end))}) {
            QLinearGradient side(-normal * edge, normal * edge);
            side.setColorAt(0, Qt::transparent);
            side.setColorAt(1, Qt::black);
            // Beyond the ring the buffer is clear already.
            fillInBands(arc, box, side, reach);
        }
        arc.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (const double angle : {start, end}) {
            fillRound(arc, QPointF(radius * std::cos(angle), radius * std::sin(angle)),
                      {band(-1, stroke / 2, edge, color)});
        }
    });
}

}  // namespace

void paintOrb(QPainter& painter, const OrbFrame& frame, const ColorScheme& scheme, QPointF centre, double size,
              qreal devicePixelRatio) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre);
    painter.scale(frame.scale, frame.scale);
    const double half = size / 2;
    const double edge = kEdgeDevicePixels / 2 / devicePerUnit(painter);
    const QColor accent = orbColor(frame.accent, scheme);

    // The halo's rings and the glow's two accent shadows share the centre and the colour.
    std::vector<RoundLayer> aura;
    if (frame.has(kOrbHalo)) {
        for (const OrbRing& ring : {frame.innerHalo, frame.outerHalo}) {
            if (ring.opacity <= 0) continue;
            const double r = ring.radiusShare * size;
            aura.push_back(band(r - ring.stroke / 2, r + ring.stroke / 2, edge, withOpacity(accent, ring.opacity)));
        }
    }
    if (frame.has(kOrbGlow) && frame.glowOpacity > 0) {
        aura.push_back(blurredDisc(half + frame.glowSpread, frame.glowBlur, withOpacity(accent, frame.glowOpacity)));
        aura.push_back(blurredDisc(half + OrbShape::kWideSpreadFactor * frame.glowSpread,
                                   OrbShape::kWideBlurFactor * frame.glowBlur,
                                   withOpacity(accent, OrbShape::kWideOpacityFactor * frame.glowOpacity)));
    }
    fillRound(painter, QPointF(), aura);
    if (frame.has(kOrbGlow)) {
        fillRound(painter, OrbShape::kShadowOffset,
                  {blurredDisc(half, OrbShape::kShadowBlur,
                               withOpacity(orbColor(frame.shadow, scheme), OrbShape::kShadowOpacity))});
    }
    if (frame.has(kOrbBody)) drawBody(painter, frame, scheme, size, devicePixelRatio);
    if (frame.has(kOrbBadge)) {
        const double diameter = OrbShape::kBadgeShare * size;
        const QRectF badge(half - diameter, half - diameter, diameter, diameter);
        const double radius = diameter / 2;
        fillRound(painter, badge.center() + QPointF(0, 1), {blurredDisc(radius, 3, withOpacity(QColor(Qt::black), 0.16))});
        // The surface inside a 1-pixel border whose outer edge is the badge's.
        fillRound(painter, badge.center(),
                  {band(-1, radius - 0.5, edge, scheme.surface),
                   band(radius - 1, radius, edge, withOpacity(scheme.outlineVariant, 0.9))});
        const double iconSize = OrbShape::kBadgeIconShare * diameter;
        drawIcon(painter, Icon::biotechOutlined, scheme.primary,
                 QRectF(badge.center() - QPointF(iconSize / 2, iconSize / 2), QSizeF(iconSize, iconSize)), 1.0,
                 devicePixelRatio);
    }
    if (frame.has(kOrbBusyArc)) drawBusyArc(painter, frame, scheme, size);
    if (frame.has(kOrbRecordPulse) && frame.pulse.opacity > 0) {
        const double r = frame.pulse.radiusShare * size;
        fillRound(painter, QPointF(),
                  {band(r - frame.pulse.stroke / 2, r + frame.pulse.stroke / 2, edge,
                        withOpacity(scheme.error, frame.pulse.opacity))});
    }
    painter.restore();
}

}  // namespace quillon
