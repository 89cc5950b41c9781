#include "app/features/floating_ui/widgets/base/shaped_label.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>

#include <cmath>
#include <limits>

namespace quillon {

ShapedLabel::ShapedLabel() = default;
ShapedLabel::~ShapedLabel() = default;
ShapedLabel::ShapedLabel(ShapedLabel&&) noexcept = default;
ShapedLabel& ShapedLabel::operator=(ShapedLabel&&) noexcept = default;

void ShapedLabel::set(const QString& text, const QFont& font, QPaintDevice* device) {
    if (_layout && text == _text && font == _font && device == _device) return;
    _text = text;
    _font = font;
    _device = device;
    _layout = std::make_unique<QTextLayout>(text, font, device);
    // One line that never wraps, as drawText keeps a text on one line.
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    _layout->setTextOption(option);
    _layout->beginLayout();
    QTextLine line = _layout->createLine();
    if (line.isValid()) line.setLineWidth(std::numeric_limits<int>::max() / 256);
    _layout->endLayout();
}

void ShapedLabel::draw(QPainter& painter, const QPointF& origin) const {
    if (_text.isEmpty()) return;
    const QTextLine line = _layout ? _layout->lineAt(0) : QTextLine();
    // The layout aligns a right-to-left line at the end of its width, and a painter whose font
    // was set otherwise draws other glyphs: drawText then, shaped as it does.
    if (!line.isValid() || painter.layoutDirection() != Qt::LeftToRight || painter.font() != QFont(_font, _device)) {
        painter.drawText(origin, _text);
        return;
    }
    // drawText puts the baseline at the origin's y cut to 1/64 of a pixel toward zero, the
    // precision glyphs are placed at; a line is drawn from its top, the baseline one ascent
    // (itself in 1/64) below. So the line's top is that cut baseline less the ascent, exact in
    // 1/64 and so kept whole on its way to the glyphs. The x is cut the same way on both paths.
    const double baseline = std::trunc(origin.y() * 64.0) / 64.0;
    line.draw(&painter, QPointF(origin.x(), baseline - line.ascent()));
}

}  // namespace quillon
