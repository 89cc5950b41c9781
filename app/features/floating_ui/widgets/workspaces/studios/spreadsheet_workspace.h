// SpreadsheetWorkspace: the Sheets side of the data workspace. The user imports XLSX or CSV
// workbooks, picks one of the sheet tools, describes the job, has the backend plan it, reviews
// what will happen, approves it so the backend writes the result into a new file (never the
// upload), and downloads that file.
//
// One operation at a time through an OperationRunner (an import with the inspect after it, an
// inspect, a plan, an execution, a download): while one runs the import button, the tool list,
// the workbook, second-workbook, worksheet and option choices and the three actions take no
// input; the search and instruction fields stay editable, and the busy banner keeps the label
// of the last plan or execution. No failure leaves it busy: the backend's refusal shows its
// message, a reply of the wrong shape kUnreadableReplyMessage, a file that cannot be written
// "Could not save <path>."; workbooks, inputs and earlier results stay.
//
// The tool catalogue is asked for once, right after opening, outside the busy frame; any
// failure of it is silent and the built-in tools stay. A catalogue that arrives while an
// operation runs waits until it ends, and one that changes the chosen tool or an option value
// drops the plan as a tool choice does, so Create file never runs something nobody reviewed.
//
// Built by the data workspace under the key "sheets-" + the context tool id; keeps everything
// only while shown (uploads on the backend are not deleted). Owned by its parent widget; the
// provider container (backend client, file dialogs) outlives it. UI thread only.
#pragma once

#include "app/core/api/records/sheet_change_request.h"
#include "app/core/api/records/sheet_plan.h"
#include "app/core/kit/json.h"
#include "app/core/kit/liveness.h"
#include "app/core/kit/observable.h"
#include "app/core/kit/operation_runner.h"
#include "app/features/spreadsheet/sheet_tool.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quillon {

class Chip;
class ElidedLabel;
class FlowLayout;
class OverlayActions;
class OverlayBusyBanner;
class OverlayFormGroup;
class OverlayHeader;
class OverlayHint;
class OverlayPrimaryAction;
class OverlaySectionLabel;
class PanelDropDownField;
class ProviderContainer;
class SheetOptionField;
class SheetSelectedToolBar;
class SheetToolRow;
class GrowingTextField;

inline constexpr char kSheetsStartStatus[] =
    "Add a workbook, describe the job, then review the plan before a file is created.";
inline constexpr char kSheetsAddWorkbookFirst[] = "Add a workbook first.";
inline constexpr char kSheetsDescribeFirst[] = "Describe the operation first.";
inline constexpr char kSheetsReadingLabel[] = "Reading the workbook";
inline constexpr char kSheetsCheckingLabel[] = "Checking the sheet";
inline constexpr char kSheetsCreatingLabel[] = "Creating the file";
inline constexpr char kSheetsInspected[] = "Workbook inspected. The upload was not changed.";
inline constexpr char kSheetsReviewResult[] =
    "Review the result below. Create file writes a new copy and leaves the upload unchanged.";
inline constexpr char kSheetsPlanNeedsMore[] = "This plan needs something else before a file can be created.";
inline constexpr char kSheetsCopySaved[] = "Copy saved. The upload was not changed.";
inline constexpr char kSheetsDownloadCancelled[] = "Download was cancelled.";
inline constexpr char kSheetsMissingPiece[] = "This plan cannot be turned into a file until the missing piece is added.";
inline constexpr char kSheetsTwoWorkbooks[] = "This tool needs two workbooks. Ambiguous matches are left for review.";
inline constexpr char kSheetsDefaultPlanName[] = "spreadsheet-plan.xlsx";
inline constexpr char kSheetsDefaultResultName[] = "spreadsheet-result.xlsx";

class SpreadsheetWorkspace : public QWidget {
    Q_OBJECT

public:
    struct Arguments {
        std::function<void()> onBack = {};
        std::function<void()> onFieldTap = {};
        // The shell's context tool id, or "" for a statistics tool; mapped to a sheet tool.
        QString toolId = {};
    };

    // One imported workbook.
    struct Upload {
        QString fileId;
        QString name;
        // From the last inspect; empty before one.
        QStringList sheets;
        QString sheet;
    };

    static constexpr int kGap = 8;
    static constexpr int kToolListHeight = 132;
    static constexpr int kShownChanges = 4;
    static constexpr int kShownPlanWarnings = 3;
    // Longer warnings are left out of "What will happen" (they stay listed without a plan).
    static constexpr int kMaxPlanWarningUnits = 180;
    static constexpr int kInstructionMinLines = 2;
    static constexpr int kInstructionMaxLines = 4;

    SpreadsheetWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);
    ~SpreadsheetWorkspace() override;

    // State, as the view shows it.
    const std::vector<SheetTool>& tools() const { return _tools; }
    const SheetTool& tool() const;
    const std::vector<Upload>& uploads() const { return _uploads; }
    int primaryIndex() const { return _primaryIndex; }
    std::optional<int> secondIndex() const { return _secondIndex; }
    bool busy() const { return _runner.busy(); }
    const QString& status() const { return _status; }
    const std::vector<Json>& columns() const { return _columns; }
    const std::vector<Json>& previewRows() const { return _previewRows; }
    const QStringList& warnings() const { return _warnings; }
    const QStringList& changes() const { return _changes; }
    bool executable() const { return _executable; }
    const QString& busyLabel() const { return _busyLabel; }
    const std::optional<SheetPlan>& plan() const { return _plan; }
    const std::optional<QString>& resultFileId() const { return _resultFileId; }
    const QString& resultFilename() const { return _resultFilename; }
    const QMap<QString, QString>& options() const { return _options; }
    QString previewText() const;
    // The tools the search text matches, in list order.
    std::vector<const SheetTool*> matchingTools() const;

    // The user's actions, as the controls call them.
    void chooseTool(const QString& id);
    void chooseActive(int index);
    void chooseSecond(int index);
    void chooseWorksheet(const QString& sheet);
    void chooseOption(const QString& name, const QString& value);
    void importFiles();
    void reviewPlan();
    void createFile();
    void download();

    OverlayHeader* header() const { return _header; }
    QLineEdit* searchField() const { return _search; }
    SheetSelectedToolBar* selectedToolBar() const { return _selectedBar; }
    QScrollArea* toolList() const { return _toolList; }
    const std::vector<SheetToolRow*>& toolRows() const { return _toolRows; }
    QPushButton* importButton() const { return _import; }
    OverlaySectionLabel* activeLabel() const { return _activeLabel; }
    PanelDropDownField* activeField() const { return _activeField; }
    OverlaySectionLabel* secondLabel() const { return _secondLabel; }
    PanelDropDownField* secondField() const { return _secondField; }
    PanelDropDownField* worksheetField() const { return _worksheetField; }
    OverlayFormGroup* columnsGroup() const { return _columnsGroup; }
    const std::vector<Chip*>& columnChips() const { return _columnChips; }
    OverlayFormGroup* previewGroup() const { return _previewGroup; }
    QLabel* previewLabel() const { return _preview; }
    OverlaySectionLabel* instructionLabel() const { return _instructionLabel; }
    GrowingTextField* instructionField() const { return _instruction; }
    const std::vector<SheetOptionField*>& optionFields() const { return _optionFields; }
    OverlayHint* secondFileHint() const { return _secondHint; }
    // The warnings listed while there is no plan (all of them).
    const std::vector<OverlayHint*>& warningHints() const { return _warningHints; }
    OverlayFormGroup* planGroup() const { return _planGroup; }
    ElidedLabel* planSummary() const { return _planSummary; }
    const std::vector<ElidedLabel*>& planChanges() const { return _planChanges; }
    const std::vector<OverlayHint*>& planWarnings() const { return _planWarnings; }
    OverlayHint* missingPieceHint() const { return _missingHint; }
    OverlayBusyBanner* busyBanner() const { return _busyBanner; }
    OverlayHint* statusHint() const { return _statusHint; }
    OverlayPrimaryAction* reviewButton() const { return _review; }
    QPushButton* createButton() const { return _create; }
    QPushButton* downloadButton() const { return _download; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const Upload* primary() const;
    void applyOptionDefaults();
    void ensureSecond();
    // What choosing a tool drops: the plan, its changes and the created file.
    void dropPlanForToolChange();
    void applyPendingTools();
    SheetChangeRequest changeRequest() const;
    void fieldTapped() const;
    void fail(const OperationRunner::Failure& failure);
    void start(OperationRunner::Body body);

    QCoro::Task<> loadToolsTask(Liveness::Token life);
    QCoro::Task<> pickTask(OperationRunner::Operation watch);
    QCoro::Task<> importTask(OperationRunner::Operation op, QStringList paths);
    QCoro::Task<> inspectTask(OperationRunner::Operation op, bool keepStatus);
    QCoro::Task<> planTask(OperationRunner::Operation op);
    QCoro::Task<> executeTask(OperationRunner::Operation op);
    QCoro::Task<> downloadTask(OperationRunner::Operation op);

    void refresh();
    void refreshToolRows(bool idle);
    void refreshWorkbooks(bool idle);
    void refreshColumns();
    void refreshInstruction(bool idle);
    void refreshOutcome();

    ProviderContainer& _ref;
    const Arguments _arguments;
    OperationRunner _runner;
    Liveness _life;

    std::vector<SheetTool> _tools;
    // A catalogue that arrived while an operation ran, applied when it ends.
    std::optional<std::vector<SheetTool>> _pendingTools;
    QString _toolId;
    std::vector<Upload> _uploads;
    int _primaryIndex = 0;
    std::optional<int> _secondIndex;
    QString _status;
    bool _statusIsError = false;
    std::vector<Json> _columns;
    std::vector<Json> _previewRows;
    QStringList _warnings;
    QStringList _changes;
    bool _executable = false;
    QString _busyLabel;
    std::optional<SheetPlan> _plan;
    std::optional<QString> _resultFileId;
    QString _resultFilename;
    QMap<QString, QString> _options;

    OverlayHeader* _header = nullptr;
    QScrollArea* _scroll = nullptr;
    QLineEdit* _search = nullptr;
    QAction* _searchIcon = nullptr;
    SheetSelectedToolBar* _selectedBar = nullptr;
    QScrollArea* _toolList = nullptr;
    QVBoxLayout* _toolColumn = nullptr;
    std::vector<SheetToolRow*> _toolRows;
    OverlayFormGroup* _workbooksGroup = nullptr;
    QPushButton* _import = nullptr;
    OverlaySectionLabel* _activeLabel = nullptr;
    PanelDropDownField* _activeField = nullptr;
    OverlaySectionLabel* _secondLabel = nullptr;
    PanelDropDownField* _secondField = nullptr;
    OverlaySectionLabel* _worksheetLabel = nullptr;
    PanelDropDownField* _worksheetField = nullptr;
    OverlayFormGroup* _columnsGroup = nullptr;
    QWidget* _chipBox = nullptr;
    FlowLayout* _chipFlow = nullptr;
    std::vector<Chip*> _columnChips;
    OverlayFormGroup* _previewGroup = nullptr;
    QScrollArea* _previewScroll = nullptr;
    QLabel* _preview = nullptr;
    OverlayFormGroup* _instructionGroup = nullptr;
    OverlaySectionLabel* _instructionLabel = nullptr;
    GrowingTextField* _instruction = nullptr;
    QWidget* _optionBox = nullptr;
    QGridLayout* _optionGrid = nullptr;
    std::vector<SheetOptionField*> _optionFields;
    OverlayHint* _secondHint = nullptr;
    QWidget* _warningBox = nullptr;
    QVBoxLayout* _warningColumn = nullptr;
    std::vector<OverlayHint*> _warningHints;
    OverlayFormGroup* _planGroup = nullptr;
    ElidedLabel* _planSummary = nullptr;
    std::vector<ElidedLabel*> _planChanges;
    std::vector<OverlayHint*> _planWarnings;
    OverlayHint* _missingHint = nullptr;
    OverlayBusyBanner* _busyBanner = nullptr;
    OverlayHint* _statusHint = nullptr;
    OverlayActions* _actions = nullptr;
    OverlayPrimaryAction* _review = nullptr;
    QPushButton* _create = nullptr;
    QPushButton* _download = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
