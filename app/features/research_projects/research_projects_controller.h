// ResearchProjectsController: the state and the backend operations of the
// research projects workspace — the project list, opening, creating and saving
// a project's framing, attaching a document, adding a note or a revision task,
// running a catalog tool with the project as context and saving its result as
// an output. It holds one ResearchProjectsState and publishes a new snapshot on
// every change; the workspace view applies them and calls the operations.
//
// One operation at a time (an OperationRunner that ignores a start while busy):
// an operation started while another runs does nothing, so a double press posts
// once; the view's controls are disabled meanwhile. The busy flag holds from an
// operation's start to its end, also across the reload that several of them run
// at the end. Every failure ends the operation with its message in the error
// line and clears the progress status it set; the typed texts and earlier
// results stay. A success clears the error line.
//
// The backend calls are the typed operations of ResearchProjectsApi: a project
// reply that is not an object is refused there ("The backend sent no project.")
// and the open project stays.
//
// The backend client is read from the container at each call. Owned by the
// workspace view; a reply that arrives after the controller is gone changes
// nothing. UI thread only.
#pragma once

#include "app/core/api/research_projects_api.h"
#include "app/core/kit/json.h"
#include "app/core/kit/observable.h"
#include "app/core/kit/operation_runner.h"
#include "app/core/kit/provider_container.h"
#include "app/features/research_projects/research_projects_state.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace quillon {

class BrindlexApi;

inline constexpr char kLoadingProjectsStatus[] = "Loading projects…";
inline constexpr char kOpeningProjectStatus[] = "Opening project…";
inline constexpr char kUploadingStatus[] = "Uploading…";
inline constexpr char kEnterProjectTitleMessage[] = "Enter a project title.";
inline constexpr char kReviewerPairMissingMessage[] =
    "This tool needs reviewer/supervisor comments and revision evidence.";
inline constexpr char kDeduplicatedStatus[] = "Reused identical prior analysis (no duplicate job).";
inline constexpr char kResultReadyStatus[] = "Result ready below — scroll if needed, then Save or Copy.";
inline constexpr char kNoResultTextStatus[] = "Tool finished but returned no text — open History.";
inline constexpr char kOverviewSavedStatus[] = "Overview saved.";
inline constexpr char kOutputSavedStatus[] = "Output saved to project.";
inline constexpr char kCopiedResultStatus[] = "Copied result to clipboard.";
inline constexpr char kProjectLlmUnavailable[] =
    "AI provider unavailable. Deterministic compute tools still run in this "
    "project.";
inline constexpr char kResearchFilesLabel[] = "Research files";

class ResearchProjectsController {
public:
    using Listener = Observable<ResearchProjectsState>::Listener;

    explicit ResearchProjectsController(ProviderContainer& ref);
    ~ResearchProjectsController();
    ResearchProjectsController(const ResearchProjectsController&) = delete;
    ResearchProjectsController& operator=(const ResearchProjectsController&) = delete;

    const ResearchProjectsState& state() const { return _state.value(); }
    [[nodiscard]] ListenerHandle listen(Listener listener) { return _state.listen(std::move(listener)); }

    // --- Local changes (ignored while busy, as the view's controls are) ---
    void setField(ProjectField field, QString text);
    void setTab(const QString& tab);
    // The category filter; a category that lacks the chosen tool moves it to its
    // first tool.
    void pickCategory(ProjectToolCategory category);
    // The tool; a category filter that lacks it becomes `all`.
    void pickTool(const QString& appId);
    void setUseProjectContext(bool on);
    void setAbstractStyle(const QString& style);
    void dismissResult();
    // A message of the view's own (copy, download); allowed while busy.
    void showStatus(const QString& status);

    // --- Backend operations (each does nothing while another runs) ---
    void loadList();
    void open(const QString& id);
    void create();
    void saveOverview();
    void uploadDocument();
    void addNote();
    void addTask();
    void runTool();
    void saveOutput();

private:
    using Operation = OperationRunner::Operation;

    // Publishes `change` applied to the current state.
    void _update(const std::function<void(ResearchProjectsState&)>& change);
    // Starts `body` unless busy: busy and the changes of `begin` in one snapshot;
    // a status that `begin` sets is the progress line a failure clears.
    bool _start(const std::function<void(ResearchProjectsState&)>& begin, OperationRunner::Body body);
    void _fail(const OperationRunner::Failure& failure);

    BrindlexApi& _client();
    ResearchProjectsApi _api() { return ResearchProjectsApi(_client()); }

    QCoro::Task<> _loadListStep(Operation op);
    // Fetches the project and applies it; the reply must be an object.
    // `resetView`: a change of project shows its overview and drops the last
    // result.
    QCoro::Task<> _openStep(Operation op, QString id, bool resetView);

    QCoro::Task<> _loadListBody(Operation op);
    QCoro::Task<> _openBody(Operation op, QString id);
    QCoro::Task<> _createBody(Operation op, QString title);
    QCoro::Task<> _saveOverviewBody(Operation op, QString id, ProjectFraming framing);
    QCoro::Task<> _uploadBody(Operation op, QString id);
    QCoro::Task<> _noteBody(Operation op, QString id, QString note);
    QCoro::Task<> _taskBody(Operation op, QString id, QString task);
    QCoro::Task<> _runBody(Operation op, QString id, QString appId, QString label, bool useProjectContext,
                           Json inputs);
    QCoro::Task<> _saveOutputBody(Operation op, QString id, ProjectOutputDraft output);

    ProviderContainer& _ref;
    Observable<ResearchProjectsState> _state{ResearchProjectsState{}};
    // The in-progress status of the running operation, cleared by a failure while
    // it still shows.
    QString _progress;
    // Last: it is destroyed first, so no operation outlives the state it changes.
    OperationRunner _runner;
};

}  // namespace quillon
