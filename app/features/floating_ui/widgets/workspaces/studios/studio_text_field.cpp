/*
 * Keeps a plain text box as tall as its wrapped text, between a minimum and a maximum number of
 * lines. Changes to the text, font, style, width or line range all lead to fitHeight, which
 * recounts the lines and fixes the height.
 */
#include "app/features/floating_ui/widgets/workspaces/studios/studio_text_field.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QEvent>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace quillon {

// Raising the maximum to at least the minimum keeps the bounds valid for std::clamp: 4 and 2
// become 4 and 4.
StudioTextField::StudioTextField(int minLines, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent), _minLines(minLines), _maxLines(std::max(minLines, maxLines)) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { fitHeight(); });
    fitHeight();
}

void StudioTextField::setLineRange(int minLines, int maxLines) {
    if (minLines == _minLines && std::max(minLines, maxLines) == _maxLines) return;
    _minLines = minLines;
    _maxLines = std::max(minLines, maxLines);
    fitHeight();
}

void StudioTextField::mousePressEvent(QMouseEvent* event) {
    if (_onTap) {
        // The callback may ask the host for focus synchronously; keep our copy alive through it.
        auto onTap = _onTap;
        onTap();
    }
    QPlainTextEdit::mousePressEvent(event);
}

void StudioTextField::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    // The base class handles the change first, so the measurement follows its update.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitHeight();
}

void StudioTextField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // Only a new width can rewrap the text. Skipping height changes also keeps the resize caused
    // by setFixedHeight from starting another fit.
    if (event->oldSize().width() != event->size().width()) fitHeight();
}

void StudioTextField::fitHeight() {
    // Wrapped lines count as the user sees them, so a long paragraph grows the box too.
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // A block without laid-out lines still counts as one. Paragraphs wrapping to 1, 4 and 1
        // lines give 6, which a range of 2 to 5 cuts to 5.
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    }
    lines = std::clamp(lines, _minLines, _maxLines);
    const int lineHeight = fontMetrics().lineSpacing();
    const QMargins margins = contentsMargins();
    const int frame = static_cast<int>(document()->documentMargin() * 2) + margins.top() + margins.bottom();
    setFixedHeight(lines * lineHeight + frame + 2 * Theme::current().scaled(Theme::kTextFieldPaddingY));
}

}  // namespace quillon
