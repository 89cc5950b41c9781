#include "app/features/floating_ui/widgets/workspaces/research/research_projects_workspace.h"

#include "app/core/api/records/research_project_record.h"
#include "app/core/kit/async.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/formatted_output/export_formatted_document.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_export_toggle.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_project_card_list.h"
#include "app/features/research_projects/project_tool_catalog.h"
#include "app/features/research_projects/research_projects_controller.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

namespace {

constexpr int kGap = 8;
constexpr int kTabIconSize = 15;
constexpr double kTabFontSize = 12.0;
constexpr double kChipFontSize = 11.0;
constexpr int kLabelGap = 4;

const std::array<ResearchProjectsWorkspace::TabSpec, 7> kTabs = {{{kTabOverview, "Overview"},
                                                                  {kTabDocuments, "Docs"},
                                                                  {kTabNotes, "Notes"},
                                                                  {kTabAnalyses, "History"},
                                                                  {kTabOutputs, "Saved"},
                                                                  {kTabProgress, "Tasks"},
                                                                  {kTabRun, "Run"}}};

Icon tabIcon(std::string_view id) {
    if (id == kTabOverview) return Icon::infoOutlined;
    if (id == kTabDocuments) return Icon::descriptionOutlined;
    if (id == kTabNotes) return Icon::stickyNote2Outlined;
    if (id == kTabAnalyses) return Icon::history;
    if (id == kTabOutputs) return Icon::bookmarkBorder;
    if (id == kTabProgress) return Icon::checklistOutlined;
    return Icon::playArrow;
}

Icon chipIcon(ProjectToolCategory category) {
    switch (category) {
    case ProjectToolCategory::all:
        return Icon::appsOutlined;
    case ProjectToolCategory::writing:
        return Icon::editNoteOutlined;
    case ProjectToolCategory::literature:
        return Icon::libraryBooksOutlined;
    case ProjectToolCategory::design:
        return Icon::architectureOutlined;
    case ProjectToolCategory::review:
        return Icon::rateReviewOutlined;
    case ProjectToolCategory::statistics:
        return Icon::queryStatsOutlined;
    case ProjectToolCategory::grants:
        return Icon::accountBalanceOutlined;
    case ProjectToolCategory::comms:
        return Icon::campaignOutlined;
    }
    return Icon::appsOutlined;
}

ElidedLabel* smallLine(const QString& text, QWidget* parent) {
    auto* line = new ElidedLabel(text, ElidedLabel::kUnlimitedLines, parent);
    line->setTextRole(&TextStyles::bodySmall);
    return line;
}

QFrame* divider(QFrame::Shape shape, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    line->setObjectName(QStringLiteral("project-divider"));
    return line;
}

// Replaces the lines of `layout` with one small-text line per text.
void fillLines(QVBoxLayout* layout, const QStringList& lines, QWidget* parent) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const QString& text : lines) layout->addWidget(smallLine(text, parent));
}

// The panel's own background shows through, in either theme.
void transparent(QScrollArea* scroll) {
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
}

}  // namespace

const std::array<ResearchProjectsWorkspace::TabSpec, 7>& ResearchProjectsWorkspace::tabs() { return kTabs; }

std::vector<QWidget*> ResearchProjectsWorkspace::historyCards() const { return _historyList->madeCards(); }

std::vector<QWidget*> ResearchProjectsWorkspace::outputCards() const { return _outputList->madeCards(); }

QPushButton* ResearchProjectsWorkspace::tabButton(const QString& id) const {
    for (std::size_t i = 0; i < kTabs.size(); ++i) {
        if (id == QLatin1String(kTabs[i].id)) return _tabButtons[i];
    }
    return nullptr;
}

ResearchProjectsWorkspace::ResearchProjectsWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : QWidget(parent),
      _ref(ref),
      _arguments(std::move(arguments)),
      _controller(std::make_unique<ResearchProjectsController>(ref)) {
    setObjectName(QStringLiteral("ResearchProjectsWorkspace"));
    build();
    _listener = _controller->listen([this](const ResearchProjectsState& s) { apply(s); });
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
    restyle();
    apply(state());
    // The first load runs as its own task once the view is open, not inside its
    // construction.
    QTimer::singleShot(0, this, [this] { _controller->loadList(); });
}

ResearchProjectsWorkspace::~ResearchProjectsWorkspace() {
    _listener.reset();
    for (const QPointer<QObject>& target : _tapTargets) {
        if (target) target->removeEventFilter(this);
    }
}

const ResearchProjectsState& ResearchProjectsWorkspace::state() const { return _controller->state(); }

// --- Building ---

void ResearchProjectsWorkspace::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new OverlayHeader({.title = QStringLiteral("Research Projects"),
                                 .icon = Icon::folderSpecialOutlined,
                                 .onBack = _arguments.onBack,
                                 .subtitle = QStringLiteral("Owner-scoped workspace — never shares "
                                                            "documents across users or projects.")},
                                this);
    column->addWidget(_header);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildListPane());
    row->addWidget(divider(QFrame::VLine, this));
    row->addWidget(buildDetailPane(), 1);
    column->addLayout(row, 1);

    auto* lines = new QVBoxLayout();
    lines->setContentsMargins(12, 4, 12, 4);
    lines->setSpacing(2);
    _errorLine = new OverlayHint(this);
    _errorLine->setObjectName(QStringLiteral("project-error"));
    _errorLine->setMaxLines(3);
    _statusLine = new OverlayHint(this);
    _statusLine->setObjectName(QStringLiteral("project-status"));
    _statusLine->setTextRole(&TextStyles::bodySmall);
    _statusLine->setMaxLines(2);
    lines->addWidget(_errorLine);
    lines->addWidget(_statusLine);
    column->addLayout(lines);

    _busyBanner = new OverlayBusyBanner({.label = QStringLiteral("Working on project")}, this);
    _gotoRun = makeStyledButton(QStringLiteral("Run"), QStringLiteral("project-goto-run"), ButtonStyle::filled, this);
    _refresh = makeStyledButton(QStringLiteral("Refresh"), QStringLiteral("project-refresh"), ButtonStyle::outlined,
                                this);
    _close = makeStyledButton(QStringLiteral("Close"), QStringLiteral("project-close"), ButtonStyle::text, this);
    connect(_gotoRun, &QPushButton::clicked, this, [this] { _controller->setTab(QString::fromUtf8(kTabRun)); });
    connect(_refresh, &QPushButton::clicked, this, [this] { _controller->loadList(); });
    connect(_close, &QPushButton::clicked, this, [this] {
        if (_arguments.onBack) _arguments.onBack();
    });
    _actions = new OverlayActions({.actions = {_gotoRun, _refresh, _close}, .busyBanner = _busyBanner}, this);
    column->addWidget(_actions);
}

QWidget* ResearchProjectsWorkspace::buildListPane() {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("project-list-pane"));
    scroll->setFixedWidth(kListPaneWidth);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    transparent(scroll);
    _listContent = new QWidget(scroll);
    auto* layout = new QVBoxLayout(_listContent);
    layout->setContentsMargins(8, 4, 6, 8);
    layout->setSpacing(6);
    layout->addWidget(new OverlaySectionLabel({.text = QStringLiteral("Projects")}, _listContent));
    _tileLayout = new QVBoxLayout();
    _tileLayout->setContentsMargins(0, 0, 0, 0);
    _tileLayout->setSpacing(6);
    layout->addLayout(_tileLayout);
    layout->addSpacing(4);
    layout->addWidget(new OverlaySectionLabel({.text = QStringLiteral("New project")}, _listContent));
    _listTitle = lineField(ProjectField::title, QStringLiteral("project-title"));
    _listTitle->setParent(_listContent);
    _listTitle->setPlaceholderText(QStringLiteral("Title"));
    layout->addWidget(_listTitle);
    _create = makeStyledButton(QStringLiteral("Create"), QStringLiteral("project-create"), ButtonStyle::filled,
                               _listContent);
    connect(_create, &QPushButton::clicked, this, [this] { _controller->create(); });
    layout->addWidget(_create);
    layout->addStretch(1);
    scroll->setWidget(_listContent);
    // setWidget fills the content's background; the panel's should show through.
    _listContent->setAutoFillBackground(false);
    return scroll;
}

QWidget* ResearchProjectsWorkspace::buildDetailPane() {
    _detailHolder = new QWidget(this);
    auto* holder = new QVBoxLayout(_detailHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(0);

    _noProject = new OverlayHint({.text = QString::fromUtf8(kNoProjectHint)}, _detailHolder);
    _noProject->setObjectName(QStringLiteral("project-none"));
    _noProject->setMaxLines(ElidedLabel::kUnlimitedLines);
    _noProject->setContentsMargins(10, 8, 10, 8);
    holder->addWidget(_noProject, 0, Qt::AlignTop);

    _detail = new QWidget(_detailHolder);
    auto* detail = new QVBoxLayout(_detail);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->setSpacing(6);
    _tabStrip = new QWidget(_detail);
    _tabStrip->setObjectName(QStringLiteral("project-tabs"));
    auto* flow = new FlowLayout(_tabStrip, 4, 4);
    flow->setContentsMargins(8, 4, 8, 0);
    for (const TabSpec& tab : kTabs) {
        auto* b = makeStyledButton(QString::fromLatin1(tab.label),
                                   QStringLiteral("project-tab-") + QLatin1String(tab.id), ButtonStyle::outlined,
                                   _tabStrip);
        QFont font = Theme::current().text().labelLarge.withWeight(600).font();
        font.setPixelSize(Theme::current().scaled(kTabFontSize));
        b->setFont(font);
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 8px; min-height: 0px; min-width: 0px; }"));
        const QString id = QString::fromLatin1(tab.id);
        connect(b, &QPushButton::clicked, this, [this, id] { _controller->setTab(id); });
        flow->addWidget(b);
        _tabButtons.push_back(b);
    }
    detail->addWidget(_tabStrip);
    detail->addWidget(divider(QFrame::HLine, _detail));

    _tabScroll = new QScrollArea(_detail);
    _tabScroll->setObjectName(QStringLiteral("project-tab-scroll"));
    _tabScroll->setWidgetResizable(true);
    _tabScroll->setFrameShape(QFrame::NoFrame);
    _tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    transparent(_tabScroll);
    _pages = new QWidget(_tabScroll);
    auto* pages = new QVBoxLayout(_pages);
    pages->setContentsMargins(10, 6, 10, 10);
    pages->setSpacing(0);
    for (QWidget* p : {buildOverviewPage(), buildDocumentsPage(), buildNotesPage(), buildHistoryPage(),
                       buildSavedPage(), buildTasksPage(), buildRunPage()}) {
        p->setParent(_pages);
        pages->addWidget(p);
        _pageList.push_back(p);
    }
    pages->addStretch(1);
    _tabScroll->setWidget(_pages);
    _pages->setAutoFillBackground(false);
    detail->addWidget(_tabScroll, 1);
    holder->addWidget(_detail, 1);
    return _detailHolder;
}

QWidget* ResearchProjectsWorkspace::page(QVBoxLayout** layout) {
    auto* p = new QWidget(this);
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(kGap);
    *layout = l;
    return p;
}

QWidget* ResearchProjectsWorkspace::labelled(const QString& label, QWidget* field, OverlaySectionLabel** caption) {
    auto* block = new QWidget(this);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kLabelGap);
    auto* c = new OverlaySectionLabel({.text = label}, block);
    layout->addWidget(c);
    field->setParent(block);
    layout->addWidget(field);
    if (caption) *caption = c;
    return block;
}

QLineEdit* ResearchProjectsWorkspace::lineField(ProjectField field, const QString& key) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(key);
    connect(edit, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { _controller->setField(field, text); });
    watchTaps(edit);
    _fieldViews.emplace_back(field, edit);
    return edit;
}

GrowingTextField* ResearchProjectsWorkspace::boxField(ProjectField field, const QString& key, int minLines,
                                                     int maxLines) {
    auto* box = new GrowingTextField(minLines, maxLines, this);
    box->setObjectName(key);
    box->setOnTap([this] {
        if (_arguments.onFieldTap) _arguments.onFieldTap();
    });
    connect(box, &QPlainTextEdit::textChanged, this, [this, field, box] {
        // Only the user's typing reaches the state; a text the view applied is
        // already there.
        if (box->toPlainText() != state().field(field)) _controller->setField(field, box->toPlainText());
    });
    _fieldViews.emplace_back(field, box);
    return box;
}

void ResearchProjectsWorkspace::watchTaps(QWidget* field) {
    field->installEventFilter(this);
    _tapTargets.emplace_back(field);
}

bool ResearchProjectsWorkspace::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && _arguments.onFieldTap) _arguments.onFieldTap();
    return QWidget::eventFilter(watched, event);
}

QWidget* ResearchProjectsWorkspace::buildOverviewPage() {
    QVBoxLayout* l = nullptr;
    QWidget* p = page(&l);
    _overviewTitle = lineField(ProjectField::title, QStringLiteral("project-overview-title"));
    _discipline = lineField(ProjectField::discipline, QStringLiteral("project-discipline"));
    _problem = boxField(ProjectField::problem, QStringLiteral("project-problem"));
    _questions = boxField(ProjectField::questions, QStringLiteral("project-questions"));
    _objectives = boxField(ProjectField::objectives, QStringLiteral("project-objectives"));
    l->addWidget(labelled(QStringLiteral("Title"), _overviewTitle));
    l->addWidget(labelled(QStringLiteral("Discipline"), _discipline));
    l->addWidget(labelled(QStringLiteral("Research problem"), _problem));
    l->addWidget(labelled(QStringLiteral("Research questions"), _questions));
    l->addWidget(labelled(QStringLiteral("Objectives"), _objectives));
    _saveOverview =
        makeStyledButton(QStringLiteral("Save overview"), QStringLiteral("project-save-overview"), ButtonStyle::filled,
                         p);
    connect(_saveOverview, &QPushButton::clicked, this, [this] { _controller->saveOverview(); });
    l->addWidget(_saveOverview, 0, Qt::AlignLeft);
    _confidentiality = new OverlayHint(p);
    _confidentiality->setMaxLines(ElidedLabel::kUnlimitedLines);
    l->addWidget(_confidentiality);
    return p;
}

QWidget* ResearchProjectsWorkspace::buildDocumentsPage() {
    QVBoxLayout* l = nullptr;
    QWidget* p = page(&l);
    _upload =
        makeStyledButton(QStringLiteral("Upload document / dataset"), QStringLiteral("project-upload"),
                         ButtonStyle::tonal, p);
    connect(_upload, &QPushButton::clicked, this, [this] { _controller->uploadDocument(); });
    l->addWidget(_upload, 0, Qt::AlignLeft);
    _documentLines = new QVBoxLayout();
    _documentLines->setSpacing(4);
    l->addLayout(_documentLines);
    return p;
}

QWidget* ResearchProjectsWorkspace::buildNotesPage() {
    QVBoxLayout* l = nullptr;
    QWidget* p = page(&l);
    _note = boxField(ProjectField::note, QStringLiteral("project-note"));
    l->addWidget(labelled(QStringLiteral("New note"), _note));
    _addNote = makeStyledButton(QStringLiteral("Add note"), QStringLiteral("project-add-note"), ButtonStyle::text, p);
    connect(_addNote, &QPushButton::clicked, this, [this] { _controller->addNote(); });
    l->addWidget(_addNote, 0, Qt::AlignLeft);
    _noteLines = new QVBoxLayout();
    _noteLines->setSpacing(4);
    l->addLayout(_noteLines);
    return p;
}

QWidget* ResearchProjectsWorkspace::buildHistoryPage() {
    QVBoxLayout* l = nullptr;
    QWidget* p = page(&l);
    l->addWidget(new OverlaySectionLabel({.text = QStringLiteral("History")}, p));
    _noAnalyses = new OverlayHint({.text = QString::fromUtf8(kNoAnalysesHint)}, p);
    _noAnalyses->setMaxLines(ElidedLabel::kUnlimitedLines);
    l->addWidget(_noAnalyses);
    _historyList = new ResearchProjectCardList(kHistoryCardEstimatePx, p);
    _historyList->setObjectName(QStringLiteral("project-history-list"));
    l->addWidget(_historyList);
    return p;
}

QWidget* ResearchProjectsWorkspace::buildSavedPage() {
    QVBoxLayout* l = nullptr;
    QWidget* p = page(&l);
    _outputList = new ResearchProjectCardList(kSavedCardEstimatePx, p);
    _outputList->setObjectName(QStringLiteral("project-output-list"));
    l->addWidget(_outputList);
    return p;
}

QWidget* ResearchProjectsWorkspace::buildTasksPage() {
    QVBoxLayout* l = nullptr;
    QWidget* p = page(&l);
    _task = lineField(ProjectField::task, QStringLiteral("project-task"));
    l->addWidget(labelled(QStringLiteral("Revision task"), _task));
    _addTask = makeStyledButton(QStringLiteral("Add task"), QStringLiteral("project-add-task"), ButtonStyle::text, p);
    connect(_addTask, &QPushButton::clicked, this, [this] { _controller->addTask(); });
    l->addWidget(_addTask, 0, Qt::AlignLeft);
    l->addWidget(new OverlaySectionLabel({.text = QStringLiteral("Tasks")}, p));
    _taskLines = new QVBoxLayout();
    _taskLines->setSpacing(4);
    l->addLayout(_taskLines);
    l->addWidget(new OverlaySectionLabel({.text = QStringLiteral("Milestones")}, p));
    _milestoneLines = new QVBoxLayout();
    _milestoneLines->setSpacing(4);
    l->addLayout(_milestoneLines);
    return p;
}

QWidget* ResearchProjectsWorkspace::buildRunPage() {
    QVBoxLayout* l = nullptr;
    QWidget* p = page(&l);

    _resultBlock = new QWidget(p);
    _resultBlock->setObjectName(QStringLiteral("project-result-block"));
    auto* result = new QVBoxLayout(_resultBlock);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(kGap);
    _resultCaption = new OverlaySectionLabel(_resultBlock);
    result->addWidget(_resultCaption);
    _resultView = new FormattedOutputView({.maxHeight = kResultMaxHeight, .framed = true}, _resultBlock);
    _resultView->setObjectName(QStringLiteral("project-result"));
    result->addWidget(_resultView);
    auto* buttons = new QWidget(_resultBlock);
    auto* flow = new FlowLayout(buttons, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    _saveOutput =
        makeStyledButton(QStringLiteral("Save to project"), QStringLiteral("project-save-output"), ButtonStyle::tonal,
                         buttons);
    _copyResult = makeStyledButton(QStringLiteral("Copy"), QStringLiteral("project-copy-result"), ButtonStyle::outlined,
                                   buttons);
    _downloadResult =
        makeStyledButton(QStringLiteral("Download"), QStringLiteral("project-download-result"), ButtonStyle::outlined,
                         buttons);
    _dismiss = makeStyledButton(QStringLiteral("Dismiss"), QStringLiteral("project-dismiss"), ButtonStyle::text,
                                buttons);
    for (QPushButton* b : {_saveOutput, _copyResult, _downloadResult, _dismiss}) flow->addWidget(b);
    connect(_saveOutput, &QPushButton::clicked, this, [this] { _controller->saveOutput(); });
    connect(_copyResult, &QPushButton::clicked, this, [this] { copyResult(); });
    connect(_downloadResult, &QPushButton::clicked, this, [this] { downloadResult(); });
    connect(_dismiss, &QPushButton::clicked, this, [this] { _controller->dismissResult(); });
    result->addWidget(buttons);
    result->addWidget(divider(QFrame::HLine, _resultBlock));
    l->addWidget(_resultBlock);

    l->addWidget(new OverlaySectionLabel({.text = QStringLiteral("Category")}, p));
    auto* chipRow = new QWidget(p);
    auto* chips = new FlowLayout(chipRow, 6, 6);
    chips->setContentsMargins(0, 0, 0, 0);
    for (ProjectToolCategory category : kProjectToolCategories) {
        auto* chip = new Chip(Chip::Kind::choice, chipRow);
        chip->setObjectName(QStringLiteral("project-category-") + projectToolCategoryLabel(category).toLower());
        chips->addWidget(chip);
        _chips.push_back(chip);
    }
    l->addWidget(chipRow);

    _picker = new MiniAppPicker({.options = projectToolOptions(ProjectToolCategory::all),
                                 .selectedId = state().appId,
                                 .key = QStringLiteral("project-tool")},
                                p);
    _toolGroup = new OverlayFormGroup({.title = QString(), .children = {_picker}}, p);
    l->addWidget(_toolGroup);
    _toolHint = new OverlayHint(p);
    _toolHint->setMaxLines(2);
    l->addWidget(_toolHint);

    _contextToggle = new OverlayExportToggle(p);
    _contextToggle->setObjectName(QStringLiteral("project-context"));
    l->addWidget(_contextToggle);
    auto* contextNote = smallLine(QStringLiteral("When on, only this project’s documents, notes, "
                                                 "and objectives are used."),
                                  p);
    l->addWidget(contextNote);

    _abstractStyle = new PanelDropDownField(p);
    _abstractStyle->setObjectName(QStringLiteral("project-abstract-style"));
    _abstractStyle->setOptions({QStringLiteral("Structured abstract"), QStringLiteral("Unstructured abstract")});
    connect(_abstractStyle, &PanelDropDownField::currentIndexChanged, this, [this](int index) {
        _controller->setAbstractStyle(QString::fromLatin1(index == 1 ? kAbstractUnstructured : kAbstractStructured));
    });
    _abstractBlock = labelled(QStringLiteral("Abstract style"), _abstractStyle);
    l->addWidget(_abstractBlock);

    _instruction = boxField(ProjectField::instruction, QStringLiteral("project-instruction"));
    l->addWidget(labelled(QString(), _instruction, &_instructionLabel));
    _evidence = boxField(ProjectField::evidence, QStringLiteral("project-evidence"));
    _evidenceBlock = labelled(QStringLiteral("Revision evidence"), _evidence);
    l->addWidget(_evidenceBlock);

    _runTool = makeStyledButton(QString(), QStringLiteral("project-run-tool"), ButtonStyle::filled, p);
    connect(_runTool, &QPushButton::clicked, this, [this] { _controller->runTool(); });
    l->addWidget(_runTool, 0, Qt::AlignLeft);
    return p;
}

void ResearchProjectsWorkspace::restyle() {
    const Theme& theme = Theme::current();
    const ColorScheme& colors = theme.colors();
    const int size = theme.scaled(kTabIconSize);
    for (std::size_t i = 0; i < _tabButtons.size(); ++i) {
        const bool selected = state().tab == QLatin1String(kTabs[i].id);
        const bool run = i + 1 == _tabButtons.size();
        const QColor ink = selected ? (run ? colors.onPrimary : colors.onSecondaryContainer) : colors.primary;
        _tabButtons[i]->setIcon(Icons::icon(tabIcon(kTabs[i].id), ink, size));
        _tabButtons[i]->setIconSize(QSize(size, size));
    }
    _gotoRun->setIcon(Icons::icon(Icon::playArrow, colors.onPrimary, theme.scaled(18)));
    _runTool->setIcon(Icons::icon(Icon::playArrow, colors.onPrimary, theme.scaled(18)));
    _upload->setIcon(Icons::icon(Icon::upload, colors.onSecondaryContainer, theme.scaled(18)));
    for (QFrame* line : findChildren<QFrame*>(QStringLiteral("project-divider"))) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, theme.dividerColor());
        line->setPalette(palette);
    }
}

// --- Applying the state ---

void ResearchProjectsWorkspace::apply(const ResearchProjectsState& s) {
    const bool idle = !s.busy;
    const bool open = s.hasOpenProject();

    applyFields(s);
    applyList(s);

    _noProject->setVisible(!open);
    _detail->setVisible(open);
    if (open) applyProject(s);
    applyRun(s);

    _errorLine->apply({.text = s.error.value_or(QString()), .isError = true});
    _errorLine->setVisible(s.error.has_value());
    _statusLine->apply({.text = s.status});
    _statusLine->setVisible(!s.status.isEmpty());
    _busyBanner->apply({.label = QStringLiteral("Working on project"), .visible = s.busy});
    _gotoRun->setVisible(s.selectedId.has_value());
    for (QPushButton* b : {_gotoRun, _refresh, _close, _create, _saveOverview, _upload, _addNote, _addTask, _runTool,
                           _saveOutput, _copyResult, _downloadResult, _dismiss}) {
        b->setEnabled(idle);
    }
    for (QPushButton* b : _tabButtons) b->setEnabled(idle);
    _shownBusy = s.busy;
}

void ResearchProjectsWorkspace::applyFields(const ResearchProjectsState& s) {
    for (const auto& [field, view] : _fieldViews) {
        const QString& text = s.field(field);
        if (auto* edit = qobject_cast<QLineEdit*>(view)) {
            if (edit->text() != text) {
                edit->setText(text);
                // A text the user is not typing shows from its start.
                if (!edit->hasFocus()) edit->setCursorPosition(0);
            }
            edit->setReadOnly(s.busy);
        } else if (auto* box = qobject_cast<QPlainTextEdit*>(view)) {
            if (box->toPlainText() != text) {
                const QSignalBlocker blocker(box);
                box->setPlainText(text);
            }
            box->setReadOnly(s.busy);
        }
    }
}

void ResearchProjectsWorkspace::applyList(const ResearchProjectsState& s) {
    const std::vector<Json>& projects = *s.projects;
    while (_tiles.size() < projects.size()) {
        auto* tile = new OverlayNavTile(_listContent);
        _tileLayout->addWidget(tile);
        _tiles.push_back(tile);
    }
    for (std::size_t i = 0; i < _tiles.size(); ++i) {
        OverlayNavTile* tile = _tiles[i];
        tile->setVisible(i < projects.size());
        if (i >= projects.size()) continue;
        const Json& entry = projects[i];
        std::function<void()> onTap;
        // An entry without an id names no project: it is shown but opens nothing.
        if (const std::optional<QString> id = projectEntryId(entry); id && !s.busy) {
            onTap = [this, open = *id] { _controller->open(open); };
        }
        tile->setObjectName(QStringLiteral("project-entry-%1").arg(i));
        tile->apply({.title = recordTextOrNone(entry, "title").value_or(QStringLiteral("Project")),
                     .subtitle = recordText(entry, "discipline"),
                     .icon = Icon::scienceOutlined,
                     .onTap = std::move(onTap)});
    }
    _shownProjects = s.projects;
}

void ResearchProjectsWorkspace::applyProject(const ResearchProjectsState& s) {
    for (std::size_t i = 0; i < _tabButtons.size(); ++i) {
        const bool selected = s.tab == QLatin1String(kTabs[i].id);
        const bool run = i + 1 == _tabButtons.size();
        Theme::setButtonStyle(_tabButtons[i],
                              selected ? (run ? ButtonStyle::filled : ButtonStyle::tonal) : ButtonStyle::outlined);
    }
    // Any tab id the strip does not know shows the overview.
    std::size_t current = 0;
    for (std::size_t i = 0; i < kTabs.size(); ++i) {
        if (s.tab == QLatin1String(kTabs[i].id)) current = i;
    }
    for (std::size_t i = 0; i < _pageList.size(); ++i) _pageList[i]->setVisible(i == current);
    applyRecord(s);
    if (_shownTab != s.tab) {
        _shownTab = s.tab;
        _tabScroll->verticalScrollBar()->setValue(0);
        restyle();
        // The cards of the tab now shown exist when the tap has been handled.
        _historyList->fill();
        _outputList->fill();
    }
}

void ResearchProjectsWorkspace::applyRecord(const ResearchProjectsState& s) {
    if (_shownProject == s.project) return;
    // A reload that brings the record shown (a busy flip's other half) keeps every card.
    const bool same = _shownProject && s.project && *_shownProject == *s.project;
    _shownProject = s.project;
    if (same) return;
    const Json& project = *s.project;
    _confidentiality->apply({.text = recordText(project, "confidentiality_note")});

    QStringList lines;
    for (const Json& d : recordList(project, "documents")) lines << documentLine(d);
    fillLines(_documentLines, lines, _pageList[1]);
    lines.clear();
    for (const Json& n : recordList(project, "notes")) lines << noteLine(n);
    fillLines(_noteLines, lines, _pageList[2]);
    lines.clear();
    for (const Json& t : recordList(project, "tasks")) lines << taskLine(t);
    fillLines(_taskLines, lines, _pageList[5]);
    lines.clear();
    for (const Json& m : recordList(project, "milestones")) lines << milestoneLine(m);
    fillLines(_milestoneLines, lines, _pageList[5]);

    auto analyses = std::make_shared<const std::vector<Json>>(recordList(project, "analyses"));
    _noAnalyses->setVisible(analyses->empty());
    _historyList->reset(analyses->size(), [this, analyses](std::size_t i, QWidget* parent) {
        return makeHistoryCard((*analyses)[i], parent);
    });
    auto outputs = std::make_shared<const std::vector<Json>>(recordList(project, "outputs"));
    _outputList->reset(outputs->size(), [this, outputs](std::size_t i, QWidget* parent) {
        return makeOutputCard((*outputs)[i], static_cast<int>(i), parent);
    });
}

QWidget* ResearchProjectsWorkspace::makeHistoryCard(const Json& analysis, QWidget* parent) const {
    auto* body = new QWidget();
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    auto* name = new ElidedLabel(analysisToolName(analysis), 1, body);
    name->setTextRole(&TextStyles::labelLarge);
    l->addWidget(name);
    const Json* used =
        analysis.is_object() && analysis.contains("used_project_context") ? &analysis["used_project_context"] : nullptr;
    const bool withContext = used && used->is_boolean() && used->get<bool>();
    l->addWidget(
        smallLine(withContext ? QStringLiteral("Used project context") : QStringLiteral("No project context"), body));
    l->addWidget(new FormattedOutputView(
        {.text = recordText(analysis, "result_text"), .maxHeight = kHistoryOutputMaxHeight}, body));
    auto* card = new OverlayCard({.child = body}, parent);
    card->setObjectName(QStringLiteral("project-analysis"));
    return card;
}

QWidget* ResearchProjectsWorkspace::makeOutputCard(const Json& output, int index, QWidget* parent) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("project-output"));
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    auto* title = new ElidedLabel(recordTextOrNone(output, "title").value_or(QStringLiteral("Output")), 2, card);
    title->setTextRole(&TextStyles::labelLarge);
    l->addWidget(title);
    l->addWidget(new FormattedOutputView(
        {.text = recordText(output, "content"), .maxHeight = kSavedOutputMaxHeight, .framed = true}, card));
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    // Reading a saved output starts nothing: both stay enabled while an
    // operation runs.
    auto* copy = makeStyledButton(QStringLiteral("Copy"), QStringLiteral("project-output-copy"), ButtonStyle::text,
                                  card);
    auto* download =
        makeStyledButton(QStringLiteral("Download"), QStringLiteral("project-output-download"), ButtonStyle::text,
                         card);
    connect(copy, &QPushButton::clicked, this, [this, index] { copyOutput(index); });
    connect(download, &QPushButton::clicked, this, [this, index] { downloadOutput(index); });
    row->addWidget(copy);
    row->addWidget(download);
    row->addStretch(1);
    l->addLayout(row);
    return card;
}

void ResearchProjectsWorkspace::applyRun(const ResearchProjectsState& s) {
    const bool idle = !s.busy;
    const bool hasResult = s.resultText && !s.resultText->isEmpty();
    _resultBlock->setVisible(hasResult);
    if (hasResult) {
        _resultCaption->apply({.text = s.resultLabel ? QStringLiteral("Latest result · ") + *s.resultLabel
                                                     : QStringLiteral("Latest result")});
        if (_resultView->text() != *s.resultText) _resultView->setText(*s.resultText);
    }

    const TextStyle chipStyle = Theme::current().text().labelMedium.scaled(
        kChipFontSize / Theme::current().text().labelMedium.size * Theme::current().uiScale());
    for (std::size_t i = 0; i < _chips.size(); ++i) {
        const ProjectToolCategory category = kProjectToolCategories[i];
        std::function<void()> onPressed;
        if (idle) onPressed = [this, category] { _controller->pickCategory(category); };
        _chips[i]->apply({.label = projectToolCategoryLabel(category),
                          .icon = chipIcon(category),
                          .selected = s.category == category,
                          .onPressed = std::move(onPressed),
                          .labelStyle = chipStyle});
    }
    _toolGroup->apply(
        {.title = QStringLiteral("Tool (%1)").arg(projectToolsFor(s.category).size()), .children = {_picker}});
    _picker->apply({.options = projectToolOptions(s.category),
                    .selectedId = s.appId,
                    .onSelected = [this](const QString& id) { _controller->pickTool(id); },
                    .enabled = idle});
    const ProjectToolEntry* entry = projectToolById(s.appId);
    _toolHint->apply({.text = entry ? entry->description : QString()});

    std::function<void(bool)> onToggle;
    if (idle) onToggle = [this](bool on) { _controller->setUseProjectContext(on); };
    _contextToggle->apply({.label = QStringLiteral("Use project context"),
                           .value = s.useProjectContext,
                           .onChanged = std::move(onToggle)});

    _abstractBlock->setVisible(s.needsAbstractStyle());
    _abstractStyle->setCurrentIndex(s.abstractStyle == QLatin1String(kAbstractUnstructured) ? 1 : 0);
    _abstractStyle->setEnabled(idle);

    const bool pair = s.needsReviewerPair();
    _instructionLabel->apply({.text = pair ? QStringLiteral("Reviewer / supervisor comments")
                                           : QStringLiteral("Additional instruction (optional)")});
    _instruction->setPlaceholderText(s.useProjectContext && !pair ? QString::fromUtf8(kProjectContextHint) : QString());
    _evidenceBlock->setVisible(pair);
    _runTool->setText(QStringLiteral("Run ") + projectToolDisplayName(s.appId));
}

// --- Copy and download ---

void ResearchProjectsWorkspace::copyResult() {
    const ResearchProjectsState& s = state();
    if (!s.resultText || s.resultText->isEmpty()) return;
    QGuiApplication::clipboard()->setText(*s.resultText);
    _controller->showStatus(QString::fromUtf8(kCopiedResultStatus));
}

void ResearchProjectsWorkspace::downloadResult() {
    const ResearchProjectsState& s = state();
    if (!s.resultText || s.resultText->isEmpty()) return;
    exportText(s.resultAppId.value_or(s.appId), *s.resultText,
               s.resultLabel.value_or(QStringLiteral("Research result")));
}

void ResearchProjectsWorkspace::copyOutput(int index) {
    const std::vector<Json> outputs = state().projectList("outputs");
    if (index < 0 || static_cast<std::size_t>(index) >= outputs.size()) return;
    const QString content = recordText(outputs[static_cast<std::size_t>(index)], "content");
    // An output without content leaves the clipboard as it is.
    if (content.isEmpty()) return;
    QGuiApplication::clipboard()->setText(content);
}

void ResearchProjectsWorkspace::downloadOutput(int index) {
    const std::vector<Json> outputs = state().projectList("outputs");
    if (index < 0 || static_cast<std::size_t>(index) >= outputs.size()) return;
    const Json& output = outputs[static_cast<std::size_t>(index)];
    const QString content = recordText(output, "content");
    if (content.trimmed().isEmpty()) return;
    exportText(QStringLiteral("project-output"), content,
               recordTextOrNone(output, "title").value_or(QStringLiteral("Project output")));
}

void ResearchProjectsWorkspace::exportText(QString stem, QString text, QString title) {
    QPointer<ResearchProjectsWorkspace> self(this);
    ProviderContainer* ref = &_ref;
    runDetached([](QPointer<ResearchProjectsWorkspace> self, ProviderContainer* ref, QString stem, QString text,
                   QString title) -> QCoro::Task<> {
        const std::optional<FormattedExportOutcome> outcome =
            co_await exportFormattedDocument(self.data(), *ref, std::move(stem), std::move(text), std::move(title));
        if (self && outcome) self->_controller->showStatus(outcome->message);
    }(self, ref, std::move(stem), std::move(text), std::move(title)));
}

}  // namespace quillon
