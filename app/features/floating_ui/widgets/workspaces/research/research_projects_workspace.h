// ResearchProjectsWorkspace: the panel of the research-projects mode. The user
// keeps research projects on the backend and works inside one: creates and
// opens projects, edits the framing, attaches papers and datasets, keeps notes
// and revision tasks, reads the analysis history and the saved outputs, and
// runs any catalog tool with the project as context, then saves the result to
// the project, copies or downloads it.
//
// Screen: the header; a row of the project list pane (132 px: the projects, the
// New project title and Create) and the detail pane (the hint while no project
// is open, else the wrapping tab strip and the current tab's body); the error
// and status lines; the busy banner; the actions Run, Refresh and Close.
//
// Built on WorkspaceFrame with a body of its own; the screens are
// ResearchProjectsListPane, ResearchProjectsRecordPages (the six record tabs)
// and ResearchProjectsRunPage, and their text fields are ResearchProjectsFields.
// The state and the backend operations live in ResearchProjectsController; this
// view and its screens apply each snapshot to the widgets they built once, so
// focus, cursor and scroll positions survive a change. While busy every control
// that starts an operation is disabled and every text field is read-only; the
// Copy and Download buttons of saved outputs stay enabled. The list loads right
// after the view opens; closing the view drops every late reply.
//
// Built by the assistant window's panel choice; owned by its parent widget; the
// provider container outlives it. UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/core/kit/provider_container.h"
#include "app/features/floating_ui/widgets/base/workspace_frame.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_list_pane.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_record_pages.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_run_page.h"
#include "app/features/research_projects/research_projects_state.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QPushButton;
class QScrollArea;

namespace quillon {

class Chip;
class FormattedOutputView;
class GrowingTextField;
class MiniAppPicker;
class OverlayExportToggle;
class OverlayFormGroup;
class OverlayHint;
class OverlayNavTile;
class OverlaySectionLabel;
class PanelDropDownField;
class ResearchProjectCardList;
class ResearchProjectsController;
class ResearchProjectsFields;

inline constexpr char kNoProjectHint[] = "Create or open a project to manage documents, analyses, and outputs.";

class ResearchProjectsWorkspace : public WorkspaceFrame {
    Q_OBJECT

public:
    static constexpr int kListPaneWidth = ResearchProjectsListPane::kWidth;
    static constexpr int kHistoryOutputMaxHeight = ResearchProjectsRecordPages::kHistoryOutputMaxHeight;
    static constexpr int kSavedOutputMaxHeight = ResearchProjectsRecordPages::kSavedOutputMaxHeight;
    static constexpr int kResultMaxHeight = ResearchProjectsRunPage::kResultMaxHeight;
    static constexpr int kHistoryCardEstimatePx = ResearchProjectsRecordPages::kHistoryCardEstimatePx;
    static constexpr int kSavedCardEstimatePx = ResearchProjectsRecordPages::kSavedCardEstimatePx;

    struct Arguments {
        std::function<void()> onBack;
        std::function<void()> onFieldTap;
    };

    // One tab of the strip: its id ("overview", …, "run"), label and icon.
    struct TabSpec {
        const char* id;
        const char* label;
    };
    static const std::array<TabSpec, 7>& tabs();

    ResearchProjectsWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);
    ~ResearchProjectsWorkspace() override;

    ResearchProjectsController& controller() { return *_controller; }
    const ResearchProjectsState& state() const;

    // The last result's Copy and Download, and a saved output's.
    void copyResult();
    void downloadResult();
    void copyOutput(int index);
    void downloadOutput(int index);

    // For tests and samples.
    QLineEdit* listTitleField() const { return _list->titleField(); }
    QLineEdit* overviewTitleField() const { return _record->titleField(); }
    QLineEdit* disciplineField() const { return _record->disciplineField(); }
    GrowingTextField* problemField() const { return _record->problemField(); }
    GrowingTextField* noteField() const { return _record->noteField(); }
    QLineEdit* taskField() const { return _record->taskField(); }
    GrowingTextField* instructionField() const { return _run->instructionField(); }
    GrowingTextField* evidenceField() const { return _run->evidenceField(); }
    QWidget* evidenceBlock() const { return _run->evidenceBlock(); }
    QWidget* abstractBlock() const { return _run->abstractBlock(); }
    PanelDropDownField* abstractStyleField() const { return _run->abstractStyleField(); }
    OverlaySectionLabel* instructionLabel() const { return _run->instructionLabel(); }
    OverlayFormGroup* toolGroup() const { return _run->toolGroup(); }
    MiniAppPicker* toolPicker() const { return _run->toolPicker(); }
    OverlayExportToggle* contextToggle() const { return _run->contextToggle(); }
    const std::vector<Chip*>& categoryChips() const { return _run->categoryChips(); }
    QPushButton* tabButton(const QString& id) const;
    QWidget* tabStrip() const { return _tabStrip; }
    // The body of each tab, in strip order; only the current one is shown.
    const std::vector<QWidget*>& tabPages() const { return _pageList; }
    QScrollArea* tabScroll() const { return _tabScroll; }
    QWidget* detail() const { return _detail; }
    OverlayHint* noProjectHint() const { return _noProject; }
    QPushButton* gotoRunButton() const { return _gotoRun; }
    QPushButton* refreshButton() const { return _refresh; }
    QPushButton* closeButton() const { return _close; }
    QPushButton* createButton() const { return _list->createButton(); }
    QPushButton* runToolButton() const { return _run->runButton(); }
    QWidget* resultBlock() const { return _run->resultBlock(); }
    FormattedOutputView* resultView() const { return _run->resultView(); }
    OverlaySectionLabel* resultLabel() const { return _run->resultLabel(); }
    const std::vector<OverlayNavTile*>& projectTiles() const { return _list->tiles(); }
    // The cards of the History and Saved tabs made so far (those their tab has
    // shown), in record order, and the lists that hold them.
    std::vector<QWidget*> historyCards() const;
    std::vector<QWidget*> outputCards() const;
    ResearchProjectCardList* historyList() const { return _record->historyList(); }
    ResearchProjectCardList* outputList() const { return _record->outputList(); }

private:
    QWidget* buildBody();
    QWidget* buildDetailPane();
    void buildActions();
    void restyle();

    void apply(const ResearchProjectsState& state);
    // The tab strip, the page of the current tab and the record's pages.
    void applyTabs(const ResearchProjectsState& state);
    void exportText(QString stem, QString text, QString title);

    ProviderContainer& _ref;
    Arguments _arguments;
    std::unique_ptr<ResearchProjectsController> _controller;
    std::unique_ptr<ResearchProjectsFields> _fields;
    ListenerHandle _listener;

    ResearchProjectsListPane* _list = nullptr;
    OverlayHint* _noProject = nullptr;
    QWidget* _detail = nullptr;
    QWidget* _tabStrip = nullptr;
    std::vector<QPushButton*> _tabButtons;
    QScrollArea* _tabScroll = nullptr;
    ResearchProjectsRecordPages* _record = nullptr;
    ResearchProjectsRunPage* _run = nullptr;
    std::vector<QWidget*> _pageList;
    QString _shownTab;

    QPushButton* _gotoRun = nullptr;
    QPushButton* _refresh = nullptr;
    QPushButton* _close = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
