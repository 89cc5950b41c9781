// AccessCodeEntry: the code entry of the owner and developer panels, in a scrolling column: one
// "Unlock" group holding a hint, a one-line password field and the Unlock action. The field draws
// every character as "•", asks for no prediction, learning or smart punctuation, and is cleared
// when the entry goes, so the code never outlives the panel that asked for it.
//
// The owning panel applies the Unlock action's fields (busy, pressed) and reads the code from
// codeField(); Return in the field runs `onSubmit`, a press on it runs `onFieldTap`. Owned by its
// parent widget; UI thread only.
#pragma once

#include <QScrollArea>
#include <QString>

#include <functional>

class QLineEdit;

namespace quillon {

class OverlayFormGroup;
class OverlayPrimaryAction;

// A borderless vertical scroll area over `content` that lets the panel's background show through.
QScrollArea* panelScrollColumn(QWidget* parent, QWidget* content);
// The same set-up for an area that exists already.
void setUpPanelScrollColumn(QScrollArea* area, QWidget* content);

class AccessCodeEntry : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kPaddingX = 12;
    static constexpr int kPaddingY = 8;

    struct Fields {
        // "Enter the code from … in Zeph/backend/.env."
        QString hint;
        // The field's label ("Owner code", "Lab code").
        QString label;
        // The object name of the field.
        QString key;
        std::function<void()> onSubmit = {};
        std::function<void()> onFieldTap = {};
    };

    AccessCodeEntry(Fields fields, QWidget* parent = nullptr);
    ~AccessCodeEntry() override;

    OverlayFormGroup* group() const { return _group; }
    QLineEdit* codeField() const { return _code; }
    OverlayPrimaryAction* unlockButton() const { return _unlock; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Fields _fields;
    OverlayFormGroup* _group = nullptr;
    QLineEdit* _code = nullptr;
    OverlayPrimaryAction* _unlock = nullptr;
};

}  // namespace quillon
