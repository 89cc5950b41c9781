#include "app/features/floating_ui/widgets/theme/aligned_text_line.h"

#include <QPainter>
#include <QRect>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>

namespace quillon {

namespace {

// The line width drawText lays a text out in when it does not wrap: wide enough for any line.
constexpr double kUnboundedLineWidth = 0x01000000;

}  // namespace

AlignedTextLine::AlignedTextLine() = default;
AlignedTextLine::~AlignedTextLine() = default;
AlignedTextLine::AlignedTextLine(AlignedTextLine&&) noexcept = default;
AlignedTextLine& AlignedTextLine::operator=(AlignedTextLine&&) noexcept = default;

bool AlignedTextLine::drawsAsOneLine(const QString& text) {
    if (text.isEmpty() || text.back().isSpace() || text.isRightToLeft()) return false;
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7f && u < 0xa0) || u == u'&' || u == 0x2028 || u == 0x2029;
    });
}

void AlignedTextLine::set(const QString& text, const QFont& font) {
    if (_layout && text == _text && font == _font) return;
    _text = text;
    _font = font;
    // As drawText lays out one line: left-to-right, aligned left (drawText aligns the line
    // itself), in a line wider than any text.
    _layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    _layout->setTextOption(option);
    _layout->setCacheEnabled(true);
    _layout->beginLayout();
    QTextLine line = _layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(kUnboundedLineWidth);
        line.setPosition(QPointF(0, 0));
    }
    _layout->endLayout();
    // Each in 1/64 of a pixel, so the sum is exact as drawText's is.
    _width = line.isValid() ? line.naturalTextWidth() : 0;
    _height = line.isValid() ? line.ascent() + line.descent() : 0;
    _advance = line.isValid() ? line.horizontalAdvance() : 0;
}

void AlignedTextLine::draw(QPainter& painter, const QRect& rect, Qt::Alignment align) const {
    if (!_layout) return;
    const QTextLine line = _layout->lineAt(0);
    if (!line.isValid()) return;
    const QRectF area(rect);
    // drawText aligns the line's bounds vertically and its advance across, and clips to the
    // rectangle only where the bounds reach out of it.
    double top = 0;
    if (align & Qt::AlignBottom) {
        top = area.height() - _height;
    } else if (align & Qt::AlignVCenter) {
        top = (area.height() - _height) / 2;
    }
    double boundsLeft = 0;
    double left = 0;
    if (align & Qt::AlignRight) {
        boundsLeft = area.width() - _width;
        left = area.width() - _advance;
    } else if (align & Qt::AlignHCenter) {
        boundsLeft = (area.width() - _width) / 2;
        left = (area.width() - _advance) / 2;
    }
    const bool clipped = !area.contains(QRectF(area.x() + boundsLeft, area.y() + top, _width, _height));
    if (clipped) {
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
    }
    line.draw(&painter, QPointF(area.x() + left, area.y() + top));
    if (clipped) painter.restore();
}

}  // namespace quillon
