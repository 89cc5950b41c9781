/*
 * Runs a small form that posts the text of a source box to the backend, either to show the
 * extracted tasks or to fetch a file and save it. The two backend operations go through one
 * runner, which makes them exclude each other, while capturing a selection runs beside it under
 * its own flag. Actions change the members (message, result, kind) and refresh() pushes them into
 * the widgets. The coroutines may resume after the panel is gone, so they check for that after
 * each wait before touching a member.
 */
#include "app/features/floating_ui/widgets/panels/task_extractor_panel.h"

#include "app/core/api/brindlex_api.h"
#include "app/core/files/safe_save_name.h"
#include "app/core/files/save_bytes.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/category_help_button.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/panels/analysis_frame.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/providers.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace quillon {

namespace {

constexpr int kLabelGap = 4;
const QString kBusyLabel = QStringLiteral("Extracting tasks");
const QString kSourceLabel = QStringLiteral("Email, notes, or document text");

std::vector<MiniAppOption> pickerOptions() {
    std::vector<MiniAppOption> options;
    for (const TaskExportKind& kind : taskExportKinds()) {
        // The extension is left out because the picker only hands back an id, from which
        // exportTask() looks up the file type.
        options.push_back({.id = kind.id, .label = kind.label, .description = kind.description, .icon = kind.icon});
    }
    return options;
}

}  // namespace

const std::vector<TaskExportKind>& taskExportKinds() {
    // The first entry doubles as the fallback of taskExportKind(), so reordering the list changes
    // more than the picker. The ids are also what the backend receives as "kind".
    static const std::vector<TaskExportKind> kinds = {
        {QStringLiteral("checklist"), QStringLiteral("Checklist"), QStringLiteral("A simple list of next steps"),
         Icon::checklistOutlined, QStringLiteral("docx")},
        {QStringLiteral("register"), QStringLiteral("Action register"), QStringLiteral("Owner and deadline, when stated"),
         Icon::tableRowsOutlined, QStringLiteral("csv")},
        {QStringLiteral("reminder"), QStringLiteral("Draft reminder"), QStringLiteral("A note you can copy. It is not sent"),
         Icon::notificationsNone, QStringLiteral("txt")},
    };
    return kinds;
}

const TaskExportKind& taskExportKind(const QString& id) {
    const auto& all = taskExportKinds();
    // The result refers into the static list, so callers may keep the reference.
    const auto found = std::ranges::find(all, id, &TaskExportKind::id);
    return found == all.end() ? all.front() : *found;
}

QString taskExportFileName(const QString& filename, const QString& extension) {
    // If cleaning leaves the names as they are, "plan.docx" with "docx" stays as it is,
    // "PLAN.DOCX" too since case is ignored, "plan" becomes "plan.docx", and "list.docx.exe"
    // becomes "list.docx.exe.docx".
    const QString suffix = u'.' + extension;
    const QString clean = safeSaveName(filename);
    if (clean.isEmpty()) return QStringLiteral("tasks") + suffix;
    // "list.docx.exe" must not reach the dialog as a program.
    if (clean.endsWith(suffix, Qt::CaseInsensitive)) return clean;
    return clean + suffix;
}

// _lastAdopted copies the member _arguments.text, not the parameter, which has been moved from by
// then. This relies on _arguments being declared before it. As the box starts with the same text,
// it counts as unedited.
TaskExtractorPanel::TaskExtractorPanel(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : QWidget(parent),
      _ref(ref),
      _arguments(std::move(arguments)),
      _runner([this] { refresh(); }),
      _message(QString::fromUtf8(kTasksInitialMessage)),
      _lastAdopted(_arguments.text) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _frame = new AnalysisFrame(this);
    column->addWidget(_frame);

    _sourceBlock = new QWidget(_frame);
    auto* block = new QVBoxLayout(_sourceBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(kLabelGap);
    block->addWidget(new OverlaySectionLabel({.text = kSourceLabel}, _sourceBlock));
    _source = new GrowingTextField(kMinSourceLines, kMaxSourceLines, _sourceBlock);
    _source->setObjectName(QStringLiteral("tasks-source"));
    _source->setAccessibleName(kSourceLabel);
    _source->setPlainText(_arguments.text);
    // Mouse presses in a QPlainTextEdit arrive at its viewport, so a filter on the field itself
    // would not see them.
    _source->viewport()->installEventFilter(this);
    block->addWidget(_source);

    _capture = new CaptureSelectionButton(_frame);
    _picker = new MiniAppPicker(_frame);
    _group = new OverlayFormGroup(_frame);
    _extractButton = new OverlayPrimaryAction(_frame);
    _saveButton = makeStyledButton(QStringLiteral("Save list"), QStringLiteral("tasks-save"), ButtonStyle::outlined, _frame);
    connect(_saveButton, &QPushButton::clicked, this, [this] { exportList(); });

    auto* help = new CategoryHelpButton(AssistantCategory::tasks, _frame);
    help->setObjectName(QStringLiteral("tasks-help"));
    // The help button is handed over once here; refresh() starts from the frame's current fields
    // and so keeps it.
    _frame->apply({.headerActions = {help}});
    refresh();
}

// The source box is a descendant widget that QWidget's destructor deletes later, so it still
// exists here, and the filter comes off while this class's part of the object is intact.
TaskExtractorPanel::~TaskExtractorPanel() { _source->viewport()->removeEventFilter(this); }

void TaskExtractorPanel::apply(Arguments arguments) {
    // Compared before the move below overwrites the old text. A text that adopt() refuses is still
    // remembered in _arguments, so the same one is not offered again with the next state.
    const bool newText = arguments.text != _arguments.text;
    _arguments = std::move(arguments);
    if (newText) adopt(_arguments.text, false);
    refresh();
}

QString TaskExtractorPanel::source() const { return _source->toPlainText().trimmed(); }

// The box counts as edited when it differs from _lastAdopted. With "A" adopted and "A" in the box,
// "B" is taken; once the user has made it "A!", "B" is refused unless forced. A blank text never
// clears the box, even when forced.
bool TaskExtractorPanel::adopt(const QString& text, bool force) {
    if (text.trimmed().isEmpty()) return false;
    if (!force && _source->toPlainText() != _lastAdopted) return false;
    _lastAdopted = text;
    // Setting the text again would reset the cursor and the undo history, so an equal text is left
    // alone.
    if (_source->toPlainText() != text) _source->setPlainText(text);
    return true;
}

void TaskExtractorPanel::selectKind(const QString& id) {
    if (busy()) return;
    // Stores the id of the kind found, not the one passed in, so an unknown id turns into
    // "checklist" and _kind stays a listed one.
    _kind = taskExportKind(id).id;
    refresh();
}

void TaskExtractorPanel::extract() {
    if (busy()) return;
    const QString text = source();
    // source() is trimmed, so a box holding only spaces or line breaks ends here too. An earlier
    // result stays on show.
    if (text.isEmpty()) {
        _message = QString::fromUtf8(kTasksNoSourceMessage);
        refresh();
        return;
    }
    // The text is copied at the click, so later changes to the box do not reach the running
    // request. Neither the task nor the failure handler calls refresh(); the callback given to
    // _runner in the constructor does that.
    _runner.start([this, text](OperationRunner::Operation op) { return extractTask(op, text); },
                  [this](const OperationRunner::Failure& failure) { _message = failure.message; });
}

// The parameters are taken by value so that they live in the coroutine's frame; a reference could
// dangle after the first wait.
QCoro::Task<> TaskExtractorPanel::extractTask(OperationRunner::Operation op, QString source) {
    // Held for the call, so a container torn down meanwhile cannot free the client under it.
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    Json body = Json::object();
    body["text"] = source.toStdString();
    const AnalysisResult result = co_await api->postAnalysis("/api/v1/tasks/extract", std::move(body));
    // A panel closed meanwhile owns no result view any more.
    if (!op.live()) co_return;
    // Result and message change together and only after a reply, so a request that throws leaves
    // the previous result in place.
    _result = QString::fromStdString(result.previewText());
    _message = QString::fromUtf8(kTasksExtractedMessage);
}

void TaskExtractorPanel::exportList() {
    if (busy()) return;
    const QString text = source();
    if (text.isEmpty()) {
        _message = QString::fromUtf8(kTasksNoSourceMessage);
        refresh();
        return;
    }
    // The kind is fixed here along with the text. The export works from the source text, not from
    // _result, so no extraction has to come first.
    const QString kind = _kind;
    _runner.start([this, text, kind](OperationRunner::Operation op) { return exportTask(op, text, kind); },
                  [this](const OperationRunner::Failure& failure) { _message = failure.message; });
}

QCoro::Task<> TaskExtractorPanel::exportTask(OperationRunner::Operation op, QString source, QString kind) {
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    // Both services are fetched before the first wait, because _ref is a member and must not be
    // read once the panel may be gone.
    const std::shared_ptr<FileDialogService> dialogs = _ref.get(fileDialogProvider);
    Json body = Json::object();
    body["text"] = source.toStdString();
    body["kind"] = kind.toStdString();
    const AnalysisResult file = co_await api->postAnalysis("/api/v1/tasks/export", std::move(body));
    if (!op.live()) co_return;
    if (file.id().empty()) {
        _message = QString::fromUtf8(kTasksNoExportFileMessage);
        co_return;
    }
    // The file is downloaded before the dialog opens, so a failed download never asks the user for
    // a place to save.
    const QByteArray bytes = co_await api->downloadUpload(file.id());
    // Closed during the download: no dialog over a panel that is gone, and nothing written.
    if (!op.live()) co_return;

    // Uses the kind passed in, so the suggested name and the filter match the file that was
    // requested. For "register" the extension is "csv" and the group's label "CSV".
    const QString extension = taskExportKind(kind).extension;
    const QString name = taskExportFileName(QString::fromStdString(file.filename()), extension);
    FileTypeGroup group;
    group.label = extension.toUpper();
    group.extensions = QStringList{extension};
    const std::optional<QString> path = co_await dialogs->saveLocation(name, std::move(group));
    if (!op.live()) co_return;
    // No path means nothing is written; the downloaded bytes are dropped with the coroutine.
    if (!path) {
        _message = QString::fromUtf8(kTasksNotSavedMessage);
        co_return;
    }
    const SaveBytesResult saved = saveBytes(*path, bytes);
    // "Saved" only once the file is on disk; a failed write leaves any older file as it was.
    if (saved) {
        _message = QStringLiteral("Saved ") + *path + QStringLiteral(". No reminder was sent.");
    } else {
        _message = QStringLiteral("Could not save ") + *path + QStringLiteral(".");
    }
}

void TaskExtractorPanel::captureSelection() {
    // The flag is needed beside busy() because a capture does not go through the runner; without
    // it a second press would start another capture.
    if (busy() || _capturing) return;
    _capturing = true;
    _message = QString::fromUtf8(kReadingSelectionMessage);
    refresh();
    // Nobody awaits this task, so it takes a liveness token to learn whether the panel still
    // exists when the capture ends.
    runDetached(captureTask(_life.token()));
}

QCoro::Task<> TaskExtractorPanel::captureTask(Liveness::Token alive) {
    // Held in a local so that the controller outlives the wait without going through the panel.
    const std::shared_ptr<FloatingShellController> shell = _ref.get(floatingShellProvider);
    try {
        co_await shell->captureFromForeground();
    } catch (...) {
        // The session then tells what went wrong, as after any failed capture.
    }
    if (!alive) co_return;
    _capturing = false;
    const SelectionSession& session = shell->state().session();
    const QString text = session.context() ? session.context()->text() : QString();
    // Failure is tested before the text, so any text the session still holds is not taken as a
    // fresh capture.
    if (session.phase() == SelectionPhase::failed) {
        // The box keeps what it holds; the session says why nothing came.
        _message = session.errorMessage().value_or(QString::fromUtf8(kNothingSelectedMessage));
    } else if (text.trimmed().isEmpty()) {
        _message = QString::fromUtf8(kNothingSelectedMessage);
    } else {
        // Forced, because the user asked for this selection and it may replace their edits. It
        // also becomes _lastAdopted, so the box counts as unedited again.
        adopt(text, true);
        _message = QString::fromUtf8(kSelectionInBoxMessage);
    }
    refresh();
}

void TaskExtractorPanel::copy() {
    if (_result.trimmed().isEmpty()) return;
    QGuiApplication::clipboard()->setText(_result);
}

bool TaskExtractorPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _source->viewport() && event->type() == QEvent::MouseButtonPress && _arguments.onFieldTap) {
        // Called through a copy, since the callback may lead back into apply(), which replaces
        // _arguments and with it the function being run.
        auto onFieldTap = _arguments.onFieldTap;
        onFieldTap();
    }
    // The press is passed on, so the click still places the cursor in the box.
    return QWidget::eventFilter(watched, event);
}

// Redraws the whole panel from its members, so whoever changes one of them outside the runner has
// to call this afterwards.
void TaskExtractorPanel::refresh() {
    const bool idle = !busy();
    _source->setReadOnly(!idle);
    // An empty function while busy takes the action away; captureSelection() checks again itself,
    // also for a capture under way.
    _capture->apply({.onPressed = idle ? std::function<void()>([this] { captureSelection(); }) : std::function<void()>(),
                     .expand = false});
    _picker->apply({.options = pickerOptions(),
                    .selectedId = _kind,
                    .onSelected = [this](const QString& id) { selectKind(id); },
                    .enabled = idle,
                    .key = QStringLiteral("tasks-kind")});
    _group->apply({.title = QStringLiteral("Source"), .children = {_sourceBlock, _capture, _picker}});
    _extractButton->apply({.label = QStringLiteral("Extract tasks"),
                           .busyLabel = kBusyLabel,
                           .onPressed = idle ? std::function<void()>([this] { extract(); }) : std::function<void()>(),
                           .busy = !idle,
                           .tonal = false,
                           .key = QStringLiteral("tasks-extract")});
    _saveButton->setEnabled(idle);

    AnalysisFrame::Fields fields = _frame->fields();
    fields.title = QStringLiteral("Tasks");
    fields.icon = Icon::taskAltOutlined;
    fields.onBack = _arguments.onBack;
    fields.showHeader = true;
    fields.busy = !idle;
    fields.busyLabel = kBusyLabel;
    fields.message = _message;
    fields.result = _result;
    fields.onFieldTap = _arguments.onFieldTap;
    fields.onCopy = [this] { copy(); };
    fields.children = {_group};
    fields.actions = {_extractButton, _saveButton};
    _frame->apply(std::move(fields));
}

}  // namespace quillon
