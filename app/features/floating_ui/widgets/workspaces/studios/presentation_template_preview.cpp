/*
 * Paints one slide look as a small picture in whatever rectangle it is given. paintEvent hands the
 * widget's rectangle to the static paintLook, which prepares clip, background and scale; a
 * short-lived Canvas then draws the layout in fixed canvas units and knows nothing of the real
 * size. The order in paintLook matters: clip and background use the coordinates of the area, so
 * they come before the painter is moved and scaled. The widget holds its own copy of the look.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_template_preview.h"

#include "app/features/floating_ui/widgets/theme/text_styles.h"

#include <QPainter>
#include <QPainterPath>

namespace quillon {

namespace {

constexpr double kMiniCardHeight = 14.0;
constexpr double kMiniCardGap = 4.0;
constexpr double kMiniCardRadius = 3.0;
constexpr double kMiniCardInset = 4.0;
constexpr double kMiniCardDot = 4.0;
constexpr double kMiniCardLine = 2.0;
constexpr double kMiniCardLineOpacity = 0.70;
constexpr double kDotDiameter = 8.0;
constexpr double kDotGap = 4.0;

// Draws in canvas units; the painter maps the 120 × 68 canvas onto the widget.
class Canvas {
public:
    Canvas(QPainter& painter, const PresentationTemplateLook& look) : _p(painter), _look(look) {}

    void bar(double x, double y, double w, double h, QRgb color) { _p.fillRect(QRectF(x, y, w, h), QColor::fromRgba(color)); }

    // A filled circle of `diameter` with its top-left corner at (x, y).
    void dot(double x, double y, double diameter, QRgb color) {
        _p.setPen(Qt::NoPen);
        _p.setBrush(QColor::fromRgba(color));
        _p.drawEllipse(QRectF(x, y, diameter, diameter));
    }

    // The title line and two muted lines, inside the area that starts at `left`.
    void lines(double left) {
        // The bars start 7 units right of the coloured block: with left = 26 they start at 33 and
        // the longest ends at 79; with left = 48 they run from 55 to 101, still inside the 120
        // units.
        const double x = left + 7.0;
        bar(x, 12.0, 46.0, 4.0, _look.titleColor);
        bar(x, 22.0, 34.0, 3.0, _look.muted);
        bar(x, 29.0, 24.0, 3.0, _look.muted);
    }

    void miniCard(double x, double y, double width) {
        // White where the panel colour is the accent, or the card's dot would vanish into it.
        const QRgb fill = _look.panel == _look.accent ? 0xFFFFFFFF : _look.panel;
        QPainterPath card;
        card.addRoundedRect(QRectF(x, y, width, kMiniCardHeight), kMiniCardRadius, kMiniCardRadius);
        _p.fillPath(card, QColor::fromRgba(fill));
        // Dot and line are both centred on the card's middle. For x = 6 and width = 108 the dot
        // covers 10 to 14 and the line runs from 18 to 110, which keeps the same 4-unit inset on
        // the right as on the left.
        const double middle = y + kMiniCardHeight / 2.0;
        const double dotX = x + kMiniCardInset;
        dot(dotX, middle - kMiniCardDot / 2.0, kMiniCardDot, _look.accent);
        const double lineX = dotX + kMiniCardDot + 4.0;
        QColor line = QColor::fromRgba(_look.muted);
        // Multiplied rather than set, so a muted colour that is already translucent gets fainter
        // still instead of more solid.
        line.setAlphaF(line.alphaF() * kMiniCardLineOpacity);
        _p.fillRect(QRectF(lineX, middle - kMiniCardLine / 2.0, x + width - kMiniCardInset - lineX, kMiniCardLine), line);
    }

    void body() {
        const QString& layout = _look.layout;
        const double w = PresentationTemplatePreview::kCanvasWidth;
        const double h = PresentationTemplatePreview::kCanvasHeight;
        if (layout == u"sidebar") {
            bar(0, 0, 26, h, _look.panel);
            lines(26);
        } else if (layout == u"split") {
            bar(0, 0, 48, h, _look.panel);
            bar(0, h - 3, 48, 3, _look.accent);
            lines(48);
        } else if (layout == u"band") {
            bar(0, 0, w, 5, _look.accent);
            const double band = 18.0;
            // Centred in the space below the 5-unit top bar: 5 + (68 - 5 - 18) / 2 = 27.5, so the
            // band ends at 45.5.
            bar(0, 5 + (h - 5 - band) / 2.0, w, band, _look.accent);
        } else if (layout == u"editorial") {
            bar(8, 14, 22, 3, _look.accent);
            bar(8, 25, 64, 4, _look.titleColor);
            bar(8, 35, 40, 3, _look.muted);
        } else if (layout == u"numbered") {
            bar(8, 10, 16, 3, _look.accent);
            bar(8, 21, 70, 4, _look.titleColor);
            // The dots start at x = 8, 20 and 32, and their top at 68 - 8 - 8 = 52 leaves 8 units
            // free below them.
            for (int i = 0; i < 3; ++i) dot(8 + i * (kDotDiameter + kDotGap), h - 8 - kDotDiameter, kDotDiameter, _look.accent);
        } else if (layout == u"glow") {
            QPainterPath card;
            card.addRoundedRect(QRectF(6, 6, w - 12, h - 12), 4, 4);
            _p.fillPath(card, QColor::fromRgba(_look.panel));
            bar(12, 14, 18, 3, _look.accent);
            bar(12, 23, 58, 4, _look.titleColor);
            bar(12, 32, 36, 3, _look.muted);
        } else if (layout == u"cards") {
            // The card tops are at 8, 26 and 44, so the last card ends at 58.
            for (int i = 0; i < 3; ++i) miniCard(6, 8 + i * (kMiniCardHeight + kMiniCardGap), w - 12);
        } else if (layout == u"monument") {
            TextStyle style;
            style.size = 16;
            style.lineHeight = 16;
            style.weight = 700;
            QFont font = style.font();
            // The canvas is scaled already: the number is sized in canvas units.
            font.setPixelSize(16);
            _p.setFont(font);
            _p.setPen(QColor::fromRgba(_look.panel));
            _p.drawText(QRectF(8, 8, w - 16, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("01"));
            bar(8, 24, 18, 2, _look.accent);
            bar(8, 32, 62, 4, _look.titleColor);
        } else {
            bar(8, 8, 48, 3, _look.accent);
            bar(8, 19, 70, 4, _look.titleColor);
        }
    }

private:
    // Both are references: the painter and the look must outlive the Canvas, which holds because
    // paintLook creates it on its own stack.
    QPainter& _p;
    const PresentationTemplateLook& _look;
};

}  // namespace

// front() needs a table with at least one look.
PresentationTemplatePreview::PresentationTemplatePreview(QWidget* parent)
    : PresentationTemplatePreview(presentationTemplates().front(), parent) {}

PresentationTemplatePreview::PresentationTemplatePreview(const PresentationTemplateLook& look, QWidget* parent)
    : QWidget(parent), _look(look) {
    // Mouse events go to the widget underneath, so the picture can cover a clickable card without
    // swallowing its taps.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PresentationTemplatePreview::setLook(const PresentationTemplateLook& look) {
    if (look == _look) return;
    _look = look;
    update();
}

// Half the canvas in both directions, so the preferred size has no distortion.
QSize PresentationTemplatePreview::sizeHint() const { return QSize(60, 34); }

QSize PresentationTemplatePreview::minimumSizeHint() const { return QSize(12, 7); }

void PresentationTemplatePreview::paintLook(QPainter& painter, const QRectF& area, const PresentationTemplateLook& look) {
    // An empty area would give a scale of zero, and there would be nothing to see.
    if (area.width() <= 0 || area.height() <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(area, kClipRadius, kClipRadius);
    // Set before scaling, so the corner radius stays in the caller's units and the corners stay
    // round when the canvas is stretched unevenly.
    painter.setClipPath(clip);
    painter.fillRect(area, QColor::fromRgba(look.background));
    painter.translate(area.topLeft());
    // An area of 60 × 34 gives a scale of 0.5 both ways, so a 4-unit bar comes out 2 units high.
    painter.scale(area.width() / kCanvasWidth, area.height() / kCanvasHeight);
    Canvas canvas(painter, look);
    canvas.body();
    // Gives the caller its clip, transform, pen and brush back.
    painter.restore();
}

void PresentationTemplatePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLook(painter, QRectF(rect()), _look);
}

}  // namespace quillon
