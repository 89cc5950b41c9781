#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_apps_panel.h"

#include "app/core/api/records/personal_app_output.h"
#include "app/core/api/records/personal_app_version.h"
#include "app/core/kit/async.h"
#include "app/core/kit/operation_runner.h"
#include "app/core/kit/provider_container.h"
#include "app/core/kit/reply_messages.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/formatted_output/export_formatted_document.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_panel.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_history_dialog.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_import_dialog.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_run_screen.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_apps_list.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_wizard.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/kept_paste_field.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_definition_field.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_output_box.h"
#include "app/features/text_capture/selection_service.h"
#include "app/providers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>

namespace quillon {

namespace {

// Why pasted text would not parse. The parser's own wording ("[json.exception.parse_error.101]
// ...") means nothing to a user and reads as "not JSON"; a bound the application sets on what it
// parses says which bound in words of its own, and that is shown as it stands.
QString notJsonText(const JsonFormatError& error) {
    const std::string_view what = error.what();
    return what.empty() || what.starts_with("[json.exception.") ? QString::fromUtf8(kNotJsonMessage) : toQString(what);
}

bool isBlank(const QString& text) {
    // No trimmed copy of a pasted definition of many megabytes.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// "v<version>: <snapshot name>" per entry; "No versions." when there is none.
QString versionLines(const std::vector<PersonalAppVersion>& versions) {
    QStringList lines;
    for (const PersonalAppVersion& entry : versions) {
        lines.push_back(QStringLiteral("v") + entry.version + QStringLiteral(": ") + entry.name);
    }
    const QString text = lines.join(u'\n');
    return text.isEmpty() ? QString::fromUtf8(kNoVersionsText) : text;
}

}  // namespace

PersonalAppsPanel::PersonalAppsPanel(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : WorkspaceFrame({.header = true, .fit = BodyFit::own}, parent),
      _ref(ref),
      _api(ref),
      _arguments(std::move(arguments)),
      // A newer navigation voids the older: Back, or the reload after a change, must win over an
      // open still on its way. The presses that would start another navigation while one waits
      // are hidden or refused by their own checks.
      _operations([this] { refresh(); }, OperationRunner::Policy::newerVoidsOlder) {
    setObjectName(QStringLiteral("personal-apps-panel"));
    // The three screens and the busy panel share the height under the hint line; the frame's
    // action bar serves the runner.
    auto* screens = new QWidget(this);
    _column = new QVBoxLayout(screens);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    placeBody(screens);

    OverlayHint* hint = statusLine();
    hint->setObjectName(QStringLiteral("personal-hint"));
    hint->setContentsMargins(12, 4, 12, 0);
    _column->addWidget(hint);

    // The busy panel, with Cancel under it for the long waits, centred together.
    _busyBox = new QWidget(screens);
    auto* busyColumn = new QVBoxLayout(_busyBox);
    busyColumn->setContentsMargins(0, 0, 0, 0);
    busyColumn->setSpacing(0);
    busyColumn->addStretch(1);
    _busyPanel = new OverlayBusyPanel(_busyBox);
    busyColumn->addWidget(_busyPanel);
    _cancelButton = makeStyledButton(QStringLiteral("Cancel"), QStringLiteral("personal-cancel"), ButtonStyle::outlined, _busyBox);
    connect(_cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    busyColumn->addWidget(_cancelButton, 0, Qt::AlignHCenter);
    busyColumn->addStretch(1);
    _column->addWidget(_busyBox, 1);

    _list = new PersonalAppsList(screens);
    _column->addWidget(_list, 1);

    _wizard = new PersonalAppWizard(screens);
    _column->addWidget(_wizard, 1);

    _actions = actionBar();
    _runner = new PersonalAppRunScreen(_actions, screens);
    _text = new KeptPasteField(
        kTextMinLines, kTextMaxLines,
        {.kept = QStringLiteral("Showing the start of %1 characters. The tool is given all of them."),
         .tooLong = QStringLiteral("That text is too long: a tool's text may have at most %1 characters.")},
        _runner->textSlot());
    _runner->textSlot()->layout()->addWidget(_text);
    _text->setObjectName(QStringLiteral("personal-text"));
    _text->setAccessibleName(QStringLiteral("Text"));
    _text->setOnTap([this] {
        auto onFieldTap = _arguments.onFieldTap;
        if (onFieldTap) onFieldTap();
    });
    _column->addWidget(_runner, 1);

    // Start-up: the selection fills the box; a tool given at opening shows the runner at once.
    _adoptedSample = _arguments.selection ? _arguments.selection->text() : QString();
    for (KeptPasteField* field : {_text, _wizard->instructionField()}) {
        field->setOnNote([this, field] { showNote(field->note()); });
    }
    _text->setWholeText(_adoptedSample);
    fillWizard(PersonalAppDefinition());
    if (!_arguments.initialToolId.isEmpty()) {
        _view = View::run;
        _runToolId = _arguments.initialToolId;
    }
    refresh();
    // Never inside the build that creates the panel: the first request starts on the next turn.
    QTimer::singleShot(0, this, [this] { boot(); });
}

PersonalAppsPanel::~PersonalAppsPanel() = default;

void PersonalAppsPanel::apply(Arguments arguments) {
    const QString before = _arguments.selection ? _arguments.selection->text() : QString();
    const QString after = arguments.selection ? arguments.selection->text() : QString();
    // The tool the panel was opened on stays: another tool is another panel.
    arguments.initialToolId = _arguments.initialToolId;
    _arguments = std::move(arguments);
    if (after != before) adoptSample(after, false);
    refresh();
}

void PersonalAppsPanel::boot() {
    if (!_runToolId.isEmpty()) {
        openRun(_runToolId);
    } else {
        load();
    }
}

QString PersonalAppsPanel::title() const {
    if (_view == View::wizard) return _editingId.isEmpty() ? QStringLiteral("New tool") : QStringLiteral("Edit tool");
    if (_view == View::run) return _toolName.isEmpty() ? QStringLiteral("Run tool") : _toolName;
    return QString::fromUtf8(kPersonalAppsTitle);
}

bool PersonalAppsPanel::adoptSample(const QString& text, bool force) {
    if (text.trimmed().isEmpty()) return false;
    if (!force && _text->wholeText() != _adoptedSample) return false;
    _adoptedSample = text;
    if (_text->wholeText() != text) _text->setWholeText(text);
    return true;
}

void PersonalAppsPanel::navigate(OperationRunner::Body body, bool cancellable, bool failureShowsList) {
    _cancellable = cancellable;
    _operations.start(std::move(body), [this, failureShowsList](const OperationRunner::Failure& failure) {
        if (failureShowsList) _view = View::list;
        showFailure(failure);
    });
    // Already busy, the runner reports no change, but Cancel may have to follow.
    refresh();
}

void PersonalAppsPanel::showNote(const KeptPasteField::Note& note) {
    // A note that goes takes its line with it, but never another message written since.
    if (!note.text.isEmpty()) {
        _message = note.text;
    } else if (_message == _shownNote) {
        _message.clear();
    }
    _shownNote = note.text;
    refresh();
}

void PersonalAppsPanel::showFailure(const OperationRunner::Failure& failure) {
    _message = failure.message;
    refresh();
}

ErrorReporter PersonalAppsPanel::reportFailure(const char* fixed) {
    return [self = QPointer<PersonalAppsPanel>(this), fixed](std::exception_ptr error) {
        if (!self) return;
        self->showFailure(fixed ? OperationRunner::Failure{QString::fromUtf8(fixed), std::nullopt}
                                : OperationRunner::failureOf(std::move(error)));
    };
}

// --- The view ---

void PersonalAppsPanel::refresh() {
    const bool inList = _view == View::list;
    const bool inRun = _view == View::run;
    const bool busy = _operations.busy();
    header()->apply({.title = title(),
                     .icon = Icon::dashboardCustomizeOutlined,
                     .onBack = [this] { back(); },
                     .subtitle = QString::fromUtf8(kPersonalAppsSubtitle)});
    // The busy panel stands in the body, so the frame's banner is never placed.
    WorkspaceFrame::apply({.busy = busy, .status = _message});

    _busyPanel->apply({.label = inRun ? QStringLiteral("Running tool") : QStringLiteral("Loading")});
    _busyBox->setVisible(busy);
    _cancelButton->setVisible(busy && _cancellable);
    _list->setVisible(!busy && inList);
    _wizard->setVisible(!busy && _view == View::wizard);
    _runner->setVisible(!busy && inRun);
    _actions->setVisible(!busy && inRun);
    placeTextBox();

    applyRows();
    applyWizard();

    _runner->apply({.toolName = _toolName,
                    .output = _output,
                    .busy = busy,
                    .allowCopy = _runAllowCopy,
                    .allowInsert = _runAllowInsert,
                    .allowExport = _runAllowExport,
                    .onRun = [this] { run(); },
                    .onCapture = [this] { captureSample(); },
                    .onCopy = [this] { copyOutput(); },
                    .onInsert = [this] { insertOutput(); },
                    .onDownload = [this] { saveOutput(); }});
}

void PersonalAppsPanel::applyRows() {
    using Change = PersonalAppsApi::Change;
    PersonalAppsList::Fields fields{.onNew = [this] { startNew(); }, .onImport = [this] { importTool(); }};
    for (const PersonalAppEntry& entry : _apps) {
        const QString id = entry.id;
        QString detail = entry.description;
        if (detail.isEmpty()) detail = entry.category;
        if (detail.isEmpty()) detail = QStringLiteral("personal");
        fields.rows.push_back({.name = entry.name,
                               .detail = detail,
                               .enabled = entry.enabled,
                               .onOpen = [this, id] { openRun(id); },
                               .onSwitch = [this, id](bool on) { mutate(id, on ? Change::enable : Change::disable); },
                               .onEdit = [this, id] { startEdit(id); },
                               .onDuplicate = [this, id] { mutate(id, Change::duplicate); },
                               .onHistory = [this, id] { history(id); },
                               .onExport = [this, id] { exportTool(id); },
                               .onDelete = [this, id] { mutate(id, Change::remove); }});
    }
    _list->apply(std::move(fields));
}

void PersonalAppsPanel::placeTextBox() {
    // One box for both views: it moves to the one shown, so its text and the user's edits carry over.
    const bool inWizard = _view == View::wizard;
    QWidget* slot = inWizard ? _wizard->sampleSlot() : _runner->textSlot();
    if (_text->parentWidget() == slot) return;
    if (QLayout* previous = _text->parentWidget()->layout()) previous->removeWidget(_text);
    slot->layout()->addWidget(_text);
    _text->setAccessibleName(inWizard ? QStringLiteral("Sample text") : QStringLiteral("Text"));
    _text->show();
}

void PersonalAppsPanel::applyWizard() {
    using Kind = PersonalAppWizard::ChoiceKind;
    using Switch = PersonalAppWizard::SwitchKind;
    QStringList tokenTable;
    for (const std::int64_t tokens : PersonalAppDefinition::maxTokenChoices()) tokenTable.push_back(QString::number(tokens));
    const auto onTool = [this](void (PersonalAppsPanel::*action)(const QString&)) {
        return [this, action] { (this->*action)(_editingId); };
    };
    _wizard->apply(
        {.step = _step,
         .editing = !_editingId.isEmpty(),
         .busy = _operations.busy(),
         .category = {choicesWith(PersonalAppDefinition::categories(), _opened.category), _category},
         .icon = {choicesWith(PersonalAppDefinition::icons(), _opened.icon), _icon},
         .inputType = {choicesWith(PersonalAppDefinition::inputTypes(), _opened.inputType), _inputType},
         .outputType = {choicesWith(PersonalAppDefinition::outputTypes(), _opened.outputType), _outputType},
         .length = {choicesWith(PersonalAppDefinition::lengths(), _opened.length), _length},
         .maxTokens = {choicesWith(tokenTable, QString::number(_opened.maxTokens)), QString::number(_maxTokens)},
         .allowCopy = _allowCopy,
         .allowInsert = _allowInsert,
         .allowExport = _allowExport,
         .testResult = _testResult,
         .onStep = [this](int step) { setStep(step); },
         .onChoice =
             [this](Kind kind, const QString& value) {
                 const PersonalAppDefinition fresh;
                 // Only the length has an empty choice; any other empty value is its default.
                 const auto orDefault = [&value](const QString& fallback) { return value.isEmpty() ? fallback : value; };
                 switch (kind) {
                     case Kind::category: _category = orDefault(fresh.category); break;
                     case Kind::icon: _icon = orDefault(fresh.icon); break;
                     case Kind::inputType: _inputType = orDefault(fresh.inputType); break;
                     case Kind::outputType: _outputType = orDefault(fresh.outputType); break;
                     case Kind::length: _length = value; break;
                     case Kind::maxTokens: {
                         bool ok = false;
                         const std::int64_t tokens = value.toLongLong(&ok);
                         _maxTokens = ok ? tokens : fresh.maxTokens;
                         break;
                     }
                 }
                 refresh();
             },
         .onSwitch =
             [this](Switch kind, bool on) {
                 switch (kind) {
                     case Switch::copy: _allowCopy = on; break;
                     case Switch::insert: _allowInsert = on; break;
                     case Switch::exportResult: _allowExport = on; break;
                 }
                 refresh();
             },
         .onFieldTap =
             [this] {
                 auto onFieldTap = _arguments.onFieldTap;
                 if (onFieldTap) onFieldTap();
             },
         .onCapture = [this] { captureSample(); },
         .onTest = [this] { test(); },
         .onSave = [this] { save(); },
         .onDuplicate = [this] { mutate(_editingId, PersonalAppsApi::Change::duplicate); },
         .onHistory = onTool(&PersonalAppsPanel::history),
         .onExport = onTool(&PersonalAppsPanel::exportTool),
         .onDelete = [this] { mutate(_editingId, PersonalAppsApi::Change::remove); }});
}

// --- Navigation: list, open, run, change ---

void PersonalAppsPanel::back() {
    if (_view == View::list) {
        // Leaving while a tool loads for editing or running: its late reply must open nothing.
        _operations.cancel();
        refresh();
        auto onBack = _arguments.onBack;
        if (onBack) onBack();
        return;
    }
    load();
}

void PersonalAppsPanel::load() {
    navigate([this](Operation op) { return loadTask(op); });
}

QCoro::Task<> PersonalAppsPanel::loadTask(Operation op) {
    const QPointer<PersonalAppsPanel> self(this);
    const std::uint64_t load = ++_loads;
    std::vector<PersonalAppEntry> apps = co_await _api.list();
    if (!self) co_return;
    // The list follows the newest reply even when a newer navigation owns the view.
    if (load >= _appsLoad) {
        _apps = std::move(apps);
        _appsLoad = load;
    }
    if (op.live()) _view = View::list;
    refresh();
}

void PersonalAppsPanel::openRun(const QString& id) {
    if (id.isEmpty()) return;
    navigate([this, id](Operation op) { return openRunTask(op, id); }, false, true);
}

QCoro::Task<> PersonalAppsPanel::openRunTask(Operation op, QString id) {
    const PersonalAppEntry tool = co_await _api.entry(id);
    if (!op.live()) co_return;
    _runToolId = id;
    _toolName = tool.name;
    _runAllowCopy = tool.allowCopy;
    _runAllowInsert = tool.allowInsert;
    _runAllowExport = tool.allowExport;
    _view = View::run;
    _output.clear();
    refresh();
}

void PersonalAppsPanel::run() {
    if (busy() || _runToolId.isEmpty()) return;
    navigate([this, id = _runToolId, text = _text->wholeText()](Operation op) { return runTask(op, id, text); }, true);
}

QCoro::Task<> PersonalAppsPanel::runTask(Operation op, QString id, QString text) {
    // A failure keeps the last result on screen under the message.
    const PersonalAppOutput result = co_await _api.run(id, text);
    if (!op.live()) co_return;
    _output = result.outputText.isEmpty() ? result.message : result.outputText;
    _runAllowCopy = result.allowCopy.value_or(_runAllowCopy);
    _runAllowInsert = result.allowInsert.value_or(_runAllowInsert);
    _runAllowExport = result.allowExport.value_or(_runAllowExport);
    refresh();
}

void PersonalAppsPanel::mutate(const QString& id, PersonalAppsApi::Change change) {
    if (id.isEmpty() || busy()) return;
    navigate([this, id, change](Operation op) {
        std::function<QCoro::Task<>()> request = [this, id, change] { return _api.change(id, change); };
        return changeTask(op, std::move(request), QString());
    });
}

QCoro::Task<> PersonalAppsPanel::changeTask(Operation op, std::function<QCoro::Task<>()> change, QString done) {
    const QPointer<PersonalAppsPanel> self(this);
    std::exception_ptr error;
    // Caught here rather than by the runner: a change that failed is told even when a newer
    // navigation voided it, and one that happened is followed by the lists all the same.
    try {
        co_await change();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return;
    if (error) {
        showFailure(OperationRunner::failureOf(error));
        co_return;
    }
    co_await appsChanged();
    if (!self) co_return;
    if (!done.isEmpty()) _message = done;
    co_await loadTask(op);
}

QCoro::Task<> PersonalAppsPanel::appsChanged() {
    auto onAppsChanged = _arguments.onAppsChanged;
    if (!onAppsChanged) co_return;
    try {
        co_await onAppsChanged();
    } catch (...) {
        // The shell keeps its previous list; this panel reloads its own all the same.
    }
}

void PersonalAppsPanel::cancel() {
    if (!busy() || !_cancellable) return;
    // The reply still on its way finds its operation voided and changes nothing.
    _operations.cancel();
    _message = QString::fromUtf8(kPersonalCancelledMessage);
    refresh();
}

// --- The wizard ---

void PersonalAppsPanel::fillWizard(const PersonalAppDefinition& tool) {
    _opened = tool;
    const auto fill = [](QLineEdit* field, const QString& text) {
        field->setText(text);
        // A long value reads from its start, not scrolled to its end.
        field->setCursorPosition(0);
    };
    fill(_wizard->nameField(), tool.name);
    fill(_wizard->descriptionField(), tool.description);
    _wizard->instructionField()->setWholeText(tool.systemInstruction);
    fill(_wizard->toneField(), tool.tone);
    fill(_wizard->modelField(), tool.model);
    _category = tool.category;
    _icon = tool.icon;
    _inputType = tool.inputType;
    _outputType = tool.outputType;
    _length = tool.length;
    _maxTokens = tool.maxTokens;
    _allowCopy = tool.allowCopy;
    _allowInsert = tool.allowInsert;
    _allowExport = tool.allowExport;
    _temperature = tool.temperature;
}

PersonalAppDefinition PersonalAppsPanel::wizardTool() const {
    PersonalAppDefinition tool;
    tool.name = _wizard->nameField()->text();
    tool.description = _wizard->descriptionField()->text();
    tool.category = _category;
    tool.icon = _icon;
    tool.systemInstruction = _wizard->instructionField()->wholeText();
    tool.inputType = _inputType;
    tool.outputType = _outputType;
    tool.tone = _wizard->toneField()->text();
    tool.length = _length;
    tool.model = _wizard->modelField()->text();
    tool.temperature = _temperature;
    tool.maxTokens = _maxTokens;
    tool.allowCopy = _allowCopy;
    tool.allowInsert = _allowInsert;
    tool.allowExport = _allowExport;
    return tool;
}

Json PersonalAppsPanel::definition() const { return wizardTool().toJson(); }

void PersonalAppsPanel::startNew() {
    // A running request owns the busy state; the button is hidden meanwhile.
    if (busy()) return;
    _editingId.clear();
    fillWizard(PersonalAppDefinition());
    _step = 0;
    _testResult.clear();
    _view = View::wizard;
    refresh();
}

void PersonalAppsPanel::startEdit(const QString& id) {
    if (id.isEmpty() || busy()) return;
    navigate([this, id](Operation op) { return startEditTask(op, id); });
}

QCoro::Task<> PersonalAppsPanel::startEditTask(Operation op, QString id) {
    const PersonalAppDefinition tool = co_await _api.definition(id);
    // Back while the tool loads returned to the list: the late reply opens nothing.
    if (!op.live()) co_return;
    _editingId = id;
    fillWizard(tool);
    _step = 0;
    // The last test was of another definition; its line would pass for this tool's.
    _testResult.clear();
    _view = View::wizard;
    refresh();
}

void PersonalAppsPanel::setStep(int step) {
    _step = std::clamp(step, 0, PersonalAppWizard::kStepCount - 1);
    refresh();
}

void PersonalAppsPanel::test() {
    if (busy() || _view != View::wizard) return;
    navigate([this, tool = wizardTool(), text = _text->wholeText()](Operation op) { return testTask(op, tool, text); },
             true);
}

QCoro::Task<> PersonalAppsPanel::testTask(Operation op, PersonalAppDefinition tool, QString text) {
    // A failure keeps the earlier test line under the message.
    const PersonalAppOutput result = co_await _api.preview(std::move(tool), std::move(text));
    if (!op.live()) co_return;
    _testResult = !result.outputText.isEmpty() ? result.outputText
                  : !result.message.isEmpty()  ? result.message
                                               : QString::fromUtf8(kPreviewReadyMessage);
    refresh();
}

void PersonalAppsPanel::save() {
    if (busy() || _view != View::wizard) return;
    navigate([this, id = _editingId, tool = wizardTool()](Operation op) {
        std::function<QCoro::Task<>()> request = [this, id, tool] { return _api.save(id, tool); };
        // A refusal leaves the wizard as it was, on its step with every value, under the backend's answer.
        return changeTask(op, std::move(request), QString::fromUtf8(kSavedMessage));
    });
}

// --- Output actions ---

void PersonalAppsPanel::copyOutput() {
    if (_output.trimmed().isEmpty()) {
        _message = QString::fromUtf8(kRunFirstMessage);
    } else {
        QGuiApplication::clipboard()->setText(_output);
        _message = QString::fromUtf8(kPersonalCopiedMessage);
    }
    refresh();
}

void PersonalAppsPanel::insertOutput() {
    if (!_arguments.selection) {
        _message = QString::fromUtf8(kCaptureBeforeInsertMessage);
        refresh();
        return;
    }
    if (_output.trimmed().isEmpty()) {
        // Writing nothing would wipe the user's selection in the other application.
        _message = QString::fromUtf8(kRunFirstMessage);
        refresh();
        return;
    }
    runDetached(insertTask(*_arguments.selection, _output), reportFailure(kInsertFailedMessage));
}

QCoro::Task<> PersonalAppsPanel::insertTask(SelectionContext selection, QString output) {
    const QPointer<PersonalAppsPanel> self(this);
    const std::shared_ptr<SelectionService> service = _ref.get(selectionServiceProvider);
    // No clipboard paste without the user's say: a target that needs one answers
    // "paste_required" and its message is shown as it is.
    const SelectionOutcome outcome = co_await service->replace(std::move(selection), std::move(output), false);
    if (!self) co_return;
    _message = outcome.message();
    refresh();
}

void PersonalAppsPanel::saveOutput() {
    if (_output.trimmed().isEmpty()) return;
    const QString name = _toolName.trimmed();
    runDetached(saveTask(_output, name.isEmpty() ? QString::fromUtf8(kExportTitle) : name),
                reportFailure(kExportFailedMessage));
}

QCoro::Task<> PersonalAppsPanel::saveTask(QString text, QString title) {
    const QPointer<PersonalAppsPanel> self(this);
    const std::optional<FormattedExportOutcome> outcome =
        co_await exportFormattedDocument(this, _ref, QString::fromUtf8(kFileStem), std::move(text), std::move(title));
    if (!self || !outcome) co_return;
    _message = outcome->message;
    refresh();
}

// --- History, export, import, capture ---

void PersonalAppsPanel::history(const QString& id) {
    if (id.isEmpty()) return;
    runDetached(historyTask(id), reportFailure());
}

QCoro::Task<> PersonalAppsPanel::historyTask(QString id) {
    const QPointer<PersonalAppsPanel> self(this);
    const std::vector<PersonalAppVersion> versions = co_await _api.versions(id);
    if (!self) co_return;
    PanelDialogHost* host = dialogHost();
    if (!host) co_return;
    auto* dialog = new PersonalAppHistoryDialog(versionLines(versions));
    const PanelDialogOptions options{.maxWidth = PersonalAppHistoryDialog::kMaxWidth};
    // The host ends the wait when it goes with the panel; nothing follows the dialog.
    co_await host->exec(dialog, options);
}

void PersonalAppsPanel::exportTool(const QString& id) {
    if (id.isEmpty()) return;
    runDetached(exportTask(id), reportFailure());
}

QCoro::Task<> PersonalAppsPanel::exportTask(QString id) {
    const QPointer<PersonalAppsPanel> self(this);
    const std::optional<Json> reply = co_await _api.exportDefinition(id);
    if (!self) co_return;
    if (!reply) {
        _message = QString::fromUtf8(kNoDefinitionMessage);
    } else {
        // Ordered JSON: the members keep the backend's order and integers stay integers.
        QGuiApplication::clipboard()->setText(toQString(toJsonText(*reply)));
        _message = QString::fromUtf8(kDefinitionCopiedMessage);
    }
    refresh();
}

void PersonalAppsPanel::importTool() { runDetached(importTask(), reportFailure()); }

QCoro::Task<> PersonalAppsPanel::importTask() {
    const QPointer<PersonalAppsPanel> self(this);
    PanelDialogHost* host = dialogHost();
    if (!host) co_return;
    auto* dialog = new PersonalAppImportDialog([self] {
        if (!self) return;
        auto onFieldTap = self->_arguments.onFieldTap;
        if (onFieldTap) onFieldTap();
    });
    dialog->field()->setDefinition(_importDraft);
    const QVariant answer = co_await host->exec(dialog, {.maxWidth = PersonalAppImportDialog::kMaxWidth});
    if (!self) co_return;
    const QString text = answer.toString();
    if (isBlank(text)) co_return;
    // Until an import goes through, its definition waits for the next dialog.
    _importDraft = text;
    Json definition;
    try {
        definition = parseJson(toUtf8(text));
    } catch (const JsonFormatError& e) {
        _message = notJsonText(e);
        refresh();
        co_return;
    } catch (...) {
        _message = QString::fromUtf8(kNotJsonMessage);
        refresh();
        co_return;
    }
    if (!definition.is_object()) {
        _message = QString::fromUtf8(kNotObjectMessage);
        refresh();
        co_return;
    }
    // A reply the client cannot read is the backend's fault, never "not JSON" of the user's text.
    co_await _api.importDefinition(std::move(definition));
    if (!self) co_return;
    _importDraft.clear();
    co_await appsChanged();
    if (!self) co_return;
    _message = QString::fromUtf8(kImportedMessage);
    load();
}

void PersonalAppsPanel::captureSample() {
    // A capture that fails is one that found nothing: the line must not stay on "Reading".
    runDetached(captureTask(), reportFailure(kNothingSelectedMessage));
}

QCoro::Task<> PersonalAppsPanel::captureTask() {
    const QPointer<PersonalAppsPanel> self(this);
    _message = QString::fromUtf8(kReadingSelectionMessage);
    refresh();
    const std::shared_ptr<FloatingShellController> shell = _ref.get(floatingShellProvider);
    co_await shell->captureFromForeground();
    if (!self) co_return;
    const std::optional<SelectionContext>& context = shell->state().session().context();
    const QString text = context ? context->text() : QString();
    if (!text.trimmed().isEmpty()) {
        adoptSample(text, true);
        _message = QString::fromUtf8(kSelectionInBoxMessage);
    } else {
        _message = QString::fromUtf8(kNothingSelectedMessage);
    }
    refresh();
}

}  // namespace quillon
