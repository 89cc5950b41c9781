// AskTextHolder: the text of the Ask field of the selection workbench, kept by the root for its
// whole life, so that what the user typed survives the panel being built afresh. Each workbench
// binds its field to the holder; edits flow from the field into the holder (and, through the
// field's owner, into the shell's prompt), and prompts the shell sets flow back through
// replaceText.
//
// Owned by FloatingAssistant; UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLineEdit;

namespace quillon {

class AskTextHolder : public QObject {
    Q_OBJECT

public:
    explicit AskTextHolder(QObject* parent = nullptr);
    ~AskTextHolder() override;

    const QString& text() const { return _text; }
    int cursorPosition() const { return _cursor; }

    // Sets `text` with the cursor at its end, only when it differs from the text held (an equal
    // text keeps the cursor where the user left it). Answers whether anything changed.
    bool replaceText(const QString& text);

    // Shows the holder's text in `field` and keeps the two in step from now on; each edit typed
    // into the field is also handed to `onEdited`. The field may go before the holder.
    void bind(QLineEdit* field, std::function<void(const QString&)> onEdited = {});

Q_SIGNALS:
    // The text was replaced from outside a field (not by typing).
    void textReplaced();

private:
    QString _text;
    int _cursor = 0;
};

}  // namespace quillon
