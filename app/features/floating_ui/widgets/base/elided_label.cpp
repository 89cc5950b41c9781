#include "app/features/floating_ui/widgets/base/elided_label.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// Laying out text costs more than linear time when it has no break opportunities (a million
// characters without a space froze the window for minutes), so only a prefix that can fill the
// lines shown is ever laid out or measured. A character advances at least a pixel (zero-width
// marks aside, which at worst cut a line early), so `lines` lines of `width` pixels hold at most
// lines × (width + 1) of them.
constexpr qsizetype kMaxWrappedChars = 10'000;
constexpr qsizetype kMaxMeasuredChars = 4'096;

qsizetype laidOutPrefix(int maxLines, int width) {
    if (maxLines == ElidedLabel::kUnlimitedLines) return kMaxWrappedChars;
    return std::min<qsizetype>(kMaxWrappedChars, static_cast<qsizetype>(maxLines) * (width + 1) + 1);
}

// Line breaks of the text become breaks of the layout; other control characters stay.
QString forLayout(QString text) {
    text.replace(QLatin1String("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

}  // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : ElidedLabel(QString(), 1, parent) {}

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent), _text(text), _maxLines(std::max(0, maxLines)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    restyle();
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
}

void ElidedLabel::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    updateGeometry();
    update();
}

void ElidedLabel::setTextStyle(const std::optional<TextStyle>& style) {
    if (style == _style) return;
    _style = style;
    restyle();
}

void ElidedLabel::setTextRole(TextStyle TextStyles::*role) {
    if (!role || role == _styleRole) return;
    _styleRole = role;
    restyle();
}

TextStyle ElidedLabel::effectiveStyle() const {
    if (_style) return *_style;
    return Theme::current().text().*_styleRole;
}

void ElidedLabel::setColor(const std::optional<QColor>& color) {
    if (color == _color) return;
    _color = color;
    update();
}

void ElidedLabel::setColorRole(QColor ColorScheme::*role, double opacity) {
    if (role == _colorRole && opacity == _colorOpacity) return;
    _colorRole = role;
    _colorOpacity = opacity;
    update();
}

QColor ElidedLabel::effectiveColor() const {
    if (_color) return *_color;
    if (_colorRole) return withOpacity(Theme::current().colors().*_colorRole, _colorOpacity);
    const TextStyle style = effectiveStyle();
    if (style.color) return *style.color;
    return Theme::current().colors().onSurface;
}

void ElidedLabel::setMaxLines(int maxLines) {
    maxLines = std::max(0, maxLines);
    if (maxLines == _maxLines) return;
    _maxLines = maxLines;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(_maxLines != 1);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
    _alignment = alignment;
    update();
}

void ElidedLabel::restyle() {
    const QFont font = effectiveStyle().font();
    if (font != this->font()) setFont(font);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(_maxLines != 1);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void ElidedLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

int ElidedLabel::lineHeight() const {
    const QFontMetricsF metrics(font());
    return static_cast<int>(std::ceil(std::max(effectiveStyle().lineHeight, metrics.height())));
}

ElidedLabel::Laid ElidedLabel::layoutFor(int width) const {
    Laid result;
    if (_text.isEmpty()) return result;
    width = std::max(width, 1);
    const QFontMetricsF metrics(font());
    const qsizetype prefix = laidOutPrefix(_maxLines, width);
    // Cut text always ends in the ellipsis, on whichever line the prefix ends.
    const bool truncated = _text.size() > prefix;
    const QString text = forLayout(truncated ? _text.left(prefix) : _text);

    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<std::pair<int, int>> spans;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        spans.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();

    const auto lineText = [&](int start, int length) {
        QString piece = text.mid(start, length);
        while (!piece.isEmpty() && (piece.back() == QChar::LineSeparator || piece.back().isSpace())) piece.chop(1);
        return piece;
    };
    const std::size_t limit = _maxLines == kUnlimitedLines ? spans.size() : static_cast<std::size_t>(_maxLines);
    for (std::size_t i = 0; i < spans.size() && i < limit; ++i) {
        const bool last = (i + 1 == limit && spans.size() > limit) || (truncated && i + 1 == spans.size());
        if (!last) {
            result.lines << lineText(spans[i].first, spans[i].second);
            continue;
        }
        // The rest of the text, on one line, cut to the width with the ellipsis.
        QString rest = text.mid(spans[i].first);
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        // A forced break that leaves the rest short enough shows it joined, uncut.
        QString cut = metrics.elidedText(rest, Qt::ElideRight, width);
        if (truncated && cut == rest) cut = metrics.elidedText(rest + kEllipsis, Qt::ElideRight, width);
        if (truncated && !cut.endsWith(kEllipsis)) cut += kEllipsis;
        result.elided = cut != rest;
        result.lines << cut;
    }
    return result;
}

QStringList ElidedLabel::displayedLines() const {
    return layoutFor(contentsRect().width()).lines;
}

bool ElidedLabel::isElided() const {
    return layoutFor(contentsRect().width()).elided;
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    // A preference only: past a few thousand characters the text is wider than any screen.
    const QStringList paragraphs =
        _text.left(kMaxMeasuredChars).replace(QLatin1String("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    const int width = static_cast<int>(std::ceil(widest)) + 1;
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), heightForWidth(width + m.left() + m.right())};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetricsF metrics(font());
    const QMargins m = contentsMargins();
    const int width = static_cast<int>(std::ceil(metrics.horizontalAdvance(kEllipsis)));
    return {width + m.left() + m.right(), lineHeight() + m.top() + m.bottom()};
}

bool ElidedLabel::hasHeightForWidth() const {
    return _maxLines != 1;
}

int ElidedLabel::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    // One line whatever the width: no need to lay the text out (a report of thousands of lines
    // asks this of every label on each layout pass).
    if (_maxLines == 1) return lineHeight() + m.top() + m.bottom();
    const int lines = std::max<qsizetype>(1, layoutFor(width - m.left() - m.right()).lines.size());
    return static_cast<int>(lines) * lineHeight() + m.top() + m.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(effectiveColor());
    const QRect area = contentsRect();
    const QFontMetricsF metrics(font());
    const int step = lineHeight();
    const Laid laid = layoutFor(area.width());
    // Each line is centred vertically in its line box, as the theme's line heights intend.
    const qreal baselineOffset = (step - metrics.height()) / 2.0 + metrics.ascent();
    qreal y = area.top();
    for (const QString& line : laid.lines) {
        const qreal advance = metrics.horizontalAdvance(line);
        qreal x = area.left();
        if (_alignment & Qt::AlignRight) x = area.right() + 1 - advance;
        if (_alignment & Qt::AlignHCenter) x = area.left() + (area.width() - advance) / 2.0;
        painter.drawText(QPointF(x, y + baselineOffset), line);
        y += step;
    }
}

}  // namespace quillon
