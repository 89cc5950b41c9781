#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_apps_panel.h"

#include "app/core/api/api_exception.h"
#include "app/core/kit/async.h"
#include "app/core/kit/operation_runner.h"
#include "app/core/kit/provider_container.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/formatted_output/export_formatted_document.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/action_labels.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_panel.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/shell/workspace_dialog_host.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_history_dialog.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_import_dialog.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_row.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_text_field.h"
#include "app/features/text_capture/selection_service.h"
#include "app/providers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace quillon {

namespace {

constexpr int kButtonIconSize = 16;

// Readers that never throw: a member of another type than expected reads as its default, so a
// wrongly typed list entry still shows a usable row.
QString textOr(const Json& object, const char* key, const QString& fallback) {
    if (!object.is_object()) return fallback;
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? toQString(it->get<std::string>()) : fallback;
}

std::optional<bool> flagOf(const Json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

QString failureText(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const ApiException& e) {
        return toQString(e.message());
    } catch (...) {
        return QString::fromUtf8(kUnreadableReplyMessage);
    }
}

// "v<version>: <snapshot name>" per object entry; "No versions." when nothing is left.
QString versionLines(const std::optional<Json>& reply) {
    const Json* versions = reply && reply->is_object() && reply->contains("versions") ? &(*reply)["versions"] : nullptr;
    QStringList lines;
    if (versions && versions->is_array()) {
        for (const Json& entry : *versions) {
            if (!entry.is_object()) continue;
            const auto version = entry.find("version");
            const QString number =
                version == entry.end() || version->is_null() ? QString() : toQString(jsonTextForm(*version));
            const auto snapshot = entry.find("snapshot");
            const QString name = snapshot == entry.end() ? QString() : textOr(*snapshot, "name", QString());
            lines.push_back(QStringLiteral("v") + number + QStringLiteral(": ") + name);
        }
    }
    const QString text = lines.join(u'\n');
    return text.isEmpty() ? QString::fromUtf8(kNoVersionsText) : text;
}

QPushButton* outlinedButton(const QString& label, const QString& key, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(key);
    button->setCursor(Qt::PointingHandCursor);
    Theme::setButtonStyle(button, ButtonStyle::outlined);
    return button;
}

}  // namespace

PersonalAppsPanel::PersonalAppsPanel(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : QWidget(parent), _ref(ref), _api(ref), _arguments(std::move(arguments)) {
    setObjectName(QStringLiteral("personal-apps-panel"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    _header = new OverlayHeader(this);
    _column->addWidget(_header);
    _hint = new OverlayHint(this);
    _hint->setObjectName(QStringLiteral("personal-hint"));
    _hint->setContentsMargins(12, 4, 12, 0);
    _column->addWidget(_hint);

    _busyPanel = new OverlayBusyPanel(this);
    _column->addWidget(_busyPanel, 1);

    // The list.
    _list = new QScrollArea(this);
    _list->setObjectName(QStringLiteral("personal-list"));
    _list->setWidgetResizable(true);
    _list->setFrameShape(QFrame::NoFrame);
    // The panel's surface shows through; a filled viewport paints the platform's grey.
    _list->viewport()->setAutoFillBackground(false);
    auto* listBody = new QWidget;
    _listColumn = new QVBoxLayout(listBody);
    _listColumn->setContentsMargins(12, 8, 12, 12);
    _listColumn->setSpacing(kGap);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    // "New tool" comes with the wizard; until then only Import creates a tool.
    _importButton = outlinedButton(QStringLiteral("Import"), QStringLiteral("personal-import"), listBody);
    _importButton->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    connect(_importButton, &QPushButton::clicked, this, [this] { importTool(); });
    buttons->addWidget(_importButton);
    buttons->addStretch(1);
    _listColumn->addLayout(buttons);
    _emptyHint = new OverlayHint({.text = QString::fromUtf8(kNoPersonalAppsHint)}, listBody);
    _emptyHint->setObjectName(QStringLiteral("personal-empty"));
    _listColumn->addWidget(_emptyHint);
    _listColumn->addStretch(1);
    _list->setWidget(listBody);
    // setWidget turns the fill on again.
    listBody->setAutoFillBackground(false);
    _column->addWidget(_list, 1);

    // The runner.
    _runner = new QWidget(this);
    _runner->setObjectName(QStringLiteral("personal-runner"));
    auto* runnerColumn = new QVBoxLayout(_runner);
    runnerColumn->setContentsMargins(0, 0, 0, 0);
    runnerColumn->setSpacing(0);
    auto* scroll = new QScrollArea(_runner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto* runnerBody = new QWidget;
    auto* bodyColumn = new QVBoxLayout(runnerBody);
    bodyColumn->setContentsMargins(12, 6, 12, 8);
    bodyColumn->setSpacing(kGap);
    auto* textLabel = new OverlaySectionLabel({.text = QStringLiteral("Text")}, runnerBody);
    _text = new PersonalTextField(kTextMinLines, kTextMaxLines, runnerBody);
    _text->setObjectName(QStringLiteral("personal-text"));
    _text->setAccessibleName(QStringLiteral("Text"));
    _text->setOnTap([this] {
        auto onFieldTap = _arguments.onFieldTap;
        if (onFieldTap) onFieldTap();
    });
    _capture = new CaptureSelectionButton(runnerBody);
    auto* inputGroup = new OverlayFormGroup({.title = QStringLiteral("Input"), .children = {textLabel, _text, _capture}},
                                            runnerBody);
    bodyColumn->addWidget(inputGroup);
    _result = new FormattedOutputView({.maxHeight = kResultMaxHeight, .framed = true}, nullptr);
    _result->setObjectName(QStringLiteral("personal-result"));
    _resultGroup = new OverlayFormGroup({.title = QStringLiteral("Result"), .children = {_result}}, runnerBody);
    bodyColumn->addWidget(_resultGroup);
    bodyColumn->addStretch(1);
    scroll->setWidget(runnerBody);
    runnerBody->setAutoFillBackground(false);
    runnerColumn->addWidget(scroll, 1);

    _runButton = new OverlayPrimaryAction(_runner);
    _copyButton = outlinedButton(QStringLiteral("Copy"), QStringLiteral("personal-copy"), _runner);
    _insertButton = outlinedButton(QStringLiteral("Insert"), QStringLiteral("personal-insert"), _runner);
    _downloadButton = outlinedButton(QStringLiteral("Download"), QStringLiteral("personal-download"), _runner);
    connect(_copyButton, &QPushButton::clicked, this, [this] { copyOutput(); });
    connect(_insertButton, &QPushButton::clicked, this, [this] { insertOutput(); });
    connect(_downloadButton, &QPushButton::clicked, this, [this] { saveOutput(); });
    _actions = new OverlayActions(_runner);
    runnerColumn->addWidget(_actions);
    _column->addWidget(_runner, 1);

    // Start-up: the selection fills the box; a tool given at opening shows the runner at once.
    _adoptedSample = _arguments.selection ? _arguments.selection->text() : QString();
    _text->setPlainText(_adoptedSample);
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
    if (_view == View::run) return _toolName.isEmpty() ? QStringLiteral("Run tool") : _toolName;
    return QString::fromUtf8(kPersonalAppsTitle);
}

bool PersonalAppsPanel::adoptSample(const QString& text, bool force) {
    if (text.trimmed().isEmpty()) return false;
    if (!force && _text->toPlainText() != _adoptedSample) return false;
    _adoptedSample = text;
    if (_text->toPlainText() != text) _text->setPlainText(text);
    return true;
}

// --- The view ---

void PersonalAppsPanel::refresh() {
    const bool inList = _view == View::list;
    _header->apply({.title = title(),
                    .icon = Icon::dashboardCustomizeOutlined,
                    .onBack = [this] { back(); },
                    .subtitle = QString::fromUtf8(kPersonalAppsSubtitle)});
    _hint->apply({.text = _message});
    _hint->setVisible(!_message.isEmpty());

    _busyPanel->apply({.label = inList ? QStringLiteral("Loading") : QStringLiteral("Running tool")});
    _busyPanel->setVisible(_busy);
    _list->setVisible(!_busy && inList);
    _runner->setVisible(!_busy && !inList);

    _importButton->setIcon(Icons::icon(Icon::download, Theme::current().colors().primary, kButtonIconSize));
    _emptyHint->setVisible(_apps.empty());
    applyRows();

    _capture->apply({.onPressed = _busy ? std::function<void()>() : std::function<void()>([this] { captureSample(); })});
    _resultGroup->setVisible(!_output.isEmpty());
    if (_result->text() != _output) _result->setText(_output);
    const QString label = ActionLabels::personal(_toolName);
    _runButton->apply({.label = label,
                       .busyLabel = QStringLiteral("Running tool"),
                       .onPressed = [this] { run(); },
                       .busy = _busy,
                       .key = QStringLiteral("personal-run")});
    std::vector<QWidget*> actions;
    if (_runAllowCopy) actions.push_back(_copyButton);
    if (_runAllowInsert) actions.push_back(_insertButton);
    if (_runAllowExport) actions.push_back(_downloadButton);
    for (QPushButton* button : {_copyButton, _insertButton, _downloadButton}) {
        button->setVisible(std::find(actions.begin(), actions.end(), button) != actions.end());
    }
    _actions->apply({.actions = std::move(actions), .primary = _runButton});
}

void PersonalAppsPanel::applyRows() {
    // Rows are kept and given new fields; only a change in the count adds or removes cards.
    while (_rows.size() > _apps.size()) {
        delete _rows.back();
        _rows.pop_back();
    }
    QWidget* body = _list->widget();
    while (_rows.size() < _apps.size()) {
        auto* row = new PersonalAppRow(body);
        // After the buttons and the existing rows, before the empty hint and the stretch.
        _listColumn->insertWidget(static_cast<int>(_rows.size()) + 1, row);
        _rows.push_back(row);
    }
    for (std::size_t i = 0; i < _apps.size(); ++i) {
        const Json& entry = _apps[i];
        const QString id = textOr(entry, "id", QString());
        QString detail = textOr(entry, "description", QString());
        if (detail.isEmpty()) detail = textOr(entry, "category", QStringLiteral("personal"));
        if (detail.isEmpty()) detail = QStringLiteral("personal");
        _rows[i]->apply({.name = textOr(entry, "name", QStringLiteral("Tool")),
                         .detail = detail,
                         .enabled = flagOf(entry, "enabled").value_or(true),
                         .onOpen = [this, id] { openRun(id); },
                         .onSwitch = [this, id](bool on) { mutate(id, on ? QStringLiteral("enable") : QStringLiteral("disable")); },
                         .onDuplicate = [this, id] { mutate(id, QStringLiteral("duplicate")); },
                         .onHistory = [this, id] { history(id); },
                         .onExport = [this, id] { exportTool(id); },
                         .onDelete = [this, id] { mutate(id, QStringLiteral("delete")); }});
    }
}

// --- Navigation: list, open, run, change ---

void PersonalAppsPanel::back() {
    if (_view == View::list) {
        auto onBack = _arguments.onBack;
        if (onBack) onBack();
        return;
    }
    load();
}

void PersonalAppsPanel::load() {
    const std::uint64_t navigation = navigate();
    _busy = true;
    refresh();
    runDetached(loadTask(navigation));
}

QCoro::Task<> PersonalAppsPanel::loadTask(std::uint64_t navigation) {
    const QPointer<PersonalAppsPanel> self(this);
    std::optional<Json> reply;
    std::exception_ptr error;
    try {
        reply = co_await _api.call(PersonalApi::kBasePath);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return;
    if (!error && navigation >= _appsNavigation) {
        std::vector<Json> apps;
        if (reply && reply->contains("apps") && (*reply)["apps"].is_array()) {
            for (const Json& entry : (*reply)["apps"]) {
                if (entry.is_object()) apps.push_back(entry);
            }
        }
        _apps = std::move(apps);
        _appsNavigation = navigation;
    }
    if (current(navigation)) {
        _busy = false;
        if (error) {
            _message = failureText(error);
        } else {
            _view = View::list;
        }
    }
    refresh();
}

void PersonalAppsPanel::openRun(const QString& id) {
    if (id.isEmpty()) return;
    const std::uint64_t navigation = navigate();
    _busy = true;
    refresh();
    runDetached(openRunTask(navigation, id));
}

QCoro::Task<> PersonalAppsPanel::openRunTask(std::uint64_t navigation, QString id) {
    const QPointer<PersonalAppsPanel> self(this);
    std::optional<Json> reply;
    std::exception_ptr error;
    try {
        reply = co_await _api.call(PersonalApi::toolPath(id));
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || !current(navigation)) co_return;
    _busy = false;
    if (error) {
        _message = failureText(error);
        _view = View::list;
    } else {
        const Json tool = reply.value_or(Json::object());
        _runToolId = id;
        _toolName = textOr(tool, "name", QStringLiteral("Tool"));
        _runAllowCopy = flagOf(tool, "allow_copy").value_or(true);
        _runAllowInsert = flagOf(tool, "allow_insert").value_or(false);
        _runAllowExport = flagOf(tool, "allow_export").value_or(false);
        _view = View::run;
        _output.clear();
    }
    refresh();
}

void PersonalAppsPanel::run() {
    if (_busy || _runToolId.isEmpty()) return;
    const std::uint64_t navigation = navigate();
    _busy = true;
    refresh();
    runDetached(runTask(navigation, _runToolId, _text->toPlainText()));
}

QCoro::Task<> PersonalAppsPanel::runTask(std::uint64_t navigation, QString id, QString text) {
    const QPointer<PersonalAppsPanel> self(this);
    std::optional<Json> reply;
    std::exception_ptr error;
    try {
        Json body = Json::object();
        body["text"] = toUtf8(text);
        reply = co_await _api.call(PersonalApi::toolPath(id, "execute"), "POST", std::move(body),
                                   PersonalApi::kRunLimit);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || !current(navigation)) co_return;
    _busy = false;
    if (error) {
        // The last result stays on screen under the message.
        _message = failureText(error);
    } else {
        const Json result = reply.value_or(Json::object());
        const QString outputText = textOr(result, "output_text", QString());
        _output = outputText.isEmpty() ? textOr(result, "message", QString()) : outputText;
        _runAllowCopy = flagOf(result, "allow_copy").value_or(_runAllowCopy);
        _runAllowInsert = flagOf(result, "allow_insert").value_or(_runAllowInsert);
        _runAllowExport = flagOf(result, "allow_export").value_or(_runAllowExport);
    }
    refresh();
}

void PersonalAppsPanel::mutate(const QString& id, const QString& action) {
    if (id.isEmpty() || _busy) return;
    const std::uint64_t navigation = navigate();
    _busy = true;
    refresh();
    runDetached(mutateTask(navigation, id, action));
}

QCoro::Task<> PersonalAppsPanel::mutateTask(std::uint64_t navigation, QString id, QString action) {
    const QPointer<PersonalAppsPanel> self(this);
    std::exception_ptr error;
    try {
        if (action == QStringLiteral("delete")) {
            co_await _api.call(PersonalApi::toolPath(id), "DELETE");
        } else {
            co_await _api.call(PersonalApi::toolPath(id, toUtf8(action)), "POST");
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return;
    if (error) {
        // The change failed: the user hears of it even when a newer navigation owns the view.
        _message = failureText(error);
        if (current(navigation)) _busy = false;
        refresh();
        co_return;
    }
    // The change happened: the shell's list and this one follow it in any case.
    auto onAppsChanged = _arguments.onAppsChanged;
    if (onAppsChanged) co_await onAppsChanged();
    if (!self) co_return;
    co_await loadTask(navigation);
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
    runDetached(insertTask(*_arguments.selection, _output));
}

QCoro::Task<> PersonalAppsPanel::insertTask(SelectionContext selection, QString output) {
    const QPointer<PersonalAppsPanel> self(this);
    QString message;
    try {
        const std::shared_ptr<SelectionService> service = _ref.get(selectionServiceProvider);
        // No clipboard paste without the user's say: a target that needs one answers
        // "paste_required" and its message is shown as it is.
        const SelectionOutcome outcome = co_await service->replace(std::move(selection), std::move(output), false);
        message = outcome.message();
    } catch (...) {
        message = QString::fromUtf8(kInsertFailedMessage);
    }
    if (!self) co_return;
    _message = message;
    refresh();
}

void PersonalAppsPanel::saveOutput() {
    if (_output.trimmed().isEmpty()) return;
    const QString name = _toolName.trimmed();
    runDetached(saveTask(_output, name.isEmpty() ? QString::fromUtf8(kExportTitle) : name));
}

QCoro::Task<> PersonalAppsPanel::saveTask(QString text, QString title) {
    const QPointer<PersonalAppsPanel> self(this);
    std::optional<QString> message;
    try {
        message = co_await exportFormattedDocument(this, _ref, QString::fromUtf8(kFileStem), std::move(text),
                                                   std::move(title));
    } catch (...) {
        message = QString::fromUtf8(kExportFailedMessage);
    }
    if (!self || !message) co_return;
    _message = *message;
    refresh();
}

// --- History, export, import, capture ---

void PersonalAppsPanel::history(const QString& id) {
    if (id.isEmpty()) return;
    runDetached(historyTask(id));
}

QCoro::Task<> PersonalAppsPanel::historyTask(QString id) {
    const QPointer<PersonalAppsPanel> self(this);
    QString text;
    try {
        text = versionLines(co_await _api.call(PersonalApi::toolPath(id, "versions")));
    } catch (...) {
        if (!self) co_return;
        _message = failureText(std::current_exception());
        refresh();
        co_return;
    }
    if (!self) co_return;
    PanelDialogHost* host = workspaceDialogHost(this);
    if (!host) co_return;
    // The host ends the wait when it goes with the panel; nothing follows the dialog.
    co_await host->exec(new PersonalAppHistoryDialog(text), {.maxWidth = PersonalAppHistoryDialog::kMaxWidth});
}

void PersonalAppsPanel::exportTool(const QString& id) {
    if (id.isEmpty()) return;
    runDetached(exportTask(id));
}

QCoro::Task<> PersonalAppsPanel::exportTask(QString id) {
    const QPointer<PersonalAppsPanel> self(this);
    QString message;
    try {
        const std::optional<Json> reply = co_await _api.call(PersonalApi::toolPath(id, "export"));
        if (!self) co_return;
        if (!reply) {
            message = QString::fromUtf8(kNoDefinitionMessage);
        } else {
            // Ordered JSON: the members keep the backend's order and integers stay integers.
            QGuiApplication::clipboard()->setText(toQString(toJsonText(*reply)));
            message = QString::fromUtf8(kDefinitionCopiedMessage);
        }
    } catch (...) {
        if (!self) co_return;
        message = failureText(std::current_exception());
    }
    _message = message;
    refresh();
}

void PersonalAppsPanel::importTool() { runDetached(importTask()); }

QCoro::Task<> PersonalAppsPanel::importTask() {
    const QPointer<PersonalAppsPanel> self(this);
    PanelDialogHost* host = workspaceDialogHost(this);
    if (!host) co_return;
    auto* dialog = new PersonalAppImportDialog([self] {
        if (!self) return;
        auto onFieldTap = self->_arguments.onFieldTap;
        if (onFieldTap) onFieldTap();
    });
    const QVariant answer = co_await host->exec(dialog, {.maxWidth = PersonalAppImportDialog::kMaxWidth});
    if (!self) co_return;
    const QString text = answer.toString();
    if (text.trimmed().isEmpty()) co_return;
    Json definition;
    try {
        definition = parseJson(toUtf8(text));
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
    try {
        co_await _api.call(std::string(PersonalApi::kBasePath) + "/import", "POST", std::move(definition));
    } catch (...) {
        // A reply the client cannot read is the backend's fault, never "not JSON" of the user's text.
        if (!self) co_return;
        _message = failureText(std::current_exception());
        refresh();
        co_return;
    }
    if (!self) co_return;
    auto onAppsChanged = _arguments.onAppsChanged;
    if (onAppsChanged) co_await onAppsChanged();
    if (!self) co_return;
    _message = QString::fromUtf8(kImportedMessage);
    load();
}

void PersonalAppsPanel::captureSample() { runDetached(captureTask()); }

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
