/*
 * Builds the widgets of all four steps once, in the constructor, and from then on only changes
 * what they show. apply stores the fields it is given and pushes them into the widgets: it picks
 * the visible step, fills the choices and switches, and shows or hides the buttons. A press
 * changes nothing in the stored fields; it calls one of their callbacks, and the view follows when
 * the owner applies again. The text fields stand apart from this: apply leaves their text alone,
 * so it survives moving between steps.
 */
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_wizard.h"

#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/kept_paste_field.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/base/toggle_switch.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/linear_progress_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quillon {

namespace {

// Indexed by step, in the same order as the child lists that the constructor gathers; a step that
// moves has to move in both.
const std::array<QString, PersonalAppWizard::kStepCount> kStepTitles = {
    QStringLiteral("Name"), QStringLiteral("Instruction"), QStringLiteral("Settings"), QStringLiteral("Test")};

}  // namespace

// Builds everything in visual order, since layouts place widgets in the order they are added. Each
// step's widgets are first collected in a list and turned into a form group further down.
PersonalAppWizard::PersonalAppWizard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("personal-wizard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QWidget(this);
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(12, 8, 12, 4);
    topColumn->setSpacing(6);
    _stepLabel = new OverlaySectionLabel(top);
    _stepLabel->setObjectName(QStringLiteral("personal-step"));
    _progress = new LinearProgressBar(top);
    _progress->setObjectName(QStringLiteral("personal-progress"));
    topColumn->addWidget(_stepLabel);
    topColumn->addWidget(_progress);
    column->addWidget(top);

    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The panel's surface shows through; a filled viewport paints the platform's grey.
    _scroll->viewport()->setAutoFillBackground(false);
    // Has no parent yet; setWidget below hands it to the scroll area, which then owns it and
    // everything built inside it.
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(12, 6, 12, 8);
    bodyColumn->setSpacing(kGap);

    // Name.
    std::vector<QWidget*> nameChildren;
    // The helpers append a caption and its field to the list, so the order of these calls is the
    // order on screen.
    _name = lineField(QStringLiteral("Name"), QStringLiteral("personal-name"), body, nameChildren);
    _description = lineField(QStringLiteral("Description"), QStringLiteral("personal-description"), body, nameChildren);
    choice(ChoiceKind::category, QStringLiteral("Category"), body, nameChildren);
    choice(ChoiceKind::icon, QStringLiteral("Icon"), body, nameChildren);

    // Instruction.
    std::vector<QWidget*> instructionChildren;
    instructionChildren.push_back(new OverlaySectionLabel({.text = QStringLiteral("System instruction")}, body));
    _instruction = new KeptPasteField(
        kInstructionMinLines, kInstructionMaxLines,
        {.kept = QStringLiteral("Showing the start of %1 characters. The tool keeps all of them."),
         .tooLong = QStringLiteral("That text is too long: an instruction may have at most %1 characters.")},
        body);
    _instruction->setObjectName(QStringLiteral("personal-instruction"));
    _instruction->setAccessibleName(QStringLiteral("System instruction"));
    // The event filter reports presses only for QLineEdit fields, so this box has to report its
    // own through the same function.
    _instruction->setOnTap([this] { fieldTapped(); });
    instructionChildren.push_back(_instruction);
    choice(ChoiceKind::inputType, QStringLiteral("Input"), body, instructionChildren);
    choice(ChoiceKind::outputType, QStringLiteral("Output"), body, instructionChildren);

    // Settings.
    std::vector<QWidget*> settingsChildren;
    _tone = lineField(QStringLiteral("Tone (optional)"), QStringLiteral("personal-tone"), body, settingsChildren);
    choice(ChoiceKind::length, QStringLiteral("Length"), body, settingsChildren);
    _model = lineField(QStringLiteral("Model (optional)"), QStringLiteral("personal-model"), body, settingsChildren);
    choice(ChoiceKind::maxTokens, QStringLiteral("Max tokens"), body, settingsChildren);
    settingsChildren.push_back(switchRow(SwitchKind::copy, QStringLiteral("Copy"), body));
    settingsChildren.push_back(switchRow(SwitchKind::insert, QStringLiteral("Insert"), body));
    settingsChildren.push_back(switchRow(SwitchKind::exportResult, QStringLiteral("Export"), body));

    // Test.
    std::vector<QWidget*> testChildren;
    testChildren.push_back(new OverlaySectionLabel({.text = QStringLiteral("Sample text")}, body));
    // Left empty here. Its layout has no margins, so a box added to it lines up with the other
    // fields.
    _sampleSlot = new QWidget(body);
    _sampleSlot->setObjectName(QStringLiteral("personal-sample-slot"));
    auto* slotLayout = new QVBoxLayout(_sampleSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    testChildren.push_back(_sampleSlot);
    auto* testRow = new QWidget(body);
    auto* testRowLayout = new FlowLayout(testRow, kGap, 6);
    testRowLayout->setContentsMargins(0, 0, 0, 0);
    _capture = new CaptureSelectionButton(testRow);
    _test = makeStyledButton(QStringLiteral("Test prompt"), QStringLiteral("personal-test"), ButtonStyle::outlined,
                             testRow);
    connect(_test, &QPushButton::clicked, this, [this] {
        // The callback is copied before the call because it may lead to apply, which replaces the
        // stored fields and would destroy the function while it is still running. The other
        // handlers here copy theirs for the same reason.
        auto onTest = _fields.onTest;
        if (onTest) onTest();
    });
    testRowLayout->addWidget(_capture);
    testRowLayout->addWidget(_test);
    testChildren.push_back(testRow);
    _testResult = new OverlayHint(body);
    _testResult->setObjectName(QStringLiteral("personal-test-result"));
    // The result may be text of any length, so it wraps over as many lines as it needs; the body
    // scrolls.
    _testResult->setMaxLines(ElidedLabel::kUnlimitedLines);
    testChildren.push_back(_testResult);

    // Pointers, so that the loop can move each list into its group without copying it. The order
    // must match the step titles, because one index picks both.
    const std::array<std::vector<QWidget*>*, kStepCount> children = {&nameChildren, &instructionChildren,
                                                                     &settingsChildren, &testChildren};
    for (std::size_t i = 0; i < _groups.size(); ++i) {
        // Every group goes into the same column. Hidden widgets take no room in a layout, so the
        // one that apply leaves visible sits at the top.
        _groups[i] = new OverlayFormGroup({.title = kStepTitles[i], .children = std::move(*children[i])}, body);
        bodyColumn->addWidget(_groups[i]);
    }

    _toolButtons = new QWidget(body);
    _toolButtons->setObjectName(QStringLiteral("personal-tool-buttons"));
    auto* flow = new FlowLayout(_toolButtons, 4, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    // Each button gets a pointer to the member of Fields that holds its action, not the action
    // itself, because no actions have been applied at this point.
    _duplicate = textButton(QStringLiteral("Duplicate"), QStringLiteral("personal-wizard-duplicate"),
                            &Fields::onDuplicate, _toolButtons);
    _history = textButton(QStringLiteral("History"), QStringLiteral("personal-wizard-history"), &Fields::onHistory,
                          _toolButtons);
    _export = textButton(QStringLiteral("Export"), QStringLiteral("personal-wizard-export"), &Fields::onExport,
                         _toolButtons);
    _delete = textButton(QStringLiteral("Delete"), QStringLiteral("personal-wizard-delete"), &Fields::onDelete,
                         _toolButtons);
    for (QPushButton* button : {_duplicate, _history, _export, _delete}) flow->addWidget(button);
    bodyColumn->addWidget(_toolButtons);
    // Takes up the spare height when a step is shorter than the viewport, so the form stays at the
    // top instead of spreading out.
    bodyColumn->addStretch(1);
    _scroll->setWidget(body);
    // setWidget turns the fill on again.
    body->setAutoFillBackground(false);
    // The stretch factor gives the scroll area all the height left over by the step header and the
    // action bar.
    column->addWidget(_scroll, 1);

    // Back sits left of Next or Save, both at the bar's right edge.
    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(kGap);
    _back = makeStyledButton(QStringLiteral("Back"), QStringLiteral("personal-back"), ButtonStyle::text, bar);
    connect(_back, &QPushButton::clicked, this, [this] {
        auto onStep = _fields.onStep;
        // The stored step is read at press time, so the handler connected once here follows later
        // applies. On step 0 a press reports nothing, so the owner is not asked for step -1.
        if (onStep && _fields.step > 0) onStep(_fields.step - 1);
    });
    _next = new OverlayPrimaryAction(bar);
    _save = new OverlayPrimaryAction(bar);
    barRow->addWidget(_back);
    barRow->addWidget(_next);
    barRow->addWidget(_save);
    column->addWidget(new OverlayActions({.primary = bar}, this));

    // Must stay last, since apply uses the widgets created above. The default fields show step 0
    // with no callbacks, so the view is consistent before the owner applies anything.
    apply({});
}

// Creates a caption and a one-line field, appends both to the list in that order, and returns the
// field for the panel to read and fill. The label also serves as the accessible name, because the
// caption is a separate widget.
QLineEdit* PersonalAppWizard::lineField(const QString& label, const QString& key, QWidget* parent,
                                        std::vector<QWidget*>& children) {
    children.push_back(new OverlaySectionLabel({.text = label}, parent));
    auto* field = new QLineEdit(parent);
    field->setObjectName(key);
    field->setAccessibleName(label);
    // No field of a definition has a bound of its own, so a stored tool's text is never cut: the
    // box takes as much as a whole definition may hold.
    field->setMaxLength(static_cast<int>(KeptPasteField::kMaxLength));
    // Sends the field's events through eventFilter first, which is how a press in it gets
    // reported.
    field->installEventFilter(this);
    children.push_back(field);
    return field;
}

// Creates a caption and a drop-down for one kind and files the drop-down under that kind. The
// options stay unset until apply fills them.
PanelDropDownField* PersonalAppWizard::choice(ChoiceKind kind, const QString& label, QWidget* parent,
                                              std::vector<QWidget*>& children) {
    children.push_back(new OverlaySectionLabel({.text = label}, parent));
    auto* field = new PanelDropDownField(parent);
    field->setAccessibleName(label);
    connect(field, &PanelDropDownField::currentIndexChanged, this, [this, kind](int index) {
        // The drop-down knows only labels and positions, so the index is turned back into the
        // value as sent: picking "default" reports the empty value. The range check drops -1,
        // which means no selection, and any index beyond the stored values.
        const QStringList& values = choiceOf(kind).values;
        auto onChoice = _fields.onChoice;
        if (onChoice && index >= 0 && index < values.size()) onChoice(kind, values[index]);
    });
    // The enum's value is the array index. A new kind needs a larger array, a case in choiceOf and
    // a place in the loop in apply.
    _choices[static_cast<std::size_t>(kind)] = field;
    children.push_back(field);
    return field;
}

// Builds a caption with a switch at its right and files the switch under its kind. No handler is
// set here; apply installs it together with the value.
QWidget* PersonalAppWizard::switchRow(SwitchKind kind, const QString& label, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new ElidedLabel(label, 1, row);
    caption->setTextRole(&TextStyles::bodyMedium);
    auto* toggle = new ToggleSwitch(row);
    toggle->setAccessibleName(label);
    layout->addWidget(caption, 1, Qt::AlignVCenter);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    _switches[static_cast<std::size_t>(kind)] = toggle;
    return row;
}

// Connects once and looks the action up in the stored fields at each press, so a later apply
// changes what the button does without reconnecting. With no action set, a press does nothing.
QPushButton* PersonalAppWizard::textButton(const QString& label, const QString& key,
                                           std::function<void()> Fields::*action, QWidget* parent) {
    QPushButton* button = makeStyledButton(label, key, ButtonStyle::text, parent);
    connect(button, &QPushButton::clicked, this, [this, action] {
        // The action may leave the wizard and so apply new fields to this view.
        auto run = _fields.*action;
        if (run) run();
    });
    return button;
}

// The last kind leaves the switch and shares the final return, so every path returns a value. The
// reference points into the stored fields and holds only until the next apply.
const PersonalAppWizard::Choice& PersonalAppWizard::choiceOf(ChoiceKind kind) const {
    switch (kind) {
        case ChoiceKind::category: return _fields.category;
        case ChoiceKind::icon: return _fields.icon;
        case ChoiceKind::inputType: return _fields.inputType;
        case ChoiceKind::outputType: return _fields.outputType;
        case ChoiceKind::length: return _fields.length;
        case ChoiceKind::maxTokens: break;
    }
    return _fields.maxTokens;
}

QString PersonalAppWizard::choiceLabel(const QString& value) {
    return value.isEmpty() ? QStringLiteral("default") : value;
}

// Stores the fields first, because choiceOf and the handlers read them from there. Safe to call
// repeatedly: it creates no widgets and makes no connections of its own.
void PersonalAppWizard::apply(Fields fields) {
    _fields = std::move(fields);
    // A step out of range shows the nearest one: 7 becomes 3, the last step. The groups are
    // indexed from 0 and the label counts from 1, so step 1 reads "Step 2 of 4".
    const int step = std::clamp(_fields.step, 0, kStepCount - 1);
    _stepLabel->apply({.text = QStringLiteral("Step %1 of %2").arg(step + 1).arg(kStepCount)});
    // The cast comes before the division, which would otherwise be done in integers: step 1 gives
    // 2 / 4 = 0.5, not 0.
    _progress->apply({.value = static_cast<double>(step + 1) / kStepCount});
    for (int i = 0; i < kStepCount; ++i) _groups[static_cast<std::size_t>(i)]->setVisible(i == step);

    for (const ChoiceKind kind : {ChoiceKind::category, ChoiceKind::icon, ChoiceKind::inputType,
                                  ChoiceKind::outputType, ChoiceKind::length, ChoiceKind::maxTokens}) {
        const Choice& value = choiceOf(kind);
        QStringList labels;
        for (const QString& entry : value.values) labels.push_back(choiceLabel(entry));
        PanelDropDownField* field = choiceField(kind);
        // Options are replaced only when the labels differ, and before the index is set, because
        // the index counts within the new list. With the values "" and "short" and "short"
        // current, the labels are "default" and "short" and the index is 1. A current value that
        // is not in the list gives -1.
        if (field->options() != labels) field->setOptions(labels);
        field->setCurrentIndex(static_cast<int>(value.values.indexOf(value.value)));
    }
    // Sets a switch's value and its handler together. The handler keeps only the kind and finds
    // the callback in the stored fields when the switch changes.
    const auto switchTo = [this](SwitchKind kind, bool value) {
        switchField(kind)->apply({.value = value, .onChanged = [this, kind](bool on) {
                                      auto onSwitch = _fields.onSwitch;
                                      if (onSwitch) onSwitch(kind, on);
                                  }});
    };
    switchTo(SwitchKind::copy, _fields.allowCopy);
    switchTo(SwitchKind::insert, _fields.allowInsert);
    switchTo(SwitchKind::exportResult, _fields.allowExport);

    // While busy the button is given an empty function, so a capture press has nothing to call.
    _capture->apply({.onPressed = _fields.busy ? std::function<void()>() : _fields.onCapture});
    _testResult->apply({.text = _fields.testResult});
    _testResult->setVisible(!_fields.testResult.isEmpty());
    _toolButtons->setVisible(_fields.editing);

    _back->setVisible(step > 0);
    const bool last = step == kStepCount - 1;
    // Uses the clamped step. Next shows on steps 0 to 2 only, so it asks for 1 to 3 and never for
    // a step past the last.
    _next->apply({.label = QStringLiteral("Next"),
                  .busyLabel = QString(),
                  .onPressed = [this, step] {
                      auto onStep = _fields.onStep;
                      if (onStep) onStep(step + 1);
                  },
                  .busy = false,
                  .tonal = false,
                  .icon = std::nullopt,
                  .key = QStringLiteral("personal-next")});
    _save->apply({.label = QStringLiteral("Save"),
                  .busyLabel = QStringLiteral("Saving"),
                  .onPressed = _fields.onSave,
                  .busy = _fields.busy,
                  .tonal = false,
                  .icon = std::nullopt,
                  .key = QStringLiteral("personal-save")});
    // Exactly one of the two shows, so they take turns in the same place in the bar.
    _next->setVisible(!last);
    _save->setVisible(last);
}

// Only reports the press and passes the event on, so the field still places its cursor and takes
// focus as usual.
bool PersonalAppWizard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QLineEdit*>(watched)) fieldTapped();
    return QWidget::eventFilter(watched, event);
}

void PersonalAppWizard::fieldTapped() const {
    auto onFieldTap = _fields.onFieldTap;
    if (onFieldTap) onFieldTap();
}

}  // namespace quillon
