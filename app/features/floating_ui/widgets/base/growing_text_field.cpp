#include "app/features/floating_ui/widgets/base/growing_text_field.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quillon {

GrowingTextField::GrowingTextField(int minLines, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent), _minLines(minLines), _maxLines(std::max(minLines, maxLines)) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { fitHeight(); });
    fitHeight();
}

void GrowingTextField::setLineRange(int minLines, int maxLines) {
    if (minLines == _minLines && std::max(minLines, maxLines) == _maxLines) return;
    _minLines = minLines;
    _maxLines = std::max(minLines, maxLines);
    fitHeight();
}

bool GrowingTextField::event(QEvent* event) {
    const bool handled = QPlainTextEdit::event(event);
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::FontChange:
    case QEvent::StyleChange: fitHeight(); break;
    default: break;
    }
    return handled;
}

void GrowingTextField::mousePressEvent(QMouseEvent* event) {
    if (_onTap) {
        // The callback may ask the host for focus synchronously; keep our copy alive through it.
        auto onTap = _onTap;
        onTap();
    }
    QPlainTextEdit::mousePressEvent(event);
}

void GrowingTextField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) fitHeight();
}

int GrowingTextField::wrappedLineCount(int limit) const {
    // The document's own count holds only its blocks until the box has been laid out at its
    // width, so the text is wrapped here as the box wraps it.
    const QFont font = document()->defaultFont();
    const qreal width = viewport()->width() - 2 * document()->documentMargin();
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && lines < limit; block = block.next()) {
        lines += paragraphLineCount(block.text(), font, width, limit - lines);
    }
    return lines;
}

int GrowingTextField::paragraphLineCount(const QString& paragraph, const QFont& font, qreal width, int limit) {
    width = std::max<qreal>(1.0, width);
    // A line holds at most about one character per pixel of its width, so `limit` lines come from
    // that many characters at most: a long paste is not shaped whole on every keystroke.
    const qint64 enough = qint64{limit} * (qint64(std::ceil(width)) + 1);
    const QString counted = paragraph.size() > enough ? paragraph.left(enough) : paragraph;
    // Most lines are shorter than the width; they need no layout.
    if (QFontMetricsF(font).horizontalAdvance(counted) <= width) return 1;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(counted, font);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid() && lines < limit; line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return std::max(1, lines);
}

void GrowingTextField::fitHeight() {
    const int lines = std::clamp(wrappedLineCount(_maxLines), _minLines, _maxLines);
    const int lineHeight = fontMetrics().lineSpacing();
    const QMargins margins = contentsMargins();
    const int frame = static_cast<int>(document()->documentMargin() * 2) + margins.top() + margins.bottom();
    setFixedHeight(lines * lineHeight + frame + 2 * Theme::current().scaled(Theme::kTextFieldPaddingY));
}

}  // namespace quillon
