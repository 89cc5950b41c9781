// SpreadsheetWorkspace: the Sheets side of the data workspace. The user imports XLSX or CSV
// workbooks, picks one of the sheet tools, describes the job, has the backend plan it, reviews
// what will happen, approves it so the backend writes the result into a new file (never the
// upload), and downloads that file.
//
// The view applies the SpreadsheetController's state to its existing children and hands the
// user's choices and presses to it. While an operation runs the import button, the tool list,
// the workbook, second-workbook, worksheet and option choices and the three actions take no
// input; the search and instruction fields stay editable, and the busy banner keeps the label
// of the last plan or execution. The status line shows the controller's status; a failure shows
// on the error line in its place.
//
// The tool catalogue is asked for once, right after opening; the built-in tools show until it
// arrives.
//
// Built by the data workspace under the key "sheets-" + the context tool id; keeps everything
// only while shown (uploads on the backend are not deleted). Owned by its parent widget; the
// provider container (backend client, file dialogs) outlives it. UI thread only.
#pragma once

#include "app/core/kit/json.h"
#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/base/workspace_frame.h"
#include "app/features/spreadsheet/spreadsheet_controller.h"

#include <QMap>
#include <QString>
#include <QStringList>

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
class GrowingTextField;
class OverlayFormGroup;
class OverlayHint;
class OverlayPrimaryAction;
class OverlaySectionLabel;
class PanelDropDownField;
class ProviderContainer;
class SheetOptionField;
class SheetSelectedToolBar;
class SheetToolRow;

inline constexpr char kSheetsMissingPiece[] = "This plan cannot be turned into a file until the missing piece is added.";
inline constexpr char kSheetsTwoWorkbooks[] = "This tool needs two workbooks. Ambiguous matches are left for review.";

class SpreadsheetWorkspace : public WorkspaceFrame {
    Q_OBJECT

public:
    struct Arguments {
        std::function<void()> onBack = {};
        std::function<void()> onFieldTap = {};
        // The shell's context tool id, or "" for a statistics tool; mapped to a sheet tool.
        QString toolId = {};
    };

    using Upload = SheetUpload;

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
    const std::vector<SheetTool>& tools() const { return state().tools; }
    const SheetTool& tool() const { return state().tool(); }
    const std::vector<Upload>& uploads() const { return state().uploads; }
    int primaryIndex() const { return state().primaryIndex; }
    std::optional<int> secondIndex() const { return state().secondIndex; }
    bool busy() const { return state().busy; }
    const QString& status() const { return state().status; }
    const std::vector<Json>& columns() const { return state().columns; }
    const std::vector<Json>& previewRows() const { return state().previewRows; }
    const QStringList& warnings() const { return state().warnings; }
    const QStringList& changes() const { return state().changes; }
    bool executable() const { return state().executable; }
    const QString& busyLabel() const { return state().busyLabel; }
    const std::optional<SheetPlan>& plan() const { return state().plan; }
    const std::optional<QString>& resultFileId() const { return state().resultFileId; }
    const QString& resultFilename() const { return state().resultFilename; }
    const QMap<QString, QString>& options() const { return state().options; }
    QString previewText() const { return state().previewText(); }
    // The tools the search text matches, in list order.
    std::vector<const SheetTool*> matchingTools() const;

    // The user's actions, as the controls call them.
    void chooseTool(const QString& id) { _controller.chooseTool(id); }
    void chooseActive(int index) { _controller.chooseActive(index); }
    void chooseSecond(int index) { _controller.chooseSecond(index); }
    void chooseWorksheet(const QString& sheet) { _controller.chooseWorksheet(sheet); }
    void chooseOption(const QString& name, const QString& value) { _controller.chooseOption(name, value); }
    void importFiles() { _controller.importFiles(); }
    void reviewPlan();
    void createFile();
    void download() { _controller.download(); }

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
    // The line that shows the status now: the error line after a failure, else the status line.
    OverlayHint* statusHint() const;
    OverlayPrimaryAction* reviewButton() const { return _review; }
    QPushButton* createButton() const { return _create; }
    QPushButton* downloadButton() const { return _download; }

private:
    const SpreadsheetState& state() const { return _controller.state(); }

    // The builders, in the body's order.
    void buildToolPicker();
    void buildWorkbooks();
    void buildColumns();
    void buildInstruction();
    void buildOutcome();
    void buildActions();

    void refresh();
    void refreshToolRows(const SpreadsheetState& s);
    void refreshWorkbooks(const SpreadsheetState& s);
    void refreshColumns(const SpreadsheetState& s);
    void refreshInstruction(const SpreadsheetState& s);
    void refreshOutcome(const SpreadsheetState& s);

    const Arguments _arguments;
    SpreadsheetController _controller;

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
    OverlayPrimaryAction* _review = nullptr;
    QPushButton* _create = nullptr;
    QPushButton* _download = nullptr;
    ListenerHandle _stateListener;
    ListenerHandle _themeListener;
};

}  // namespace quillon
