// A one-line text shaped once and drawn as often as asked, with exactly the pixels of
// QPainter::drawText at the same origin: drawText shapes its text on every call, as costly as
// drawing it, while a label that only changes colour (every frame of a light-dark fade) keeps its
// glyphs.
//
// A value; UI thread only (the layout it keeps).
#pragma once

#include <QFont>
#include <QString>

#include <memory>

class QPaintDevice;
class QPainter;
class QPointF;
class QTextLayout;

namespace quillon {

class ShapedLabel {
public:
    ShapedLabel();
    ~ShapedLabel();
    ShapedLabel(ShapedLabel&&) noexcept;
    ShapedLabel& operator=(ShapedLabel&&) noexcept;

    // Shapes `text` in `font` as resolved for `device` (the widget drawn on), again only when one
    // of them differs from the last.
    void set(const QString& text, const QFont& font, QPaintDevice* device);
    const QString& text() const { return _text; }

    // Draws the text with `painter`'s pen, the left end of its baseline at `origin`, as
    // painter.drawText(origin, text()) does with the painter's font set to the label's.
    void draw(QPainter& painter, const QPointF& origin) const;

private:
    QString _text;
    QFont _font;
    QPaintDevice* _device = nullptr;
    std::unique_ptr<QTextLayout> _layout;
};

}  // namespace quillon
