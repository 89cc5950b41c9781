#include "app/features/floating_ui/widgets/theme/theme.h"

#include "app/features/floating_ui/widgets/theme/plain_label_painter.h"
#include "app/features/floating_ui/widgets/theme/standard_control_painter.h"

#include <QAbstractButton>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace quillon {

namespace {

// Opacities of the state layers drawn over a control while hovered or pressed, and of disabled
// content and containers.
constexpr double kHoverLayer = 0.08;
constexpr double kPressLayer = 0.12;
constexpr double kDisabledContent = 0.38;
constexpr double kDisabledContainer = 0.12;
// Focused text fields draw a thicker outline in the primary colour; the padding shrinks by the
// same amount so the text does not move.
constexpr int kFocusedOutlineWidth = 2;

QString css(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// `base` with `layer` drawn over it at `opacity`.
QColor blend(const QColor& base, const QColor& layer, double opacity) {
    const auto mix = [opacity](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * opacity)); };
    return QColor(mix(base.red(), layer.red()), mix(base.green(), layer.green()), mix(base.blue(), layer.blue()),
                  base.alpha());
}

QString fontCss(const TextStyle& style) {
    return QStringLiteral("font-size: %1px; font-weight: %2;")
        .arg(std::max(1L, std::lround(style.size)))
        .arg(style.weight);
}

Observable<Theme>& currentHolder() {
    static Observable<Theme> holder{Theme::forBrightness(Brightness::light, 1.0)};
    return holder;
}

}  // namespace

Theme::Theme(Brightness brightness, double uiScale)
    : _colors(ColorScheme::forBrightness(brightness)),
      _text(TextStyles::forScale(uiScale)),
      _uiScale((std::isfinite(uiScale) && uiScale > 0.0) ? uiScale : 1.0) {}

Theme::Theme(ColorScheme colors, TextStyles text, double uiScale)
    : _colors(std::move(colors)), _text(std::move(text)), _uiScale(uiScale) {}

Theme Theme::forBrightness(Brightness brightness, double uiScale) {
    return Theme(brightness, uiScale);
}

Theme Theme::lerp(const Theme& from, const Theme& to, double t) {
    if (!(t < 1.0)) return to;
    return Theme(ColorScheme::lerp(from._colors, to._colors, t), to._text, to._uiScale);
}

int Theme::scaled(double logical) const {
    return static_cast<int>(std::lround(logical * _uiScale));
}

QColor Theme::dividerColor() const {
    return withOpacity(_colors.outlineVariant, kDividerOpacity);
}

QPalette Theme::palette() const {
    const ColorScheme& c = _colors;
    QPalette p;
    p.setColor(QPalette::Window, c.surface);
    p.setColor(QPalette::WindowText, c.onSurface);
    p.setColor(QPalette::Base, c.surfaceContainerLowest);
    p.setColor(QPalette::AlternateBase, c.surfaceContainerLow);
    p.setColor(QPalette::Text, c.onSurface);
    p.setColor(QPalette::PlaceholderText, c.onSurfaceVariant);
    p.setColor(QPalette::Button, c.surfaceContainer);
    p.setColor(QPalette::ButtonText, c.primary);
    p.setColor(QPalette::BrightText, c.onError);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::Link, c.primary);
    p.setColor(QPalette::LinkVisited, c.tertiary);
    p.setColor(QPalette::ToolTipBase, c.inverseSurface);
    p.setColor(QPalette::ToolTipText, c.onInverseSurface);
    p.setColor(QPalette::Light, c.surfaceBright);
    p.setColor(QPalette::Midlight, c.surfaceContainerHigh);
    p.setColor(QPalette::Mid, c.outlineVariant);
    p.setColor(QPalette::Dark, c.outline);
    p.setColor(QPalette::Shadow, c.shadow);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, withOpacity(c.onSurface, kDisabledContent));
    }
    return p;
}

namespace {

// The looks of the standard controls. Without colours every colour is left out (text and
// selection colours) or transparent (backgrounds and borders) and corners are square, so the
// sheet keeps the geometry alone: what StandardControlPainter expects on a window. The radii are
// no part of the geometry (they only shape what is drawn), and a rounded edge, even a
// transparent one, costs the window's own style pass a path for every control it paints.
QString lookSheet(const Theme& theme, bool colours, std::optional<Theme::SheetPart> part = std::nullopt) {
    const auto wanted = [part](Theme::SheetPart p) { return !part || *part == p; };
    const ColorScheme& c = theme.colors();
    const TextStyles& text = theme.text();
    const QString label = fontCss(text.labelLarge);
    const QString body = fontCss(text.bodyLarge);
    // A colour of a background or a border.
    const auto paint = [colours](const QColor& colour) { return colours ? css(colour) : QStringLiteral("transparent"); };
    // The radius of a box's corners.
    const auto corner = [colours](int radius) {
        return colours ? QStringLiteral("border-radius: %1px;").arg(radius) : QString();
    };
    // A declaration that only sets a palette colour (text, selection).
    const auto ink = [colours](const char* property, const QColor& colour) {
        return colours ? QStringLiteral("%1: %2;").arg(QLatin1String(property), css(colour)) : QString();
    };
    const QColor disabledContent = withOpacity(c.onSurface, kDisabledContent);
    const QColor disabledContainer = withOpacity(c.onSurface, kDisabledContainer);
    QString s;

    // Buttons. A plain push button takes the outlined look; the others are tagged by
    // setButtonStyle.
    if (wanted(Theme::SheetPart::buttons)) {
        s += QStringLiteral(
                 "QPushButton { %1 %2 background: transparent; border: 1px solid %3; %4"
                 " padding: %5px %6px; }"
                 "QPushButton:hover { background: %7; }"
                 "QPushButton:pressed { background: %8; }"
                 "QPushButton:disabled { %9 border-color: %10; background: transparent; }")
                 .arg(label, ink("color", c.primary), paint(c.outline))
                 .arg(corner(Theme::kButtonRadius))
                 .arg(theme.scaled(Theme::kOutlinedButtonPaddingY) - 1)
                 .arg(theme.scaled(Theme::kOutlinedButtonPaddingX) - 1)
                 .arg(paint(withOpacity(c.primary, kHoverLayer)), paint(withOpacity(c.primary, kPressLayer)),
                      ink("color", disabledContent), paint(disabledContainer));
        const auto contained = [&](const char* tag, const QColor& fill, const QColor& onFill) {
            return QStringLiteral(
                       "QPushButton[quillonButton=\"%1\"] { %2 background: %3; border: none;"
                       " padding: %4px %5px; }"
                       "QPushButton[quillonButton=\"%1\"]:hover { background: %6; }"
                       "QPushButton[quillonButton=\"%1\"]:pressed { background: %7; }"
                       "QPushButton[quillonButton=\"%1\"]:disabled { %8 background: %9; }")
                .arg(QLatin1String(tag), ink("color", onFill), paint(fill))
                .arg(theme.scaled(Theme::kFilledButtonPaddingY))
                .arg(theme.scaled(Theme::kFilledButtonPaddingX))
                .arg(paint(blend(fill, onFill, kHoverLayer)), paint(blend(fill, onFill, kPressLayer)),
                     ink("color", disabledContent), paint(disabledContainer));
        };
        s += contained("filled", c.primary, c.onPrimary);
        s += contained("tonal", c.secondaryContainer, c.onSecondaryContainer);
        s += QStringLiteral(
                 "QPushButton[quillonButton=\"text\"] { %1 background: transparent; border: none;"
                 " padding: %3px %4px; }"
                 "QPushButton[quillonButton=\"text\"]:disabled { %2 background: transparent; }")
                 .arg(ink("color", c.primary), ink("color", disabledContent))
                 .arg(theme.scaled(6))
                 .arg(theme.scaled(8));
    }

    // Compact icon buttons.
    if (wanted(Theme::SheetPart::toolButtons)) {
        s += QStringLiteral(
                 "QToolButton { %1 background: transparent; border: none; %5 padding: 2px; }"
                 "QToolButton:hover { background: %2; }"
                 "QToolButton:pressed { background: %3; }"
                 "QToolButton:disabled { %4 }")
                 .arg(ink("color", c.onSurfaceVariant), paint(withOpacity(c.onSurfaceVariant, kHoverLayer)),
                      paint(withOpacity(c.onSurfaceVariant, kPressLayer)), ink("color", disabledContent))
                 .arg(corner(8));
    }

    // Text fields: dense, filled, with rounded outlines that turn primary and thicker on focus.
    if (wanted(Theme::SheetPart::fields)) {
        s += QStringLiteral(
                 "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox { %1 %2"
                 " background: %3; border: 1px solid %4; %5 padding: %6px %7px;"
                 " %8 %9 }"
                 "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,"
                 " QDoubleSpinBox:focus { border: %10px solid %11; padding: %12px %13px; }"
                 "QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QComboBox:disabled { %14 }")
                 .arg(body, ink("color", c.onSurface), paint(withOpacity(c.surfaceContainerHighest, Theme::kTextFieldFillOpacity)),
                      paint(c.outlineVariant))
                 .arg(corner(Theme::kTextFieldRadius))
                 .arg(theme.scaled(Theme::kTextFieldPaddingY) - 1)
                 .arg(theme.scaled(Theme::kTextFieldPaddingX) - 1)
                 .arg(ink("selection-background-color", withOpacity(c.primary, 0.3)), ink("selection-color", c.onSurface))
                 .arg(kFocusedOutlineWidth)
                 .arg(paint(c.primary))
                 .arg(theme.scaled(Theme::kTextFieldPaddingY) - kFocusedOutlineWidth)
                 .arg(theme.scaled(Theme::kTextFieldPaddingX) - kFocusedOutlineWidth)
                 .arg(ink("color", disabledContent));
        // Multi-line fields keep their padding inside the scrolling viewport.
        s += QStringLiteral("QPlainTextEdit, QTextEdit { padding: 4px 6px; }"
                            "QPlainTextEdit:focus, QTextEdit:focus { padding: 3px 5px; }");
    }

    // Scroll bars: thin, no arrows, only the handle.
    if (wanted(Theme::SheetPart::scrollBars)) {
        s += QStringLiteral(
                 "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
                 "QScrollBar:horizontal { background: transparent; height: 8px; margin: 2px; }"
                 "QScrollBar::handle { background: %1; %3 min-height: 24px; min-width: 24px; }"
                 "QScrollBar::handle:hover { background: %2; }"
                 "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                 "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
                 .arg(paint(withOpacity(c.onSurfaceVariant, 0.35)), paint(withOpacity(c.onSurfaceVariant, 0.55)), corner(2));
    }

    // Sliders: a thin track with no padding round it, the filled part and the handle in primary.
    if (wanted(Theme::SheetPart::sliders)) {
        s += QStringLiteral(
                 "QSlider { padding: 0px; }"
                 "QSlider::groove:horizontal { height: 4px; margin: 0px; %4 background: %1; }"
                 "QSlider::sub-page:horizontal { %4 background: %2; }"
                 "QSlider::handle:horizontal { width: 16px; height: 16px; margin: -6px 0px; %5"
                 " background: %2; }"
                 "QSlider::groove:horizontal:disabled, QSlider::sub-page:horizontal:disabled,"
                 " QSlider::handle:horizontal:disabled { background: %3; }")
                 .arg(paint(c.secondaryContainer), paint(c.primary), paint(disabledContainer), corner(2), corner(8));
    }

    // Menus of the drop-down buttons.
    if (wanted(Theme::SheetPart::menus)) {
        s += QStringLiteral(
                 "QMenu { %1 %2 background: %3; border: 1px solid %4; %7 padding: 4px; }"
                 "QMenu::item { padding: 8px 16px; %8 }"
                 "QMenu::item:selected { background: %5; }"
                 "QMenu::item:disabled { %6 }")
                 .arg(fontCss(text.bodyMedium), ink("color", c.onSurface), paint(c.surfaceContainer), paint(c.outlineVariant),
                      paint(withOpacity(c.onSurface, kHoverLayer)), ink("color", disabledContent))
                 .arg(corner(8), corner(6));
    }
    return s;
}

}  // namespace

QString Theme::styleSheet() const {
    return lookSheet(*this, true);
}

QString Theme::styleSheetPart(SheetPart part) const {
    return lookSheet(*this, true, part);
}

QString Theme::geometryStyleSheet() const {
    return lookSheet(*this, false);
}

void Theme::applyTo(QWidget* root, GeometrySheet sheet) const {
    if (!root) return;
    root->setPalette(palette());
    root->setFont(_text.bodyMedium.font());
    if (sheet == GeometrySheet::applied) applyGeometrySheetTo(root);
    StandardControlPainter::apply(root, *this);
    // A new theme repaints every label with a new colour alone: their texts stay shaped.
    PlainLabelPainter::install();
}

void Theme::applyGeometrySheetTo(QWidget* root) const {
    if (!root) return;
    // The sheet holds no colour, so it changes with the UI scale only: setting it restyles every
    // control of the window, far too slow for each frame of a change between light and dark.
    const QString geometry = geometryStyleSheet();
    if (root->styleSheet() != geometry) root->setStyleSheet(geometry);
}

void Theme::setButtonStyle(QAbstractButton* button, ButtonStyle style) {
    if (!button) return;
    const char* tag = "outlined";
    switch (style) {
        case ButtonStyle::filled: tag = "filled"; break;
        case ButtonStyle::tonal: tag = "tonal"; break;
        case ButtonStyle::outlined: tag = "outlined"; break;
        case ButtonStyle::text: tag = "text"; break;
    }
    if (button->property("quillonButton").toString() == QLatin1String(tag)) return;
    button->setProperty("quillonButton", QString::fromLatin1(tag));
    button->style()->unpolish(button);
    button->style()->polish(button);
    StandardControlPainter::refresh(button);
    button->update();
}

namespace {

void drawRoundedBox(QPainter& painter, const QRectF& box, double radius, const QColor& fill, const QColor& border,
                    double borderWidth) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool stroked = border.alpha() > 0 && borderWidth > 0.0;
    // The stroke runs inside the box, so boxes of the same size line up whatever their border.
    const double inset = stroked ? borderWidth / 2.0 : 0.0;
    const QRectF shape = box.adjusted(inset, inset, -inset, -inset);
    painter.setPen(stroked ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
    const double r = std::max(0.0, radius - inset);
    painter.drawRoundedRect(shape, r, r);
    painter.restore();
}

// Logical pixels of each corner piece: the radius and the border, and one more.
int cornerSize(double radius, double borderWidth) {
    return static_cast<int>(std::ceil(std::max(radius, borderWidth))) + 1;
}

// A small box with the corners and edges of a larger one: its middle row and column are
// uniform, so stretching them draws the larger box.
struct BoxTile {
    double radius = 0;
    QRgb fill = 0;
    QRgb border = 0;
    double borderWidth = 0;
    int ratio = 0;
    int edge = 0;  // logical pixels of each corner
    QImage image;
};

const BoxTile& boxTile(double radius, const QColor& fill, const QColor& border, double borderWidth, int ratio) {
    // A handful of looks are in use at a time; the oldest one makes room.
    static std::vector<BoxTile> tiles;
    for (const BoxTile& t : tiles) {
        if (t.radius == radius && t.fill == fill.rgba() && t.border == border.rgba() && t.borderWidth == borderWidth &&
            t.ratio == ratio) {
            return t;
        }
    }
    constexpr std::size_t kTiles = 16;
    if (tiles.size() == kTiles) tiles.erase(tiles.begin());
    BoxTile tile{radius, fill.rgba(), border.rgba(), borderWidth, ratio, 0, QImage()};
    tile.edge = cornerSize(radius, borderWidth);
    const int size = 2 * tile.edge + 1;
    tile.image = QImage(size * ratio, size * ratio, QImage::Format_ARGB32_Premultiplied);
    tile.image.setDevicePixelRatio(ratio);
    tile.image.fill(Qt::transparent);
    QPainter painter(&tile.image);
    drawRoundedBox(painter, QRectF(0, 0, size, size), radius, fill, border, borderWidth);
    painter.end();
    tiles.push_back(std::move(tile));
    return tiles.back();
}

}  // namespace

// A large box is drawn in nine pieces of a small cached one: an antialiased rounded path as big
// as a panel costs far more to fill and stroke than copying pixels, and boxes behind streaming
// text are painted again on every delta. Only where the pieces meet the device pixels exactly:
// whole pixel ratios, whole logical positions, no scaling or rotation.
void Theme::paintRoundedBox(QPainter& painter, const QRectF& box, double radius, const QColor& fill,
                            const QColor& border, double borderWidth) {
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRect whole = box.toRect();
    const QTransform& transform = painter.worldTransform();
    const bool aligned = QRectF(whole) == box && transform.type() <= QTransform::TxTranslate &&
                         transform.dx() == std::round(transform.dx()) && transform.dy() == std::round(transform.dy()) &&
                         ratio == std::round(ratio) && ratio >= 1.0 && radius >= 0.0 && borderWidth >= 0.0;
    const int edge = cornerSize(radius, borderWidth);
    constexpr int kSmallest = 64;
    if (!aligned || whole.width() < std::max(kSmallest, 2 * edge + 2) || whole.height() < std::max(kSmallest, 2 * edge + 2)) {
        drawRoundedBox(painter, box, radius, fill, border, borderWidth);
        return;
    }
    const int dpr = static_cast<int>(ratio);
    const BoxTile& tile = boxTile(radius, fill, border, borderWidth, dpr);
    const int e = tile.edge;
    const int xs[] = {whole.left(), whole.left() + e, whole.right() + 1 - e, whole.right() + 1};
    const int ys[] = {whole.top(), whole.top() + e, whole.bottom() + 1 - e, whole.bottom() + 1};
    const int sources[] = {0, e * dpr, (e + 1) * dpr, (2 * e + 1) * dpr};
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRect target(QPoint(xs[column], ys[row]), QPoint(xs[column + 1] - 1, ys[row + 1] - 1));
            const QRect source(QPoint(sources[column], sources[row]), QPoint(sources[column + 1] - 1, sources[row + 1] - 1));
            painter.drawImage(target, tile.image, source);
        }
    }
    painter.restore();
}

std::optional<Theme::FlatBackdrop> Theme::flatBackdrop(QPainter& painter, const QWidget& widget) {
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return std::nullopt;
    auto* target = static_cast<QImage*>(device);
    const QTransform transform = painter.deviceTransform();
    const qreal ratio = transform.m11();
    if (transform.type() > QTransform::TxScale || transform.m22() != ratio || ratio < 1.0 ||
        ratio != std::round(ratio) || transform.dx() != std::round(transform.dx()) ||
        transform.dy() != std::round(transform.dy())) {
        return std::nullopt;
    }
    const QRect area = transform.mapRect(QRectF(widget.rect())).toRect();
    if (area.isEmpty() || !target->rect().contains(area) || target->depth() != 32) return std::nullopt;
    // Read from what the window has painted so far: the first row one colour, and every other row
    // the same as the first (compared a row at a time, as a full workspace has a few hundred
    // controls to check on every frame).
    const QRgb* first = reinterpret_cast<const QRgb*>(target->constScanLine(area.top())) + area.left();
    const QRgb colour = first[0];
    const auto same = [colour](QRgb pixel) { return pixel == colour; };
    if (!std::all_of(first, first + area.width(), same)) return std::nullopt;
    for (int y = area.top() + 1; y <= area.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(target->constScanLine(y)) + area.left();
        if (std::memcmp(line, first, sizeof(QRgb) * static_cast<std::size_t>(area.width())) != 0) return std::nullopt;
    }
    return FlatBackdrop{area, colour, static_cast<int>(ratio), target->format()};
}

const Theme& Theme::current() {
    return currentHolder().value();
}

void Theme::setCurrent(const Theme& theme) {
    currentHolder().setIfChanged(theme);
}

ListenerHandle Theme::listen(std::function<void(const Theme&)> listener) {
    return currentHolder().listen(std::move(listener));
}

}  // namespace quillon
