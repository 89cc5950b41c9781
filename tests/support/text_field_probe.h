// For tests of how many lines a multi-line box shows: whether the line holding a text position is
// inside the box's viewport whole, with the box scrolled to its top.
#pragma once

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QWidget>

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

}  // namespace quillon::test
