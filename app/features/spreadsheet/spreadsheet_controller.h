// SpreadsheetController: the state and the work of the spreadsheet workspace: the tool catalogue,
// the tool, option and workbook choices, importing workbooks with the inspect after them, the
// plan, the execution that writes the result into a new file (never the upload), and its
// download. It holds one SpreadsheetState and publishes a new snapshot on every change; the
// workspace view applies them and calls the operations.
//
// One operation at a time through an OperationRunner that ignores a press while busy (an import
// with the inspect after it, an inspect, a plan, an execution, a download): while one runs, every
// choice and operation is refused, and a refused workbook, worksheet or option choice publishes the state unchanged so
// the control that asked shows it again. No failure leaves it busy: the backend's refusal shows
// its message, a reply of the wrong shape kUnreadableReplyMessage, a file that cannot be written
// "Could not save <path>."; workbooks, choices and earlier results stay.
//
// The catalogue is asked for by loadTools(), outside the busy frame; any failure of it is silent
// and the built-in tools stay. A catalogue that arrives while an operation runs waits until it
// ends, and one that changes the chosen tool or an option value drops the plan as a tool choice
// does, so Create file never runs something nobody reviewed.
//
// The backend client and the file dialogs are read from the container at each call. Owned by the
// workspace view; a reply that arrives after the controller is gone changes nothing. UI thread
// only.
#pragma once

#include "app/core/api/records/sheet_change_request.h"
#include "app/core/kit/liveness.h"
#include "app/core/kit/observable.h"
#include "app/core/kit/operation_runner.h"
#include "app/features/spreadsheet/spreadsheet_state.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quillon {

class BrindlexApi;
class ProviderContainer;

inline constexpr char kSheetsAddWorkbookFirst[] = "Add a workbook first.";
inline constexpr char kSheetsDescribeFirst[] = "Describe the operation first.";
inline constexpr char kSheetsCheckingLabel[] = "Checking the sheet";
inline constexpr char kSheetsCreatingLabel[] = "Creating the file";
inline constexpr char kSheetsInspected[] = "Workbook inspected. The upload was not changed.";
inline constexpr char kSheetsReviewResult[] =
    "Review the result below. Create file writes a new copy and leaves the upload unchanged.";
inline constexpr char kSheetsPlanNeedsMore[] = "This plan needs something else before a file can be created.";
inline constexpr char kSheetsCopySaved[] = "Copy saved. The upload was not changed.";
inline constexpr char kSheetsDownloadCancelled[] = "Download was cancelled.";
inline constexpr char kSheetsDefaultPlanName[] = "spreadsheet-plan.xlsx";
inline constexpr char kSheetsDefaultResultName[] = "spreadsheet-result.xlsx";

class SpreadsheetController {
public:
    using Listener = Observable<SpreadsheetState>::Listener;

    // `contextToolId`: the shell's context tool id, or "" for a statistics tool; mapped to a sheet
    // tool.
    SpreadsheetController(ProviderContainer& ref, const QString& contextToolId);
    ~SpreadsheetController();
    SpreadsheetController(const SpreadsheetController&) = delete;
    SpreadsheetController& operator=(const SpreadsheetController&) = delete;

    const SpreadsheetState& state() const { return _state.value(); }
    [[nodiscard]] ListenerHandle listen(Listener listener) { return _state.listen(std::move(listener)); }

    // Asks the backend for its tool catalogue (once, right after opening).
    void loadTools();

    // --- Choices ---
    void chooseTool(const QString& id);
    void chooseActive(int index);
    void chooseSecond(int index);
    void chooseWorksheet(const QString& sheet);
    void chooseOption(const QString& name, const QString& value);

    // --- Operations; `instruction` is the job as the user describes it ---
    void importFiles();
    void reviewPlan(const QString& instruction);
    void createFile(const QString& instruction);
    void download();

private:
    using Change = std::function<void(SpreadsheetState&)>;

    // Publishes `change` applied to the current state.
    void update(const Change& change);
    // Publishes the state unchanged, so a control that asked for a refused choice shows it again.
    void republish();
    // Puts a catalogue that waited in place; a changed tool or option values drop the plan.
    void applyPendingTools(SpreadsheetState& s);
    BrindlexApi& api();
    void start(OperationRunner::Body body);
    SheetChangeRequest changeRequest(const QString& instruction) const;

    QCoro::Task<> loadToolsTask(Liveness::Token life);
    QCoro::Task<> pickTask(OperationRunner::Operation watch);
    QCoro::Task<> importTask(OperationRunner::Operation op, QStringList paths);
    QCoro::Task<> inspectTask(OperationRunner::Operation op, bool keepStatus);
    QCoro::Task<> planTask(OperationRunner::Operation op, SheetChangeRequest request);
    QCoro::Task<> executeTask(OperationRunner::Operation op, SheetChangeRequest request);
    QCoro::Task<> downloadTask(OperationRunner::Operation op, QString fileId, QString filename);

    ProviderContainer& _ref;
    Observable<SpreadsheetState> _state;
    // A catalogue that arrived while an operation ran, applied when it ends.
    std::optional<std::vector<SheetTool>> _pendingTools;
    OperationRunner _runner;
    Liveness _life;
};

}  // namespace quillon
