// PersonalAppImportDialog: the in-panel dialog "Import tool": a box for a pasted tool definition
// with "Cancel" (closes with no value) and "Import" (closes with the box's text). The box reports
// presses through `onFieldTap` like every other field of the panel, so the floating window can
// take the keyboard for the paste. Shown through the panel's dialog host, which owns it; the text
// lives only as long as the dialog. UI thread only.
#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace quillon {

class ElidedLabel;
class PersonalTextField;

class PersonalAppImportDialog : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadding = 20;
    static constexpr int kGap = 12;
    static constexpr int kMaxWidth = 460;
    static constexpr int kMinLines = 3;
    static constexpr int kMaxLines = 6;

    explicit PersonalAppImportDialog(std::function<void()> onFieldTap, QWidget* parent = nullptr);

    ElidedLabel* titleLabel() const { return _title; }
    PersonalTextField* field() const { return _field; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* importButton() const { return _import; }

private:
    ElidedLabel* _title = nullptr;
    PersonalTextField* _field = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _import = nullptr;
};

}  // namespace quillon
