// PersonalAppWizard: the wizard view of the "My tools" panel, which creates or edits one tool in
// four steps (Name, Instruction, Settings, Test). From top to bottom: the step label ("Step N of
// 4") over a progress bar, the step's form group in a scrolling area with, while a stored tool is
// edited, text buttons acting on it (Duplicate, History, Export, Delete), and the action bar with
// Back (after the first step) and Next, or Save on the last step.
//
// The panel owns the wizard's values: the text fields here are its controllers, which it reads
// and fills; the choices and switches show what it applies and report the user's picks. The Test
// step has a slot for the panel's sample box, which the runner shares, so one box keeps its text
// across both views. Every press in a text field is reported first, so the floating window, which
// never activates on its own, can ask the host for the keyboard.
//
// Stateless view: the owner applies new fields. Owned by its parent widget; UI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;
class QScrollArea;

namespace quillon {

class CaptureSelectionButton;
class LinearProgressBar;
class OverlayFormGroup;
class OverlayHint;
class OverlayPrimaryAction;
class OverlaySectionLabel;
class PanelDropDownField;
class KeptPasteField;
class ToggleSwitch;

class PersonalAppWizard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kStepCount = 4;
    static constexpr int kGap = 8;
    static constexpr int kInstructionMinLines = 3;
    static constexpr int kInstructionMaxLines = 5;

    enum class ChoiceKind { category, icon, inputType, outputType, length, maxTokens };
    enum class SwitchKind { copy, insert, exportResult };

    // One choice field: its values as sent (the empty value shows as "default") and the current one.
    struct Choice {
        QStringList values;
        QString value;
    };

    struct Fields {
        // 0 to 3.
        int step = 0;
        // A stored tool is open: its tool buttons show.
        bool editing = false;
        bool busy = false;
        Choice category;
        Choice icon;
        Choice inputType;
        Choice outputType;
        Choice length;
        Choice maxTokens;
        bool allowCopy = true;
        bool allowInsert = false;
        bool allowExport = false;
        QString testResult;
        std::function<void(int)> onStep = {};
        std::function<void(ChoiceKind, const QString&)> onChoice = {};
        std::function<void(SwitchKind, bool)> onSwitch = {};
        std::function<void()> onFieldTap = {};
        std::function<void()> onCapture = {};
        std::function<void()> onTest = {};
        std::function<void()> onSave = {};
        std::function<void()> onDuplicate = {};
        std::function<void()> onHistory = {};
        std::function<void()> onExport = {};
        std::function<void()> onDelete = {};
    };

    explicit PersonalAppWizard(QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    // The label a choice value shows: the value itself, "default" for the empty one.
    static QString choiceLabel(const QString& value);

    // The text controllers the panel reads and fills.
    QLineEdit* nameField() const { return _name; }
    QLineEdit* descriptionField() const { return _description; }
    KeptPasteField* instructionField() const { return _instruction; }
    QLineEdit* toneField() const { return _tone; }
    QLineEdit* modelField() const { return _model; }
    // Where the Test step shows the panel's sample box.
    QWidget* sampleSlot() const { return _sampleSlot; }

    OverlaySectionLabel* stepLabel() const { return _stepLabel; }
    LinearProgressBar* progressBar() const { return _progress; }
    // The form group of each step, in step order; only the current one is shown.
    const std::array<OverlayFormGroup*, kStepCount>& stepGroups() const { return _groups; }
    PanelDropDownField* choiceField(ChoiceKind kind) const { return _choices[static_cast<std::size_t>(kind)]; }
    ToggleSwitch* switchField(SwitchKind kind) const { return _switches[static_cast<std::size_t>(kind)]; }
    CaptureSelectionButton* captureButton() const { return _capture; }
    QPushButton* testButton() const { return _test; }
    OverlayHint* testResultLine() const { return _testResult; }
    QWidget* toolButtons() const { return _toolButtons; }
    QPushButton* duplicateButton() const { return _duplicate; }
    QPushButton* historyButton() const { return _history; }
    QPushButton* exportButton() const { return _export; }
    QPushButton* deleteButton() const { return _delete; }
    QPushButton* backButton() const { return _back; }
    OverlayPrimaryAction* nextButton() const { return _next; }
    OverlayPrimaryAction* saveButton() const { return _save; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* lineField(const QString& label, const QString& key, QWidget* parent, std::vector<QWidget*>& children);
    PanelDropDownField* choice(ChoiceKind kind, const QString& label, QWidget* parent, std::vector<QWidget*>& children);
    QWidget* switchRow(SwitchKind kind, const QString& label, QWidget* parent);
    QPushButton* textButton(const QString& label, const QString& key, std::function<void()> Fields::*action,
                            QWidget* parent);
    const Choice& choiceOf(ChoiceKind kind) const;
    void fieldTapped() const;

    Fields _fields;
    OverlaySectionLabel* _stepLabel = nullptr;
    LinearProgressBar* _progress = nullptr;
    QScrollArea* _scroll = nullptr;
    std::array<OverlayFormGroup*, kStepCount> _groups = {};
    QLineEdit* _name = nullptr;
    QLineEdit* _description = nullptr;
    KeptPasteField* _instruction = nullptr;
    QLineEdit* _tone = nullptr;
    QLineEdit* _model = nullptr;
    std::array<PanelDropDownField*, 6> _choices = {};
    std::array<ToggleSwitch*, 3> _switches = {};
    QWidget* _sampleSlot = nullptr;
    CaptureSelectionButton* _capture = nullptr;
    QPushButton* _test = nullptr;
    OverlayHint* _testResult = nullptr;
    QWidget* _toolButtons = nullptr;
    QPushButton* _duplicate = nullptr;
    QPushButton* _history = nullptr;
    QPushButton* _export = nullptr;
    QPushButton* _delete = nullptr;
    QPushButton* _back = nullptr;
    OverlayPrimaryAction* _next = nullptr;
    OverlayPrimaryAction* _save = nullptr;
};

}  // namespace quillon
