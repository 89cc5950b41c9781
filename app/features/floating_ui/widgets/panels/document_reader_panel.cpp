/*
 * Lets the user import one or two files, run a reading operation on them in the backend, and copy
 * the answer. The members hold the whole view state: actions and finished operations change them,
 * and refresh() redraws the widgets from them. An import goes from importFile() through
 * pickTask(), which waits for the dialog, to uploadTask(), which stores the backend's id; run()
 * builds a request from the stored ids and runTask() keeps the reply's text. Uploads and runs pass
 * through busyCall() and the runner, and selecting, importing, running and copying do nothing
 * while one is under way. After a co_await, a task must check that its operation is live before it
 * touches the panel.
 */
#include "app/features/floating_ui/widgets/panels/document_reader_panel.h"

#include "app/core/api/brindlex_api.h"
#include "app/core/api/upload_source.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/core/window/file_dialog_service.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/panels/analysis_frame.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_frame.h"
#include "app/providers.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace quillon {

namespace {

// Size before the UI scale is applied in refresh().
constexpr int kFileIconSize = 16;
constexpr char kReaderKind[] = "reader";
const QString kIntroHint = QStringLiteral("Pick a tool, then choose the file. Answers come from that file only.");
const QString kChooseFile = QStringLiteral("Choose DOCX, PDF, or TXT");
const QString kChooseOther = QStringLiteral("Choose the other version");

// Built from the operation table, so the ids the picker offers are the ones selectAction()
// accepts.
std::vector<MiniAppOption> pickerOptions() {
    std::vector<MiniAppOption> options;
    for (const ReaderOperation& op : readerOperations()) {
        options.push_back({.id = op.id, .label = op.label, .description = op.description, .icon = op.icon});
    }
    return options;
}

}  // namespace

// The one table behind the picker, the button labels and the requests. An id is also the last part
// of the request path: "ask" is posted to /api/v1/reader/ask, so renaming one changes the endpoint
// called. The first entry is the fallback of readerOperation(). The vector is built on the first
// call and lives until the program ends, so references into it stay valid.
const std::vector<ReaderOperation>& readerOperations() {
    static const std::vector<ReaderOperation> operations = {
        {QStringLiteral("summarise"), QStringLiteral("Summarise"), QStringLiteral("A short read of the file"),
         Icon::summarizeOutlined, QStringLiteral("Summarise"), QStringLiteral("Summarising")},
        {QStringLiteral("ask"), QStringLiteral("Ask a question"), QStringLiteral("Answer from the file text"),
         Icon::questionAnswerOutlined, QStringLiteral("Answer question"), QStringLiteral("Reading for an answer")},
        {QStringLiteral("extract"), QStringLiteral("Points, dates, obligations"),
         QStringLiteral("Pull out what the file states"), Icon::checklistOutlined, QStringLiteral("Extract points"),
         QStringLiteral("Extracting points")},
        {QStringLiteral("review"), QStringLiteral("Missing and inconsistencies"),
         QStringLiteral("What is unclear or missing"), Icon::factCheckOutlined, QStringLiteral("Review document"),
         QStringLiteral("Reviewing document")},
        {QStringLiteral("compare"), QStringLiteral("Compare two versions"), QStringLiteral("What was added or removed"),
         Icon::compareArrows, QStringLiteral("Compare versions"), QStringLiteral("Comparing versions")},
    };
    return operations;
}

// An unknown or empty id gives the first entry, "summarise", so a caller that must tell the two
// apart has to compare the returned id with its own, as selectAction() does.
const ReaderOperation& readerOperation(const QString& id) {
    const auto& all = readerOperations();
    const auto found = std::ranges::find(all, id, &ReaderOperation::id);
    return found == all.end() ? all.front() : *found;
}

// The starting action goes through the table, so _action names a known operation from the
// beginning. It is read from _arguments, not from the moved-from parameter, so _arguments must
// stay declared before _action.
DocumentReaderPanel::DocumentReaderPanel(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : QWidget(parent),
      _ref(ref),
      _arguments(std::move(arguments)),
      _runner([this] { refresh(); }),
      _action(readerOperation(_arguments.initialAction).id) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _frame = new AnalysisFrame(this);
    column->addWidget(_frame);

    _intro = new OverlayHint({.text = kIntroHint}, _frame);
    _picker = new MiniAppPicker({.options = pickerOptions(),
                                 .selectedId = _action,
                                 .onSelected = [this](const QString& id) { selectAction(id); },
                                 .key = QStringLiteral("reader-action")},
                                _frame);
    // Text and icon are left to refresh(), which swaps the prompt for the file's name once there
    // is one.
    _fileButton = makeStyledButton(QString(), QStringLiteral("reader-file"), ButtonStyle::outlined, _frame);
    connect(_fileButton, &QPushButton::clicked, this, [this] { importFile(false); });
    _question = new QLineEdit(_frame);
    _question->setObjectName(QStringLiteral("reader-question"));
    _question->setPlaceholderText(QStringLiteral("Question"));
    _question->setAccessibleName(QStringLiteral("Question"));
    // A line edit gets its mouse presses itself, so the filter goes on the widget directly.
    _question->installEventFilter(this);
    _otherButton = makeStyledButton(QString(), QStringLiteral("reader-other-file"), ButtonStyle::outlined, _frame);
    connect(_otherButton, &QPushButton::clicked, this, [this] { importFile(true); });
    _group = new OverlayFormGroup(_frame);
    _runButton = new OverlayPrimaryAction(_frame);
    // Must come last, since it uses the widgets made above.
    refresh();
}

// The field outlives this class's part of the object, being deleted by the QWidget destructor, so
// the filter is taken off first.
DocumentReaderPanel::~DocumentReaderPanel() { _question->removeEventFilter(this); }

void DocumentReaderPanel::selectAction(const QString& id) {
    if (busy()) return;
    const QString chosen = readerOperation(id).id;
    // An unknown id is ignored instead of switching to the fallback: "foo" comes back as
    // "summarise", which differs from "foo". Choosing the current action again does nothing
    // either.
    if (chosen != id || chosen == _action) return;
    _action = chosen;
    refresh();
}

// False fills the main file, which is also the left side of a comparison; true fills the right
// side. The dialog is only watched, not started as an operation, so the panel stays usable while
// it is open.
void DocumentReaderPanel::importFile(bool otherVersion) {
    if (busy()) return;
    runDetached(pickTask(_runner.watch(), otherVersion));
}

QCoro::Task<> DocumentReaderPanel::pickTask(OperationRunner::Operation watch, bool otherVersion) {
    // Kept in the coroutine's frame, so the service lives until the dialog has answered.
    const std::shared_ptr<FileDialogService> dialogs = _ref.get(fileDialogProvider);
    std::vector<FileTypeGroup> groups;
    groups.push_back({.label = QStringLiteral("Documents"),
                      .extensions = {QStringLiteral("docx"), QStringLiteral("pdf"), QStringLiteral("txt")}});
    const std::optional<QString> path = co_await dialogs->openFile(std::move(groups));
    // A cancelled dialog changes nothing; so does a panel that went or turned busy meanwhile.
    if (!watch.live() || !path || path->isEmpty() || busy()) co_return;
    const QString picked = *path;
    // The path is copied into the lambda and again into uploadTask()'s own parameters, so the task
    // does not depend on the lambda or on this frame still existing.
    busyCall([this, picked, otherVersion](OperationRunner::Operation op) { return uploadTask(op, picked, otherVersion); });
}

QCoro::Task<> DocumentReaderPanel::uploadTask(OperationRunner::Operation op, QString path, bool otherVersion) {
    // Held for the call, so a container torn down meanwhile cannot free the client under it.
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    // The backend is told the file's name only, never where it lives on this machine.
    const StoredUpload upload =
        co_await api->importAnalysis(UploadSource::fromFile(path), uploadNameOf(path).toStdString(), kReaderKind);
    // The panel may be gone or the operation overtaken after the wait, so no member is touched
    // before this check.
    if (!op.live()) co_return;
    const QString id = QString::fromStdString(upload.id());
    if (id.isEmpty()) {
        // Taking it would show the file as imported and then refuse every run.
        _message = QString::fromUtf8(kReaderNoCopyKeptMessage);
        // Leaves the id and name of an earlier import in place, so a later run still uses that
        // file.
        co_return;
    }
    // A reply that names no file keeps the name the user picked.
    QString name = QString::fromStdString(upload.filename());
    if (name.isEmpty()) name = uploadNameOf(path);
    (otherVersion ? _rightFileId : _fileId) = id;
    (otherVersion ? _rightFileName : _fileName) = name;
    // No refresh() follows here; the runner was given one in the constructor for redrawing.
    _message = QStringLiteral("Imported ") + name + QStringLiteral(". The file is kept only as a temporary copy.");
}

void DocumentReaderPanel::run() {
    if (busy()) return;
    // Only the main file is checked here, before any request. No operation starts on this path, so
    // the message needs its own refresh() to appear.
    if (_fileId.isEmpty()) {
        _message = QString::fromUtf8(kReaderImportFirstMessage);
        refresh();
        return;
    }
    // The backend decides about an empty question or a missing other version.
    Json body = Json::object();
    // The request's shape depends on the action. With main file "a1", "compare" sends left_id "a1"
    // and right_id, "ask" with " When? " sends file_id "a1" and question "When?", and the other
    // actions send file_id alone.
    if (_action == QStringLiteral("compare")) {
        body["left_id"] = _fileId.toStdString();
        body["right_id"] = _rightFileId.toStdString();
    } else {
        body["file_id"] = _fileId.toStdString();
        if (_action == QStringLiteral("ask")) body["question"] = _question->text().trimmed().toStdString();
    }
    const QString action = _action;
    busyCall([this, action, body](OperationRunner::Operation op) { return runTask(op, action, body); });
}

// Takes its arguments by value because they must last across the wait. The previous result stays
// until a reply replaces it, so a failed run leaves the old text under the failure message.
QCoro::Task<> DocumentReaderPanel::runTask(OperationRunner::Operation op, QString action, Json body) {
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    const AnalysisResult result =
        co_await api->postAnalysis("/api/v1/reader/" + action.toStdString(), std::move(body));
    if (!op.live()) co_return;
    _result = QString::fromStdString(result.previewText());
    _message = QString::fromUtf8(kReaderDoneMessage);
}

// Common start of uploads and runs. The message is cleared before the runner starts, so an old
// notice does not stand beside the new work; _result is left alone. A failure ends up as the
// message.
void DocumentReaderPanel::busyCall(OperationRunner::Body body) {
    _message.clear();
    _runner.start(std::move(body), [this](const OperationRunner::Failure& failure) { _message = failure.message; });
}

void DocumentReaderPanel::copy() {
    if (busy()) return;
    // A result of white space only counts as none, but a real one is copied untrimmed.
    if (_result.trimmed().isEmpty()) {
        _message = QString::fromUtf8(kRunBeforeCopyMessage);
    } else {
        QGuiApplication::clipboard()->setText(_result);
        _message = QStringLiteral("Copied.");
    }
    refresh();
}

bool DocumentReaderPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _question && event->type() == QEvent::MouseButtonPress && _arguments.onFieldTap) {
        // Called through a copy, so the callable lasts until it returns. The press then goes on to
        // the field, which still handles it.
        auto onFieldTap = _arguments.onFieldTap;
        onFieldTap();
    }
    return QWidget::eventFilter(watched, event);
}

// Redraws everything from the members and can be called at any time after construction. Code that
// changes _action or _message outside an operation has to call it, or the change stays unseen.
void DocumentReaderPanel::refresh() {
    const bool idle = !busy();
    const ReaderOperation& op = readerOperation(_action);
    const QColor iconColor = Theme::current().colors().primary;
    // The file icons grow with the UI scale, as the buttons' labels do.
    const int fileIcon = Theme::current().scaled(kFileIconSize);
    for (QPushButton* button : {_fileButton, _otherButton}) button->setIconSize(QSize(fileIcon, fileIcon));

    // Applied again in full, including the callback, with the picker disabled during work so the
    // action cannot change under a running request.
    _picker->apply({.options = pickerOptions(),
                    .selectedId = _action,
                    .onSelected = [this](const QString& id) { selectAction(id); },
                    .enabled = idle,
                    .key = QStringLiteral("reader-action")});
    _fileButton->setText(_fileName.isEmpty() ? kChooseFile : _fileName);
    _fileButton->setIcon(Icons::icon(Icon::uploadFile, iconColor, fileIcon));
    _fileButton->setEnabled(idle);
    _otherButton->setText(_rightFileName.isEmpty() ? kChooseOther : _rightFileName);
    _otherButton->setIcon(Icons::icon(Icon::uploadFile, iconColor, fileIcon));
    _otherButton->setEnabled(idle);

    // The order here is the order given to the form group. The question belongs to "ask" and the
    // second file to "compare".
    std::vector<QWidget*> children = {_intro, _picker, _fileButton};
    if (_action == QStringLiteral("ask")) {
        children.push_back(_question);
    } else {
        // A widget left out of the list still exists, so it is hidden explicitly. Its text is kept
        // and is there again when the user returns to "ask".
        _question->hide();
    }
    if (_action == QStringLiteral("compare")) {
        children.push_back(_otherButton);
    } else {
        _otherButton->hide();
    }
    _group->apply({.title = QStringLiteral("File to read"), .children = std::move(children)});

    // While busy the button gets an empty callback, so a second press has nothing to call; run()
    // checks busy() as well.
    _runButton->apply({.label = op.runLabel,
                       .busyLabel = op.busyLabel,
                       .onPressed = idle ? std::function<void()>([this] { run(); }) : std::function<void()>(),
                       .busy = !idle,
                       .tonal = false,
                       .key = QStringLiteral("reader-run")});

    // Comes after the group and the run button have been brought up to date, since the frame takes
    // both as its content. Its copy control leads back to copy().
    _frame->apply({.title = QStringLiteral("Document Reader"),
                   .icon = Icon::menuBookOutlined,
                   .onBack = _arguments.onBack,
                   .busy = !idle,
                   .busyLabel = op.busyLabel,
                   .message = _message,
                   .result = _result,
                   .onFieldTap = _arguments.onFieldTap,
                   .onCopy = [this] { copy(); },
                   .children = {_group},
                   .actions = {_runButton},
                   .showHeader = false});
}

}  // namespace quillon
