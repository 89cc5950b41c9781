/*
 * Runs the research projects workspace: setters change a copy of the state and publish it, while
 * backend work runs one operation at a time through _start. An operation checks its input,
 * publishes busy with its first changes, then awaits the backend in a coroutine body and publishes
 * the reply. Bodies share _openStep and _loadListStep to reload what the backend now holds, and
 * test their Operation after an await before they touch the state again. _progress remembers the
 * operation's own status line, so that _fail can clear that line but leave any other status.
 */
#include "app/features/research_projects/research_projects_controller.h"

#include "app/core/api/brindlex_api.h"
#include "app/core/api/error_codes.h"
#include "app/core/api/records/research_project_record.h"
#include "app/core/api/records/stored_upload.h"
#include "app/core/kit/operation_runner.h"
#include "app/core/kit/text.h"
#include "app/core/window/file_dialog_service.h"
#include "app/features/research_projects/project_tool_catalog.h"
#include "app/providers.h"

#include <algorithm>

namespace quillon {

namespace {

constexpr char kReaderArea[] = "reader";
constexpr char kSheetsArea[] = "sheets";

QString trimmed(const QString& text) { return trimWhiteSpace(text); }

std::string utf8(const QString& text) { return text.toStdString(); }

// Decides by the name's ending alone, in any letter case: "Trial.XLSX" counts, "trial.csv.txt"
// does not. The answer sets both the import area and the document kind the file is attached as.
bool isSpreadsheetName(const QString& name) {
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".csv")) || lower.endsWith(QLatin1String(".xlsx"));
}

// Takes what follows the last slash or backslash: in "C:\data\trial.csv" the last separator is at
// index 7, so mid(8) gives "trial.csv". With no separator both searches give -1 and mid(0) returns
// the whole text.
QString fileNameOf(const QString& path) {
    const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(separator + 1);
}

}  // namespace

// The container is held by reference, so it must outlive the controller; services are read from it
// when an operation needs them.
ResearchProjectsController::ResearchProjectsController(ProviderContainer& ref)
    : _ref(ref),
      _runner(
          [this] {
              // The start publishes busy with the operation's first changes; only the end is
              // published here (a failure has already published it with its message).
              if (!_runner.busy() && state().busy) _update([](ResearchProjectsState& s) { s.busy = false; });
          },
          OperationRunner::Policy::ignoreWhileBusy) {}

ResearchProjectsController::~ResearchProjectsController() = default;

// Changes a copy and publishes it whole, so all edits of one call appear together. The project and
// its list sit behind shared pointers to const data, so the copy does not duplicate their JSON.
void ResearchProjectsController::_update(const std::function<void(ResearchProjectsState&)>& change) {
    ResearchProjectsState next = state();
    change(next);
    _state.set(std::move(next));
}

// --- Local changes ---

void ResearchProjectsController::setField(ProjectField field, QString text) {
    // Edits are refused while an operation runs, so the form that a reload compares with
    // loadedFraming cannot change under it. An unchanged text is not published again.
    if (state().busy || state().field(field) == text) return;
    _update([&](ResearchProjectsState& s) { s.field(field) = std::move(text); });
}

void ResearchProjectsController::setTab(const QString& tab) {
    if (state().busy || state().tab == tab) return;
    _update([&](ResearchProjectsState& s) { s.tab = tab; });
}

void ResearchProjectsController::pickCategory(ProjectToolCategory category) {
    if (state().busy) return;
    _update([&](ResearchProjectsState& s) {
        s.category = category;
        const QList<ProjectToolEntry> tools = projectToolsFor(category);
        const bool holds =
            std::any_of(tools.begin(), tools.end(), [&](const ProjectToolEntry& e) { return e.id == s.appId; });
        // A tool the new category also holds stays chosen; otherwise the category's first tool
        // replaces it. Switching to design keeps "qx_bias_validity_checker", but an id the design
        // table lacks becomes "qx_research_question_builder". An empty list leaves the choice
        // alone.
        if (!tools.isEmpty() && !holds) s.appId = tools.front().id;
    });
}

// The id is stored without a catalog check. If the current category does not hold the tool, the
// filter widens to `all`, so that it does not hide the chosen tool.
void ResearchProjectsController::pickTool(const QString& appId) {
    if (state().busy) return;
    _update([&](ResearchProjectsState& s) {
        s.appId = appId;
        if (s.category == ProjectToolCategory::all) return;
        const QList<ProjectToolEntry> tools = projectToolsFor(s.category);
        const bool holds =
            std::any_of(tools.begin(), tools.end(), [&](const ProjectToolEntry& e) { return e.id == appId; });
        if (!holds) s.category = ProjectToolCategory::all;
    });
}

void ResearchProjectsController::setUseProjectContext(bool on) {
    if (state().busy || state().useProjectContext == on) return;
    _update([&](ResearchProjectsState& s) { s.useProjectContext = on; });
}

void ResearchProjectsController::setAbstractStyle(const QString& style) {
    if (state().busy) return;
    const QString value = style.isEmpty() ? QString::fromUtf8(kAbstractStructured) : style;
    if (state().abstractStyle == value) return;
    _update([&](ResearchProjectsState& s) { s.abstractStyle = value; });
}

void ResearchProjectsController::dismissResult() {
    if (state().busy) return;
    _update([](ResearchProjectsState& s) {
        s.resultText.reset();
        s.lastAnalysisId.reset();
        s.resultLabel.reset();
        s.resultAppId.reset();
    });
}

// Has no busy check, unlike the setters above. A text that differs from _progress survives a later
// failure of the running operation.
void ResearchProjectsController::showStatus(const QString& status) {
    _update([&](ResearchProjectsState& s) { s.status = status; });
}

// --- The operation frame ---

bool ResearchProjectsController::_start(const std::function<void(ResearchProjectsState&)>& begin,
                                        OperationRunner::Body body) {
    // Refused before any change: publishing first would overwrite the status and _progress of the
    // operation still running.
    if (_runner.busy()) return false;
    const QString before = state().status;
    // begin runs here, before _start returns, so it may capture the caller's locals by reference.
    // The body can outlive the call, so its lambdas copy what they need.
    _update([&](ResearchProjectsState& s) {
        s.busy = true;
        begin(s);
        // Only a status the operation set itself is its progress line.
        _progress = s.status == before ? QString() : s.status;
    });
    return _runner.start(std::move(body), [this](const OperationRunner::Failure& failure) { _fail(failure); });
}

// Clears busy in the same publish as the error, so the runner's end callback finds the state idle
// and publishes nothing more. kLlmNotConfiguredCode gets the workspace's own text; other failures
// show the message they carry.
void ResearchProjectsController::_fail(const OperationRunner::Failure& failure) {
    const QString shown =
        failure.code == kLlmNotConfiguredCode ? QString::fromUtf8(kProjectLlmUnavailable) : failure.message;
    _update([&](ResearchProjectsState& s) {
        s.busy = false;
        s.error = shown;
        // Only the operation's own progress line goes. After a failed addNote call, which set
        // none, the earlier status stays beside the error.
        if (!_progress.isEmpty() && s.status == _progress) s.status.clear();
    });
}

BrindlexApi& ResearchProjectsController::_client() { return _ref.read(apiClientProvider); }

// --- Steps shared by the operations ---

QCoro::Task<> ResearchProjectsController::_loadListStep(Operation op) {
    // Set here as well as in _start, because after a create this step begins with no progress line
    // of its own; a failed list call then clears the loading text.
    _progress = QString::fromUtf8(kLoadingProjectsStatus);
    if (state().status != _progress) _update([this](ResearchProjectsState& s) { s.status = _progress; });
    ResearchProjectsApi api = _api();
    std::vector<Json> list = co_await api.listProjects();
    if (!op) co_return;
    auto entries = std::make_shared<const std::vector<Json>>(std::move(list));
    _update([&](ResearchProjectsState& s) {
        s.status = QString::number(entries->size()) + QStringLiteral(" project(s)");
        s.error.reset();
        s.projects = entries;
    });
}

// Fetches the project and merges it into the state. The id is taken by value so that the coroutine
// frame keeps it across the await. Only open passes resetView as true; the reloads after a note,
// task, upload, run or saved output keep the tab and the result.
QCoro::Task<> ResearchProjectsController::_openStep(Operation op, QString id, bool resetView) {
    ResearchProjectsApi api = _api();
    Json reply = co_await api.project(id);
    if (!op) co_return;
    auto project = std::make_shared<const Json>(std::move(reply));
    _update([&](ResearchProjectsState& s) {
        // Compared before selectedId is overwritten below; after that the two would be equal.
        const bool changed = s.selectedId != id;
        const ProjectFraming framing = projectFraming(*project);
        // loadedFraming is what the backend last gave, so a field that differs from it holds an
        // edit. With "A" loaded, "B" typed and "C" in the reply, "B" stays; with "A" still in the
        // form, "C" replaces it.
        for (std::size_t i = 0; i < kFramingFieldCount; ++i) {
            // Another project replaces the whole form; a reload keeps what the user
            // is editing.
            if (changed || s.fields[i] == s.loadedFraming[i]) s.fields[i] = framing[i];
        }
        // Must follow the loop, which compares against the previous framing.
        s.loadedFraming = framing;
        s.project = project;
        s.selectedId = id;
        s.error.reset();
        if (resetView && changed) {
            s.tab = QString::fromUtf8(kTabOverview);
            s.resultText.reset();
            s.lastAnalysisId.reset();
            s.resultLabel.reset();
            s.resultAppId.reset();
            s.status =
                QStringLiteral("Opened ") + recordTextOrNone(*project, "title").value_or(QStringLiteral("Project"));
        }
    });
}

// --- Operations ---

void ResearchProjectsController::loadList() {
    _start(
        [](ResearchProjectsState& s) {
            s.error.reset();
            s.status = QString::fromUtf8(kLoadingProjectsStatus);
        },
        [this](Operation op) { return _loadListBody(op); });
}

QCoro::Task<> ResearchProjectsController::_loadListBody(Operation op) { co_await _loadListStep(op); }

void ResearchProjectsController::open(const QString& id) {
    if (isBlank(id)) return;
    const bool changed = state().selectedId != id;
    _start(
        [&](ResearchProjectsState& s) {
            s.error.reset();
            // A reload of the open project sets no progress text, since _openStep publishes a
            // closing status only when the project changed.
            if (changed) s.status = QString::fromUtf8(kOpeningProjectStatus);
        },
        [this, id](Operation op) { return _openBody(op, id); });
}

QCoro::Task<> ResearchProjectsController::_openBody(Operation op, QString id) {
    co_await _openStep(op, id, true);
}

void ResearchProjectsController::create() {
    if (state().busy) return;
    const QString title = trimmed(state().field(ProjectField::title));
    if (title.isEmpty()) {
        _update([](ResearchProjectsState& s) { s.error = QString::fromUtf8(kEnterProjectTitleMessage); });
        return;
    }
    _start([](ResearchProjectsState& s) { s.error.reset(); },
           [this, title](Operation op) { return _createBody(op, title); });
}

QCoro::Task<> ResearchProjectsController::_createBody(Operation op, QString title) {
    // A new project starts with its own framing: the open project's texts in the
    // form are not copied into it, and the form then shows what the backend made.
    ResearchProjectsApi api = _api();
    Json reply = co_await api.createProject(title);
    if (!op) co_return;
    auto project = std::make_shared<const Json>(std::move(reply));
    _update([&](ResearchProjectsState& s) {
        s.project = project;
        s.selectedId = projectEntryId(*project);
        const ProjectFraming framing = projectFraming(*project);
        // No comparison with loadedFraming here: every framing field is taken from the new
        // project, edited or not. Fields past kFramingFieldCount keep their text.
        for (std::size_t i = 0; i < kFramingFieldCount; ++i) s.fields[i] = framing[i];
        s.loadedFraming = framing;
        s.tab = QString::fromUtf8(kTabOverview);
        s.resultText.reset();
        s.lastAnalysisId.reset();
        s.resultLabel.reset();
        s.resultAppId.reset();
        s.error.reset();
        s.status = QStringLiteral("Created ") + recordTextOrNone(*project, "title").value_or(title);
    });
    // The new project is already published, so it stays open if the list reload fails, and the
    // failure just adds its error.
    co_await _loadListStep(op);
}

void ResearchProjectsController::saveOverview() {
    if (state().busy || !state().hasOpenProject()) return;
    ProjectFraming framing;
    for (std::size_t i = 0; i < kFramingFieldCount; ++i) framing[i] = trimmed(state().fields[i]);
    if (framing[static_cast<std::size_t>(ProjectField::title)].isEmpty()) {
        // A blank title would blank the record's name on the backend.
        _update([](ResearchProjectsState& s) { s.error = QString::fromUtf8(kEnterProjectTitleMessage); });
        return;
    }
    const QString id = *state().selectedId;
    _start([](ResearchProjectsState&) {},
           [this, id, framing](Operation op) { return _saveOverviewBody(op, id, framing); });
}

QCoro::Task<> ResearchProjectsController::_saveOverviewBody(Operation op, QString id, ProjectFraming framing) {
    ResearchProjectsApi api = _api();
    const std::optional<Json> reply = co_await api.saveFraming(id, std::move(framing));
    if (!op) co_return;
    _update([&](ResearchProjectsState& s) {
        // The reply is optional: without one the save still counts, but project and loadedFraming
        // keep their earlier values. The id check keeps the reply from replacing another project's
        // record.
        if (reply && s.selectedId == id) {
            s.project = std::make_shared<const Json>(*reply);
            s.loadedFraming = projectFraming(*reply);
        }
        s.status = QString::fromUtf8(kOverviewSavedStatus);
        s.error.reset();
    });
}

void ResearchProjectsController::uploadDocument() {
    if (state().busy || !state().hasOpenProject()) return;
    const QString id = *state().selectedId;
    // Busy from the dialog on: nothing else may start while the user is choosing
    // the file.
    _start([](ResearchProjectsState&) {}, [this, id](Operation op) { return _uploadBody(op, id); });
}

QCoro::Task<> ResearchProjectsController::_uploadBody(Operation op, QString id) {
    FileDialogService& dialogs = _ref.read(fileDialogProvider);
    std::vector<FileTypeGroup> groups = {
        FileTypeGroup{QString::fromUtf8(kResearchFilesLabel),
                      QStringList{QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("txt"),
                                  QStringLiteral("csv"), QStringLiteral("xlsx")}}};
    const std::optional<QString> path = co_await dialogs.openFile(std::move(groups));
    // A cancelled dialog ends the operation quietly, with status and error as they were.
    if (!op || !path) co_return;
    const QString name = fileNameOf(*path);
    const bool spreadsheet = isSpreadsheetName(name);
    // _start left _progress empty because no status was shown for the dialog. From here on a
    // failed import, attach or reload clears the uploading line.
    _progress = QString::fromUtf8(kUploadingStatus);
    _update([](ResearchProjectsState& s) { s.status = QString::fromUtf8(kUploadingStatus); });
    UploadSource source = UploadSource::fromFile(*path);
    std::string filename = utf8(name);
    std::string area = spreadsheet ? kSheetsArea : kReaderArea;
    const StoredUpload upload =
        co_await _client().importAnalysis(std::move(source), std::move(filename), std::move(area));
    if (!op) co_return;
    ResearchProjectsApi api = _api();
    const ProjectDocumentKind kind = spreadsheet ? ProjectDocumentKind::dataset : ProjectDocumentKind::paper;
    co_await api.attachDocument(id, QString::fromStdString(upload.id()), kind);
    if (!op) co_return;
    co_await _openStep(op, id, false);
    if (!op) co_return;
    // Set after the reload, so the uploading line stays until the project has been fetched again;
    // _openStep sets no status when resetView is false.
    _update([&](ResearchProjectsState& s) { s.status = QStringLiteral("Attached ") + name; });
}

void ResearchProjectsController::addNote() {
    if (state().busy || !state().hasOpenProject()) return;
    const QString note = trimmed(state().field(ProjectField::note));
    if (note.isEmpty()) return;
    const QString id = *state().selectedId;
    _start([](ResearchProjectsState&) {},
           [this, id, note](Operation op) { return _noteBody(op, id, note); });
}

QCoro::Task<> ResearchProjectsController::_noteBody(Operation op, QString id, QString note) {
    ResearchProjectsApi api = _api();
    co_await api.addNote(id, note);
    if (!op) co_return;
    // Cleared only once the backend call has succeeded: a failed call keeps the typed text for
    // another try, while a failed reload after it does not bring the text back.
    _update([](ResearchProjectsState& s) { s.field(ProjectField::note).clear(); });
    co_await _openStep(op, id, false);
}

void ResearchProjectsController::addTask() {
    if (state().busy || !state().hasOpenProject()) return;
    const QString task = trimmed(state().field(ProjectField::task));
    if (task.isEmpty()) return;
    const QString id = *state().selectedId;
    _start([](ResearchProjectsState&) {},
           [this, id, task](Operation op) { return _taskBody(op, id, task); });
}

QCoro::Task<> ResearchProjectsController::_taskBody(Operation op, QString id, QString task) {
    ResearchProjectsApi api = _api();
    co_await api.addTask(id, task);
    if (!op) co_return;
    _update([](ResearchProjectsState& s) { s.field(ProjectField::task).clear(); });
    co_await _openStep(op, id, false);
}

void ResearchProjectsController::runTool() {
    const ResearchProjectsState& s = state();
    if (s.busy || !s.hasOpenProject()) return;
    const QString appId = s.appId;
    const QString label = projectToolDisplayName(appId);
    const QString instruction = trimmed(s.field(ProjectField::instruction));
    const QString evidence = trimmed(s.field(ProjectField::evidence));
    Json inputs = Json::object();
    // These tools need both texts under keys of their own, so the instruction is not sent as
    // "text", and a missing one stops the run before it starts.
    if (s.needsReviewerPair()) {
        if (instruction.isEmpty() || evidence.isEmpty()) {
            _update([](ResearchProjectsState& n) { n.error = QString::fromUtf8(kReviewerPairMissingMessage); });
            return;
        }
        inputs["reviewer_comments"] = utf8(instruction);
        inputs["revision_evidence"] = utf8(evidence);
        if (s.useProjectContext) inputs["text"] = "";
    } else if (!instruction.isEmpty()) {
        inputs["text"] = utf8(instruction);
    }
    if (s.needsAbstractStyle()) inputs["abstract_style"] = utf8(s.abstractStyle);
    const bool useProjectContext = s.useProjectContext;
    const QString id = *s.selectedId;
    // The old result goes at once, while the label and app id already name the new run. If the run
    // fails, no older text is left that saveOutput could file under them.
    _start(
        [&](ResearchProjectsState& n) {
            n.error.reset();
            n.status = QStringLiteral("Running ") + label + QStringLiteral("…");
            n.resultText.reset();
            n.lastAnalysisId.reset();
            n.resultLabel = label;
            n.resultAppId = appId;
        },
        [this, id, appId, label, useProjectContext, inputs](Operation op) {
            return _runBody(op, id, appId, label, useProjectContext, inputs);
        });
}

QCoro::Task<> ResearchProjectsController::_runBody(Operation op, QString id, QString appId, QString label,
                                                   bool useProjectContext, Json inputs) {
    ResearchProjectsApi api = _api();
    const ResearchToolRun run = co_await api.runTool(id, appId, useProjectContext, std::move(inputs));
    if (!op) co_return;
    const std::optional<QString>& text = run.text();
    _update([&](ResearchProjectsState& s) {
        s.lastAnalysisId = run.analysisId();
        s.resultText = text;
        s.resultLabel = label;
        s.resultAppId = appId;
        s.tab = QString::fromUtf8(kTabRun);
        s.error.reset();
        if (run.deduplicated()) {
            s.status = QString::fromUtf8(kDeduplicatedStatus);
        } else {
            s.status = QString::fromUtf8(text ? kResultReadyStatus : kNoResultTextStatus);
        }
    });
    // The result stands even when the reload fails; the reload reports its own
    // failure.
    _progress.clear();
    co_await _openStep(op, id, false);
    if (!op) co_return;
    _update([](ResearchProjectsState& s) { s.tab = QString::fromUtf8(kTabRun); });
}

void ResearchProjectsController::saveOutput() {
    const ResearchProjectsState& s = state();
    if (s.busy || !s.hasOpenProject() || !s.resultText || s.resultText->isEmpty()) return;
    // The tool that produced the result, not the one chosen since.
    const QString appId = s.resultAppId.value_or(s.appId);
    const QString label = s.resultLabel.value_or(projectToolDisplayName(appId));
    // For a result labelled "Sample Size Planner" the title is "Approved: Sample Size Planner". A
    // result without an analysis id is sent with an empty one.
    ProjectOutputDraft output{.analysisId = s.lastAnalysisId.value_or(QString()),
                              .appId = appId,
                              .title = QStringLiteral("Approved: ") + label,
                              .content = *s.resultText};
    const QString id = *s.selectedId;
    _start([](ResearchProjectsState&) {},
           [this, id, output](Operation op) { return _saveOutputBody(op, id, output); });
}

QCoro::Task<> ResearchProjectsController::_saveOutputBody(Operation op, QString id, ProjectOutputDraft output) {
    ResearchProjectsApi api = _api();
    co_await api.saveOutput(id, std::move(output));
    if (!op) co_return;
    co_await _openStep(op, id, false);
    if (!op) co_return;
    // Comes after the reload, so the outputs tab opens on the fetched record. If the reload fails,
    // the save call has already succeeded, but tab and status stay as they were.
    _update([](ResearchProjectsState& s) {
        s.tab = QString::fromUtf8(kTabOutputs);
        s.status = QString::fromUtf8(kOutputSavedStatus);
    });
}

}  // namespace quillon
