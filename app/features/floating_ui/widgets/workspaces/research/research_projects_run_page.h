// ResearchProjectsRunPage: the Run tab of an open project. On top, the latest result (its tool
// in the caption, the formatted text, Save to project, Copy, Download and Dismiss) while there
// is one; then the category chips, the tool picker of the chosen category with the tool's
// description, the Use project context switch, the abstract style for the tools that take one,
// the instruction (or, for the tools that take the pair, the reviewer comments and the revision
// evidence) and Run.
//
// Applies each state snapshot to the widgets it built once; while busy every control that
// starts an operation or changes a choice is disabled. Owned by the workspace view, which
// outlives it with its controller and fields; UI thread only.
#pragma once

#include "app/features/research_projects/research_projects_state.h"

#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;

namespace quillon {

class Chip;
class FormattedOutputView;
class GrowingTextField;
class MiniAppPicker;
class OverlayExportToggle;
class OverlayFormGroup;
class OverlayHint;
class OverlaySectionLabel;
class PanelDropDownField;
class ResearchProjectsController;
class ResearchProjectsFields;

inline constexpr char kProjectContextHint[] = "Project overview & docs are included automatically";

class ResearchProjectsRunPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kResultMaxHeight = 220;

    struct Arguments {
        // The latest result's Copy and Download.
        std::function<void()> onCopy;
        std::function<void()> onDownload;
    };

    ResearchProjectsRunPage(ResearchProjectsController& controller, ResearchProjectsFields& fields,
                            Arguments arguments, QWidget* parent = nullptr);

    void apply(const ResearchProjectsState& state);
    void restyle();

    GrowingTextField* instructionField() const { return _instruction; }
    GrowingTextField* evidenceField() const { return _evidence; }
    QWidget* evidenceBlock() const { return _evidenceBlock; }
    QWidget* abstractBlock() const { return _abstractBlock; }
    PanelDropDownField* abstractStyleField() const { return _abstractStyle; }
    OverlaySectionLabel* instructionLabel() const { return _instructionLabel; }
    OverlayFormGroup* toolGroup() const { return _toolGroup; }
    MiniAppPicker* toolPicker() const { return _picker; }
    OverlayExportToggle* contextToggle() const { return _contextToggle; }
    const std::vector<Chip*>& categoryChips() const { return _chips; }
    QPushButton* runButton() const { return _runTool; }
    QWidget* resultBlock() const { return _resultBlock; }
    FormattedOutputView* resultView() const { return _resultView; }
    OverlaySectionLabel* resultLabel() const { return _resultCaption; }

private:
    void buildResult();

    ResearchProjectsController& _controller;
    Arguments _arguments;

    QWidget* _resultBlock = nullptr;
    OverlaySectionLabel* _resultCaption = nullptr;
    FormattedOutputView* _resultView = nullptr;
    QPushButton* _saveOutput = nullptr;
    QPushButton* _copyResult = nullptr;
    QPushButton* _downloadResult = nullptr;
    QPushButton* _dismiss = nullptr;
    std::vector<Chip*> _chips;
    OverlayFormGroup* _toolGroup = nullptr;
    MiniAppPicker* _picker = nullptr;
    OverlayHint* _toolHint = nullptr;
    OverlayExportToggle* _contextToggle = nullptr;
    QWidget* _abstractBlock = nullptr;
    PanelDropDownField* _abstractStyle = nullptr;
    OverlaySectionLabel* _instructionLabel = nullptr;
    GrowingTextField* _instruction = nullptr;
    QWidget* _evidenceBlock = nullptr;
    GrowingTextField* _evidence = nullptr;
    QPushButton* _runTool = nullptr;
};

}  // namespace quillon
