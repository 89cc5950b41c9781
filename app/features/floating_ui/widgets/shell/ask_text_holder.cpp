/*
 * Keeps one text and cursor position in step with the line edits bound to it: typing updates the
 * holder, and replaceText pushes a new text to the bound fields through textReplaced.
 */
#include "app/features/floating_ui/widgets/shell/ask_text_holder.h"

#include <QLineEdit>

namespace quillon {

AskTextHolder::AskTextHolder(QObject* parent) : QObject(parent) {}

AskTextHolder::~AskTextHolder() = default;

bool AskTextHolder::replaceText(const QString& text) {
    if (text == _text) return false;
    _text = text;
    _cursor = static_cast<int>(_text.size());
    // Sent after both members are set, since the bound fields read them in response.
    Q_EMIT textReplaced();
    return true;
}

void AskTextHolder::bind(QLineEdit* field, std::function<void(const QString&)> onEdited) {
    if (!field) return;
    // Filled before the connections exist, so the cursor move setText causes cannot overwrite
    // _cursor.
    field->setText(_text);
    field->setCursorPosition(_cursor);
    QObject::connect(field, &QLineEdit::textEdited, this, [this, field, onEdited](const QString& edited) {
        _text = edited;
        _cursor = field->cursorPosition();
        if (onEdited) onEdited(edited);
    });
    QObject::connect(field, &QLineEdit::cursorPositionChanged, this, [this, field](int, int now) {
        // setText moves the cursor too; only a cursor over the held text is the user's.
        if (field->text() == _text) _cursor = now;
    });
    // The field is the receiver, so Qt drops this connection when the field is destroyed.
    QObject::connect(this, &AskTextHolder::textReplaced, field, [this, field] {
        field->setText(_text);
        field->setCursorPosition(_cursor);
    });
}

}  // namespace quillon
