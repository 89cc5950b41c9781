#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_text_field.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QEvent>
#include <QResizeEvent>
#include <QTextDocument>

#include <algorithm>

namespace quillon {

PersonalTextField::PersonalTextField(int minLines, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent), _minLines(minLines), _maxLines(std::max(minLines, maxLines)) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { fitHeight(); });
    fitHeight();
}

bool PersonalTextField::event(QEvent* event) {
    const bool handled = QPlainTextEdit::event(event);
    // The style sheet's font arrives with the polish, after the constructor measured the lines
    // with the default font: measure again, or the box shows a part of its last line.
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::FontChange:
    case QEvent::StyleChange: fitHeight(); break;
    default: break;
    }
    return handled;
}

void PersonalTextField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the text into another number of lines.
    if (event->size().width() != event->oldSize().width()) fitHeight();
}

void PersonalTextField::mousePressEvent(QMouseEvent* event) {
    if (_onTap) {
        // The callback may ask the host for focus synchronously; keep our copy alive through it.
        auto onTap = _onTap;
        onTap();
    }
    QPlainTextEdit::mousePressEvent(event);
}

void PersonalTextField::fitHeight() {
    const int lines = std::clamp(document()->lineCount(), _minLines, _maxLines);
    const int lineHeight = fontMetrics().lineSpacing();
    const QMargins margins = contentsMargins();
    const int frame = static_cast<int>(document()->documentMargin() * 2) + margins.top() + margins.bottom();
    setFixedHeight(lines * lineHeight + frame + 2 * Theme::kTextFieldPaddingY);
}

}  // namespace quillon
