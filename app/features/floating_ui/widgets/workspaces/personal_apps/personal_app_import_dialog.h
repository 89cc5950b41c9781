// PersonalAppImportDialog: the in-panel dialog "Import tool": a box for a pasted tool definition
// with "Cancel" (closes with no value) and "Import" (closes with the whole definition, also when
// the box shows only the start of a long paste). Under the box a line says what the box keeps or
// why a paste was refused. The box reports presses through `onFieldTap` like every other field of
// the panel, so the floating window can take the keyboard for the paste. Shown through the
// panel's dialog host, which owns it; the panel may fill the box with a definition it kept.
// UI thread only.
#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace quillon {

class ElidedLabel;
class OverlayHint;
class PersonalDefinitionField;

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
    PersonalDefinitionField* field() const { return _field; }
    OverlayHint* noteLine() const { return _note; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* importButton() const { return _import; }

private:
    ElidedLabel* _title = nullptr;
    PersonalDefinitionField* _field = nullptr;
    OverlayHint* _note = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _import = nullptr;
};

}  // namespace quillon
