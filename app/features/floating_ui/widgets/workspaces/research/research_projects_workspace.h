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
// The state and the backend operations live in ResearchProjectsController; this
// view applies each snapshot to the widgets it built once, so focus, cursor and
// scroll positions survive a change, and only a project record that differs from
// the one shown rebuilds the list cards of the tabs. The History and Saved cards
// are made only for the entries their tab shows (ResearchProjectCardList), so a
// project of hundreds of analyses opens and shows its history at once. While busy every control that starts an operation is
// disabled and every text field is read-only; the Copy and Download buttons of
// saved outputs stay enabled. The list loads right after the view opens;
// closing the view drops every late reply.
//
// Built by the assistant window's panel choice; owned by its parent widget; the
// provider container outlives it. UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/core/kit/provider_container.h"
#include "app/features/research_projects/research_projects_state.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quillon {

class Chip;
class FormattedOutputView;
class MiniAppPicker;
class OverlayActions;
class OverlayBusyBanner;
class OverlayExportToggle;
class OverlayFormGroup;
class OverlayHeader;
class OverlayHint;
class OverlayNavTile;
class OverlaySectionLabel;
class PanelDropDownField;
class ResearchProjectCardList;
class ResearchProjectsController;
class GrowingTextField;

inline constexpr char kNoProjectHint[] = "Create or open a project to manage documents, analyses, and outputs.";
inline constexpr char kNoAnalysesHint[] = "No analyses yet. Use Run to execute a tool.";
inline constexpr char kProjectContextHint[] = "Project overview & docs are included automatically";

class ResearchProjectsWorkspace : public QWidget {
    Q_OBJECT

public:
    static constexpr int kListPaneWidth = 132;
    static constexpr int kHistoryOutputMaxHeight = 140;
    static constexpr int kSavedOutputMaxHeight = 180;
    static constexpr int kResultMaxHeight = 220;
    // What a History or Saved card counts for until one is measured.
    static constexpr int kHistoryCardEstimatePx = 210;
    static constexpr int kSavedCardEstimatePx = 260;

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
    QLineEdit* listTitleField() const { return _listTitle; }
    QLineEdit* overviewTitleField() const { return _overviewTitle; }
    QLineEdit* disciplineField() const { return _discipline; }
    GrowingTextField* problemField() const { return _problem; }
    GrowingTextField* noteField() const { return _note; }
    QLineEdit* taskField() const { return _task; }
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
    QPushButton* tabButton(const QString& id) const;
    QWidget* tabStrip() const { return _tabStrip; }
    // The body of each tab, in strip order; only the current one is shown.
    const std::vector<QWidget*>& tabPages() const { return _pageList; }
    QScrollArea* tabScroll() const { return _tabScroll; }
    QWidget* detail() const { return _detail; }
    OverlayHint* noProjectHint() const { return _noProject; }
    OverlayHint* errorLine() const { return _errorLine; }
    OverlayHint* statusLine() const { return _statusLine; }
    OverlayBusyBanner* busyBanner() const { return _busyBanner; }
    QPushButton* gotoRunButton() const { return _gotoRun; }
    QPushButton* refreshButton() const { return _refresh; }
    QPushButton* closeButton() const { return _close; }
    QPushButton* createButton() const { return _create; }
    QPushButton* runToolButton() const { return _runTool; }
    QWidget* resultBlock() const { return _resultBlock; }
    FormattedOutputView* resultView() const { return _resultView; }
    OverlaySectionLabel* resultLabel() const { return _resultCaption; }
    const std::vector<OverlayNavTile*>& projectTiles() const { return _tiles; }
    // The cards of the History and Saved tabs made so far (those their tab has
    // shown), in record order, and the lists that hold them.
    std::vector<QWidget*> historyCards() const;
    std::vector<QWidget*> outputCards() const;
    ResearchProjectCardList* historyList() const { return _historyList; }
    ResearchProjectCardList* outputList() const { return _outputList; }

private:
    void build();
    QWidget* buildListPane();
    QWidget* buildDetailPane();
    QWidget* page(QVBoxLayout** layout);
    void restyle();
    QWidget* buildOverviewPage();
    QWidget* buildDocumentsPage();
    QWidget* buildNotesPage();
    QWidget* buildHistoryPage();
    QWidget* buildSavedPage();
    QWidget* buildTasksPage();
    QWidget* buildRunPage();
    QWidget* makeHistoryCard(const Json& analysis, QWidget* parent) const;
    QWidget* makeOutputCard(const Json& output, int index, QWidget* parent);

    void apply(const ResearchProjectsState& state);
    void applyFields(const ResearchProjectsState& state);
    void applyList(const ResearchProjectsState& state);
    void applyProject(const ResearchProjectsState& state);
    // The lines and cards of the tabs, rebuilt when the record differs from the one shown.
    void applyRecord(const ResearchProjectsState& state);
    void applyRun(const ResearchProjectsState& state);

    // A caption above a field, in one block.
    QWidget* labelled(const QString& label, QWidget* field, OverlaySectionLabel** caption = nullptr);
    QLineEdit* lineField(ProjectField field, const QString& key);
    GrowingTextField* boxField(ProjectField field, const QString& key, int minLines = 2, int maxLines = 4);
    void watchTaps(QWidget* field);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void exportText(QString stem, QString text, QString title);

    ProviderContainer& _ref;
    Arguments _arguments;
    std::unique_ptr<ResearchProjectsController> _controller;
    ListenerHandle _listener;
    // What the list cards were last built from, so a busy flip rebuilds nothing.
    std::shared_ptr<const std::vector<Json>> _shownProjects;
    std::shared_ptr<const Json> _shownProject;
    bool _shownBusy = false;

    OverlayHeader* _header = nullptr;
    QWidget* _listContent = nullptr;
    QVBoxLayout* _tileLayout = nullptr;
    std::vector<OverlayNavTile*> _tiles;
    QLineEdit* _listTitle = nullptr;
    QPushButton* _create = nullptr;

    QWidget* _detailHolder = nullptr;
    OverlayHint* _noProject = nullptr;
    QWidget* _detail = nullptr;
    QWidget* _tabStrip = nullptr;
    std::vector<QPushButton*> _tabButtons;
    QScrollArea* _tabScroll = nullptr;
    QWidget* _pages = nullptr;
    std::vector<QWidget*> _pageList;
    QString _shownTab;

    // Overview.
    QLineEdit* _overviewTitle = nullptr;
    QLineEdit* _discipline = nullptr;
    GrowingTextField* _problem = nullptr;
    GrowingTextField* _questions = nullptr;
    GrowingTextField* _objectives = nullptr;
    QPushButton* _saveOverview = nullptr;
    OverlayHint* _confidentiality = nullptr;
    // Docs, Notes, Tasks.
    QPushButton* _upload = nullptr;
    QVBoxLayout* _documentLines = nullptr;
    GrowingTextField* _note = nullptr;
    QPushButton* _addNote = nullptr;
    QVBoxLayout* _noteLines = nullptr;
    QLineEdit* _task = nullptr;
    QPushButton* _addTask = nullptr;
    QVBoxLayout* _taskLines = nullptr;
    QVBoxLayout* _milestoneLines = nullptr;
    // History and Saved.
    OverlayHint* _noAnalyses = nullptr;
    ResearchProjectCardList* _historyList = nullptr;
    ResearchProjectCardList* _outputList = nullptr;
    // Run.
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

    OverlayHint* _errorLine = nullptr;
    OverlayHint* _statusLine = nullptr;
    OverlayBusyBanner* _busyBanner = nullptr;
    OverlayActions* _actions = nullptr;
    QPushButton* _gotoRun = nullptr;
    QPushButton* _refresh = nullptr;
    QPushButton* _close = nullptr;

    // Text fields by ProjectField (the title has two: the list's and the
    // overview's).
    std::vector<std::pair<ProjectField, QWidget*>> _fieldViews;
    std::vector<QPointer<QObject>> _tapTargets;
    ListenerHandle _themeListener;
};

}  // namespace quillon
