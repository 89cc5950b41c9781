// For tests of how many lines a multi-line box shows: whether the line holding a text position is
// inside the box's viewport whole, with the box scrolled to its top.
#pragma once

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace quillon::test {

inline bool showsWhole(QPlainTextEdit& field, int position) {
    field.verticalScrollBar()->setValue(0);
    QTextCursor cursor(field.document());
    cursor.setPosition(position);
    const QRect line = field.cursorRect(cursor);
    return line.top() >= 0 && line.bottom() < field.viewport()->height();
}

// A paragraph of `words` short words, which wraps into several lines in a box of a panel's width.
inline QString paragraphOfWords(int words) {
    QStringList text;
    for (int i = 0; i < words; ++i) text << QStringLiteral("word");
    return text.join(u' ');
}

// `count` short lines.
inline QString shortLines(int count) {
    QStringList text;
    for (int i = 0; i < count; ++i) text << QStringLiteral("Line %1").arg(i + 1);
    return text.join(u'\n');
}

// One case of a growing box in a view: its least lines of short text, or one paragraph that
// wraps past them, at a UI scale.
struct BoxCase {
    const char* name;
    double scale;
    bool wrapped;
};

inline void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

inline auto boxCases() {
    return testing::Values(BoxCase{"FourLinesAtTheNormalScale", 1.0, false},
                           BoxCase{"FourLinesAtTheLargestScale", 1.3, false},
                           BoxCase{"AWrappedParagraphAtTheNormalScale", 1.0, true},
                           BoxCase{"AWrappedParagraphAtTheLargestScale", 1.3, true});
}

// The box holds `text` (its least lines, or a paragraph that wraps into more of them but fewer
// than its most) whole and without scrolling.
inline void expectShowsItsLinesWhole(QPlainTextEdit& box, const QString& text, bool wrapped, int minLines,
                                     int maxLines) {
    const bool whole = showsWhole(box, static_cast<int>(text.size()));
    if (wrapped) {
        const int lines = box.document()->firstBlock().layout()->lineCount();
        ASSERT_GT(lines, minLines);
        ASSERT_LT(lines, maxLines);
    }
    EXPECT_TRUE(whole) << "the last line is cut";
    EXPECT_EQ(box.verticalScrollBar()->maximum(), 0);
}

}  // namespace quillon::test
