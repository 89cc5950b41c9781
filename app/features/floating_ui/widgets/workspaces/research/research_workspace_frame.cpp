/*
 * Drives the common cycle of a research panel: pick a tool, check and collect the inputs, run the
 * tool or upload files through the backend, then show, copy or download the output. Operations
 * write their outcome to the status, error and output fields, and refresh() carries these to the
 * widgets. Runs and uploads go through one runner and are refused while it is busy; an export runs
 * beside it under a flag of its own. The member makes its views first and then calls build(),
 * before which refresh() does nothing. After a wait, a coroutine checks that its operation or the
 * frame still stands before it touches the frame.
 */
#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_frame.h"

#include "app/core/api/error_codes.h"
#include "app/core/api/upload_source.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/features/floating_ui/widgets/base/category_help_button.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/formatted_output/export_formatted_document.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_output_box.h"
#include "app/providers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace quillon {

namespace {

const QString kRunLabel = QStringLiteral("Run");
const QString kRunningLabel = QStringLiteral("Running…");

// A frame without a header gets no help category either, since build() places the help button
// among the header's actions.
WorkspaceFrame::Shape shapeOf(const ResearchWorkspaceFrame::Member& member) {
    return {.header = member.showHeader,
            .help = member.showHeader ? std::optional(member.category) : std::optional<AssistantCategory>(),
            .bodyMargins = QMargins(12, 6, 12, 8),
            .bodySpacing = ResearchWorkspaceFrame::kGap};
}

}  // namespace

// Cuts after the last separator of either kind, so "C:\docs\a.pdf" and "/docs/a.pdf" both give
// "a.pdf". With no separator both searches return -1, and mid(0) gives the whole string.
QString uploadNameOf(const QString& path) {
    const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(separator + 1);
}

// The base is initialised first, so shapeOf() reads `member` before it is moved from. In the body
// only the fields _member and _arguments still hold the values.
ResearchWorkspaceFrame::ResearchWorkspaceFrame(ProviderContainer& ref, Member member, Arguments arguments,
                                               QWidget* parent)
    : WorkspaceFrame(shapeOf(member), parent),
      _ref(ref),
      _member(std::move(member)),
      _arguments(std::move(arguments)),
      _runner([this] {
          // The inputs kept for a cancel are of use only while their run lasts, so they go as soon
          // as the runner is idle.
          if (!_runner.busy()) _runInputs.reset();
          refresh();
      }) {
    // A tool id that is not among the options, an empty one for example, falls back to the
    // member's default. The default itself is not checked against the options.
    const bool known = std::ranges::any_of(_member.options,
                                           [this](const MiniAppOption& o) { return o.id == _arguments.toolId; });
    _toolId = known ? _arguments.toolId : _member.defaultToolId;
    // A press on a field asks for the focus only while the field can be edited.
    setOnFieldTap([this] {
        if (busy() || !_arguments.onFieldTap) return;
        // The call goes through a local copy, so the function object stays alive even if the call
        // destroys this frame and its _arguments.
        auto onFieldTap = _arguments.onFieldTap;
        onFieldTap();
    });
}

ResearchWorkspaceFrame::~ResearchWorkspaceFrame() = default;

// To be called once, since each call would make a new set of views. Labels, enabled states and the
// order of the body are left to the refresh() at the end.
void ResearchWorkspaceFrame::build() {
    putMemberViewsFirstInTabOrder();
    scrollArea()->setObjectName(QStringLiteral("workspace-body"));
    // The views sit at the top; the stretch below them takes what is left.
    bodyColumn()->addStretch(1);
    _bodyViews = std::make_unique<OverlayChildList>(bodyColumn(), 0);

    if (header()) {
        header()->apply({.title = _member.title,
                         .icon = _member.icon,
                         .onBack = _arguments.onBack,
                         .actions = {helpButton()},
                         .subtitle = _member.subtitle});
    }

    _picker = new MiniAppPicker({.options = _member.options,
                                 .selectedId = _toolId,
                                 .onSelected = [this](const QString& id) { selectTool(id); },
                                 .key = _member.keyPrefix + QStringLiteral("-tool")});
    _pickerGroup = new OverlayFormGroup({.title = _member.pickerTitle, .children = {_picker}}, body());
    statusLine()->setObjectName(_member.keyPrefix + QStringLiteral("-status"));
    errorLine()->setObjectName(_member.keyPrefix + QStringLiteral("-error"));
    // The output section waits in a hidden holder until there is an output: a child of the
    // body outside its layout would show at the top left.
    auto* holder = new QWidget(this);
    holder->hide();
    _outputLabel = new OverlaySectionLabel({.text = _member.outputLabel}, holder);
    _outputView = new FormattedOutputView({.maxHeight = _member.outputMaxHeight}, holder);
    _outputView->setObjectName(_member.keyPrefix + QStringLiteral("-output"));
    if (_member.outputBoxed) _outputBox = new ResearchOutputBox(_outputView, holder);
    _fixedHint = new OverlayHint({.text = _member.fixedHint}, body());

    // The labels are empty here because they depend on the tool and the busy state; refresh() sets
    // them together with the press handler.
    _runButton = new OverlayPrimaryAction({.label = QString(), .busyLabel = QString(), .key = _member.keyPrefix + QStringLiteral("-run")},
                                          actionBar());
    _copyButton = makeStyledButton(QStringLiteral("Copy"), _member.keyPrefix + QStringLiteral("-copy"),
                                   ButtonStyle::outlined, actionBar());
    _downloadButton = makeStyledButton(QStringLiteral("Download"), _member.keyPrefix + QStringLiteral("-download"),
                                       ButtonStyle::outlined, actionBar());
    _closeButton = makeStyledButton(QStringLiteral("Close"), _member.keyPrefix + QStringLiteral("-close"),
                                    ButtonStyle::text, actionBar());
    connect(_copyButton, &QPushButton::clicked, this, [this] { copy(); });
    connect(_downloadButton, &QPushButton::clicked, this, [this] { download(); });
    connect(_closeButton, &QPushButton::clicked, this, [this] { closeOrCancel(); });
    // Must be set before the call below, as refresh() returns at once while it is false.
    _built = true;
    refresh();
}

void ResearchWorkspaceFrame::putMemberViewsFirstInTabOrder() {
    // The member made its views before calling build(), after the frame had made its scroll area
    // and header; they keep the first places in the tab order all the same, so the first field
    // takes the focus when the window is activated. A view taken out of the window and put back
    // goes to the end of the tab order, as if made now: the scroll area, then the header.
    auto* column = static_cast<QVBoxLayout*>(layout());
    scrollArea()->setParent(nullptr);
    scrollArea()->setParent(this);
    // Leaving the window also took the scroll area out of the column, so it is inserted again. The
    // header still stands at index 0 here, hence index 1 when there is one; the stretch of 1 gives
    // the scroll area the spare height.
    column->insertWidget(header() ? 1 : 0, scrollArea(), 1);
    if (!header()) return;
    header()->setParent(nullptr);
    header()->setParent(this);
    column->insertWidget(0, header());
}

// Brings every shared view in line with the current fields, so code that changes _status, _error,
// _output or _toolId needs no widget calls of its own, only a refresh afterwards.
void ResearchWorkspaceFrame::refresh() {
    if (!_built) return;
    const bool idle = !busy();
    const bool hasOutput = _output.has_value();

    _picker->apply({.options = _member.options,
                    .selectedId = _toolId,
                    .onSelected = [this](const QString& id) { selectTool(id); },
                    .enabled = idle});
    // Registered fields follow the busy state first; applyInputs() comes after, so what it sets on
    // a field is not overwritten by this loop.
    for (QWidget* field : _fields) field->setEnabled(idle);
    applyInputs();

    // Download is also enabled without an output when the member has a file to export, and it
    // stays disabled while an earlier export is still going.
    WorkspaceFrame::apply(
        {.busy = !idle,
         .busyLabel = _member.busyBanner,
         .status = _status,
         .error = _error,
         .buttons = {{.view = _copyButton, .enabled = hasOutput},
                     {.view = _downloadButton, .enabled = (hasOutput || hasExportFile()) && !_exporting}}});
    // Text that has not changed is not set again, so the many refreshes during other work leave
    // the view alone. Without an output the view keeps its old text but is left out of the body
    // below.
    if (hasOutput && _outputView->text() != *_output) _outputView->setText(*_output);

    // A member that labels the button with the tool's name keeps that name while busy; the others
    // switch from "Run" to "Running…", during uploads as well.
    const QString label = _member.runLabelIsToolLabel ? toolLabel(_toolId) : (idle ? kRunLabel : kRunningLabel);
    _runButton->apply({.label = label,
                       .busyLabel = label,
                       .onPressed = idle ? std::function<void()>([this] { run(); }) : std::function<void()>()});
    // The same button serves both purposes; closeOrCancel() makes the same choice from busy() when
    // it is pressed.
    _closeButton->setText(idle ? QStringLiteral("Close") : QStringLiteral("Cancel"));

    BodyViews views{.picker = _pickerGroup,
                    .inputs = inputViews(),
                    .status = statusLine(),
                    .error = errorLine(),
                    .busyBanner = busyBanner(),
                    .output = {},
                    .results = resultViews(),
                    .fixedHint = _fixedHint};
    // The box already holds the output view, so it takes the view's place in the list. Without an
    // output the list stays empty and the label does not appear either.
    if (hasOutput) views.output = {_outputLabel, _outputBox ? static_cast<QWidget*>(_outputBox) : _outputView};
    _bodyViews->set(arrange(std::move(views)));
    actionBar()->apply(
        {.actions = {_runButton, _copyButton, _downloadButton, _closeButton}, .primary = nullptr, .busyBanner = nullptr});
}

// Before build() there is no list yet, and the result is empty.
std::vector<QWidget*> ResearchWorkspaceFrame::bodyViews() const {
    return _bodyViews ? _bodyViews->widgets() : std::vector<QWidget*>();
}

// Keeps the status, error and busy banner between the inputs and the output. The output part holds
// two views or none; with none, the results follow the banner directly.
std::vector<QWidget*> ResearchWorkspaceFrame::arrange(BodyViews views) const {
    std::vector<QWidget*> children = {views.picker};
    children.insert(children.end(), views.inputs.begin(), views.inputs.end());
    children.push_back(views.status);
    children.push_back(views.error);
    children.push_back(views.busyBanner);
    children.insert(children.end(), views.output.begin(), views.output.end());
    children.insert(children.end(), views.results.begin(), views.results.end());
    children.push_back(views.fixedHint);
    return children;
}

// Registered fields are disabled by refresh() while busy and report presses to the tap handler.
// The plain pointer is used on each refresh, so the field must live as long as the frame goes on
// refreshing.
void ResearchWorkspaceFrame::addField(QWidget* field) {
    _fields.push_back(field);
    watchTaps(field);
}

// Stacks a caption over the field; the layout makes the returned block the field's parent. The
// field is not registered here, so addField() is still needed for it to follow the busy state.
// Pass `labelView` only if the caption must be reached later.
QWidget* ResearchWorkspaceFrame::labelledField(const QString& label, QWidget* field, OverlaySectionLabel** labelView) {
    auto* block = new QWidget(this);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kLabelGap);
    auto* caption = new OverlaySectionLabel({.text = label}, block);
    layout->addWidget(caption);
    if (labelView) *labelView = caption;
    layout->addWidget(field);
    // The caption is a separate widget, so the name is also set on the field for screen readers.
    field->setAccessibleName(label);
    return block;
}

// Ignores the choice while busy, as well as an unknown id and the one already selected. Output and
// status of the previous tool stay on screen after a change.
void ResearchWorkspaceFrame::selectTool(const QString& id) {
    if (busy()) return;
    const bool known = std::ranges::any_of(_member.options, [&id](const MiniAppOption& o) { return o.id == id; });
    if (!known || id == _toolId) return;
    _toolId = id;
    refresh();
}

void ResearchWorkspaceFrame::run() {
    if (busy()) return;
    // A message from guard() stops the run before anything is cleared, so the previous output and
    // status remain beside the new error.
    if (std::optional<QString> message = guard()) {
        _error = std::move(message);
        refresh();
        return;
    }
    // Inputs and tool id are taken before clearResult() runs, so the run works with the values as
    // they were at the press.
    ToolInputs runInputs = inputs();
    const QString id = _toolId;
    _error.reset();
    _output.reset();
    clearResult();
    _status = QStringLiteral("Running ") + toolLabel(id) + QStringLiteral("…");
    // A second copy stays with the frame, so that closeOrCancel() can hand the inputs of the
    // interrupted run to cancelling().
    _runInputs.emplace(runInputs);
    _runner.start([this, id, runInputs](OperationRunner::Operation op) { return runTask(op, id, runInputs); },
                  [this](const OperationRunner::Failure& failure) { failed(failure); });
}

// The parameters are taken by value because they must live in the coroutine across the wait.
QCoro::Task<> ResearchWorkspaceFrame::runTask(OperationRunner::Operation op, QString toolId, ToolInputs inputs) {
    // Held for the call, so a container torn down meanwhile cannot free the client under it.
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    const AppExecutionResult result = co_await api->executeApp(toolId.toStdString(), std::move(inputs));
    // After a cancel the status already says so, and a late result must not overwrite it.
    if (!op.live()) co_return;
    _output = QString::fromStdString(result.text());
    // The result is handed over before doneStatus() is asked, so the status text can draw on what
    // was just taken.
    takeResult(result);
    _status = doneStatus();
}

// One error code gets the member's own wording; for the others the message of the failure is shown
// as it came.
void ResearchWorkspaceFrame::failed(const OperationRunner::Failure& failure) {
    _error = failure.code == kLlmNotConfiguredCode ? _member.llmUnavailable : failure.message;
    // The "Running …" or "Uploading…" line would say the work goes on.
    _status.clear();
}

// The wait for the dialog is not an operation of the runner, so the frame is not busy meanwhile
// and a run can start. That is why busy() is tested here and once more after the pick.
void ResearchWorkspaceFrame::uploadOneFile(FileTypeGroup group, UploadDone onUploaded, QString uploadingStatus) {
    if (busy()) return;
    runDetached(pickTask(_runner.watch(), std::move(group), std::move(onUploaded), std::move(uploadingStatus)));
}

// `watch` is tested first after the wait, because busy() reads the frame and may be reached only
// while the watch is live.
QCoro::Task<> ResearchWorkspaceFrame::pickTask(OperationRunner::Operation watch, FileTypeGroup group,
                                               UploadDone onUploaded, QString uploadingStatus) {
    const std::shared_ptr<FileDialogService> dialogs = _ref.get(fileDialogProvider);
    std::vector<FileTypeGroup> groups;
    groups.push_back(std::move(group));
    const std::optional<QString> path = co_await dialogs->openFile(std::move(groups));
    // A run started while the dialog was open goes on; the pick is dropped.
    if (!watch.live() || !path || path->isEmpty() || busy()) co_return;
    // Messages change only once a file is chosen; a dismissed dialog leaves the earlier lines as
    // they were.
    _error.reset();
    _status = uploadingStatus;
    const QString picked = *path;
    // An upload has no tool inputs, so a cancel passes an empty value to cancelling().
    _runInputs.reset();
    _runner.start([this, picked, onUploaded](OperationRunner::Operation op) { return uploadTask(op, picked, onUploaded); },
                  [this](const OperationRunner::Failure& failure) { failed(failure); });
}

// The member's callback runs only while the operation is live, so a cancelled upload is not handed
// over, even if the backend has already stored it.
QCoro::Task<> ResearchWorkspaceFrame::uploadTask(OperationRunner::Operation op, QString path, UploadDone onUploaded) {
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    const QString name = uploadNameOf(path);
    const StoredUpload upload = co_await api->importAnalysis(UploadSource::fromFile(path), name.toStdString(), "reader");
    if (!op.live()) co_return;
    if (onUploaded) onUploaded(upload, name);
}

// Calls onUploaded once per stored file and onEnded once after the last one or after a failure. If
// the second of three files fails, the first has been handed over, the third is not sent, and
// onEnded still runs. A dismissed dialog calls neither, and a cancel leaves the loop before
// onEnded.
void ResearchWorkspaceFrame::uploadFiles(FileTypeGroup group, UploadDone onUploaded, std::function<void()> onEnded) {
    if (busy()) return;
    runDetached(pickFilesTask(_runner.watch(), std::move(group), std::move(onUploaded), std::move(onEnded)));
}

QCoro::Task<> ResearchWorkspaceFrame::pickFilesTask(OperationRunner::Operation watch, FileTypeGroup group,
                                                    UploadDone onUploaded, std::function<void()> onEnded) {
    const std::shared_ptr<FileDialogService> dialogs = _ref.get(fileDialogProvider);
    std::vector<FileTypeGroup> groups;
    groups.push_back(std::move(group));
    const std::optional<QStringList> picked = co_await dialogs->openFiles(std::move(groups));
    if (!watch.live() || !picked || picked->isEmpty() || busy()) co_return;
    _error.reset();
    _status = QString::fromUtf8(kUploadingStatus);
    const QStringList paths = *picked;
    _runInputs.reset();
    _runner.start(
        [this, paths, onUploaded, onEnded](OperationRunner::Operation op) {
            return uploadFilesTask(op, paths, onUploaded, onEnded);
        },
        [this, onEnded](const OperationRunner::Failure& failure) {
            // The error is stored first, so onEnded already finds it in place.
            failed(failure);
            if (onEnded) onEnded();
        });
}

QCoro::Task<> ResearchWorkspaceFrame::uploadFilesTask(OperationRunner::Operation op, QStringList paths,
                                                      UploadDone onUploaded, std::function<void()> onEnded) {
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    // Files go one after another, each waiting for the reply to the one before, so they are handed
    // over in the order of the pick.
    for (const QString& path : paths) {
        const QString name = uploadNameOf(path);
        const StoredUpload upload =
            co_await api->importAnalysis(UploadSource::fromFile(path), name.toStdString(), "reader");
        // Cancel stops the files not yet sent, not only the late result.
        if (!op.live()) co_return;
        if (onUploaded) onUploaded(upload, name);
        // onUploaded is the member's code and may end the operation, so the check is repeated
        // before the frame is used again.
        if (!op.live()) co_return;
        // The runner stays busy between two files, so this refresh shows each one as it arrives.
        refresh();
    }
    if (onEnded) onEnded();
}

// Runs an operation of the member's own under the same busy rule. Status and error are left to the
// caller at the start; a failure goes through failed() before afterFailure. While busy neither
// function is called.
void ResearchWorkspaceFrame::startOperation(OperationRunner::Body body, std::function<void()> afterFailure) {
    if (busy()) return;
    _runInputs.reset();
    _runner.start(std::move(body), [this, afterFailure](const OperationRunner::Failure& failure) {
        failed(failure);
        if (afterFailure) afterFailure();
    });
}

void ResearchWorkspaceFrame::copy() {
    // An empty output is refused, so it does not wipe what the clipboard holds.
    if (busy() || !_output || _output->isEmpty()) return;
    QGuiApplication::clipboard()->setText(*_output);
    _status = _member.copiedStatus;
    refresh();
}

// An export file of the member takes precedence over the output text. The export does not occupy
// the runner, so a new run may start meanwhile; _exporting alone keeps a second download out.
void ResearchWorkspaceFrame::download() {
    if (busy() || _exporting) return;
    const bool exportFile = hasExportFile();
    if (!exportFile && (!_output || _output->isEmpty())) return;
    _exporting = true;
    refresh();
    // Text, stem and title are fixed at this moment, so a run that replaces the output during the
    // export does not change what is saved.
    runDetached(exportTask(_runner.watch(), exportFile, fileStem(), _output.value_or(QString()), downloadTitle()));
}

QCoro::Task<> ResearchWorkspaceFrame::exportTask(OperationRunner::Operation watch, bool exportFile, QString stem,
                                                 QString text, QString title) {
    // Two separate questions are asked after the wait: `self` tells whether the frame still
    // exists, `watch` whether the message is still wanted.
    const QPointer<ResearchWorkspaceFrame> self(this);
    std::optional<DownloadOutcome> outcome;
    try {
        if (exportFile) {
            outcome = co_await saveExportFile();
        } else {
            const std::optional<FormattedExportOutcome> formatted =
                co_await exportFormattedDocument(this, _ref, std::move(stem), std::move(text), std::move(title));
            // Without an outcome there is nothing to report, and the status and error lines stay
            // as they are.
            if (formatted) outcome = DownloadOutcome{.message = formatted->message, .failed = formatted->failed};
        }
    } catch (...) {
        // An exception becomes a failed outcome, so the code below still runs and _exporting is
        // reset.
        outcome = DownloadOutcome{.message = QString::fromLatin1(kExportFailedMessage), .failed = true};
    }
    if (!self) co_return;
    // Reset whether or not `watch` is live; otherwise the Download button would stay disabled
    // after a dropped message.
    _exporting = false;
    if (outcome && watch.live()) showDownloadOutcome(*outcome);
    refresh();
}

void ResearchWorkspaceFrame::showDownloadOutcome(const DownloadOutcome& outcome) {
    // What an earlier download said no longer holds, on whichever line it stands; the lines of
    // anything else stay.
    if (_downloadMessage) {
        if (_status == *_downloadMessage) _status.clear();
        // Compares the text, so only a download's own message goes. After a failed export, a
        // successful one clears that error and writes the status, while the error of a run differs
        // and stays.
        if (_error == _downloadMessage) _error.reset();
    }
    if (outcome.failed) {
        _error = outcome.message;
    } else {
        _status = outcome.message;
    }
    _downloadMessage = outcome.message;
}

void ResearchWorkspaceFrame::closeOrCancel() {
    if (!busy()) {
        if (_arguments.onBack) {
            // Going back may destroy this frame, so the callback is copied out and nothing of the
            // frame is touched after the call.
            auto onBack = _arguments.onBack;
            onBack();
        }
        return;
    }
    // Taken out before the runner is cancelled, because its callback resets _runInputs once the
    // runner is idle.
    const std::optional<ToolInputs> runInputs = std::exchange(_runInputs, std::nullopt);
    // Set before cancel(), so a refresh that the cancel brings about already shows it, and before
    // cancelling(), so that the member's hook runs after this text is in place.
    _status = QString::fromLatin1(kCancelledStatus);
    cancelling(runInputs);
    _runner.cancel();
}

}  // namespace quillon
