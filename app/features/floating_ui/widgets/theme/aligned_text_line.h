// One line of text laid out and shaped once and drawn as often as asked, with exactly the pixels
// of QPainter::drawText(rect, alignment, text): drawText lays out and shapes its text on every
// call, as costly as drawing it, while a label or a button that only changes colour (every frame
// of a light-dark fade) keeps its glyphs.
//
// A value; UI thread only (the layout it keeps).
#pragma once

#include <QFont>
#include <QString>

#include <memory>

class QPainter;
class QRect;
class QTextLayout;

namespace quillon {

class AlignedTextLine {
public:
    AlignedTextLine();
    ~AlignedTextLine();
    AlignedTextLine(AlignedTextLine&&) noexcept;
    AlignedTextLine& operator=(AlignedTextLine&&) noexcept;

    // Whether drawText draws `text` as this draws it, one left-to-right line of the characters
    // given. Line breaks, tabs and the other control characters are first turned into others, a
    // '&' may mark a mnemonic, 0x9c (among the controls) separates variants for drawText to
    // choose from, a right-to-left text is aligned from its end and trailing spaces are measured
    // by their own rule: none of those is.
    static bool drawsAsOneLine(const QString& text);

    // Lays `text` out in `font` (as resolved by the painter it is drawn with), again only when
    // one of them differs from the last.
    void set(const QString& text, const QFont& font);
    const QString& text() const { return _text; }

    // Draws the text with `painter`'s pen as painter.drawText(rect, align, text()) does, for a
    // text `drawsAsOneLine` accepts, the painter's font the line's and `align` of the alignment
    // flags alone (no justification) and absolute, as QStyle::visualAlignment gives them.
    void draw(QPainter& painter, const QRect& rect, Qt::Alignment align) const;

private:
    QString _text;
    QFont _font;
    std::unique_ptr<QTextLayout> _layout;
    // The line's size, as drawText measures it for its bounds, and its advance, which it aligns.
    double _width = 0;
    double _height = 0;
    double _advance = 0;
};

}  // namespace quillon
