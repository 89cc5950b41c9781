/*
 * Assembles the research projects view: a project list beside a detail pane whose tab strip
 * switches between seven pages in one scroll area, with error and status lines below. The
 * controller holds the state. Clicks call it, its listener hands each new snapshot to apply, and
 * apply passes the snapshot to the fields, the list, the pages and the frame. Tab specs, tab
 * buttons and pages are three sequences matched by index, with Run last. All widgets must exist
 * before the listeners are set, since apply and restyle use them without null checks. Copy and
 * download read the controller's current state, and exports finish later in a detached task.
 */
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_workspace.h"

#include "app/core/api/records/research_project_record.h"
#include "app/core/kit/async.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/formatted_output/export_formatted_document.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_project_card_list.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_fields.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_parts.h"
#include "app/features/research_projects/research_projects_controller.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

namespace {

// Icon and font sizes for the tabs are given before scaling; each use passes through the theme's
// scaled().
constexpr int kTabIconSize = 15;
constexpr double kTabFontSize = 12.0;
// Given both to the banner when it is built and to the frame on every apply, so the two show the
// same words.
constexpr char kBusyLabel[] = "Working on project";

// The order is a contract: _tabButtons and _pageList use the same indexes, the first six must
// follow the order of the record pages, and Run must be last because restyle and applyTabs
// recognise it by its position. A new tab needs its page at the same index and a larger array size
// here and in tabs().
const std::array<ResearchProjectsWorkspace::TabSpec, 7> kTabs = {{{kTabOverview, "Overview"},
                                                                  {kTabDocuments, "Docs"},
                                                                  {kTabNotes, "Notes"},
                                                                  {kTabAnalyses, "History"},
                                                                  {kTabOutputs, "Saved"},
                                                                  {kTabProgress, "Tasks"},
                                                                  {kTabRun, "Run"}}};

// Run has no test of its own: it gets the play icon through the final return, as would any id not
// listed above.
Icon tabIcon(std::string_view id) {
    if (id == kTabOverview) return Icon::infoOutlined;
    if (id == kTabDocuments) return Icon::descriptionOutlined;
    if (id == kTabNotes) return Icon::stickyNote2Outlined;
    if (id == kTabAnalyses) return Icon::history;
    if (id == kTabOutputs) return Icon::bookmarkBorder;
    if (id == kTabProgress) return Icon::checklistOutlined;
    return Icon::playArrow;
}

}  // namespace

const std::array<ResearchProjectsWorkspace::TabSpec, 7>& ResearchProjectsWorkspace::tabs() { return kTabs; }

// Returns just the cards made so far, which can be fewer than the analyses in the record, so an
// index here need not be an index into the record.
std::vector<QWidget*> ResearchProjectsWorkspace::historyCards() const { return historyList()->madeCards(); }

std::vector<QWidget*> ResearchProjectsWorkspace::outputCards() const { return outputList()->madeCards(); }

// Finds the button by the index of its id in kTabs and gives null for an id that is not there.
QPushButton* ResearchProjectsWorkspace::tabButton(const QString& id) const {
    for (std::size_t i = 0; i < kTabs.size(); ++i) {
        if (id == QLatin1String(kTabs[i].id)) return _tabButtons[i];
    }
    return nullptr;
}

// The fields take a reference to the controller, so the controller has to be made first. The body
// needs both, and listening starts only once the body and the actions are built.
ResearchProjectsWorkspace::ResearchProjectsWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : WorkspaceFrame({.header = true, .fit = BodyFit::own}, parent),
      _ref(ref),
      _arguments(std::move(arguments)),
      _controller(std::make_unique<ResearchProjectsController>(ref)),
      _fields(std::make_unique<ResearchProjectsFields>(*_controller, *this)) {
    setObjectName(QStringLiteral("ResearchProjectsWorkspace"));
    setOnFieldTap(_arguments.onFieldTap);
    header()->apply({.title = QStringLiteral("Research Projects"),
                     .icon = Icon::folderSpecialOutlined,
                     .onBack = _arguments.onBack,
                     .subtitle = QStringLiteral("Owner-scoped workspace — never shares "
                                                "documents across users or projects.")});
    placeBody(buildBody());
    buildActions();
    // Registered after building because a state change calls apply, which reaches nearly every
    // widget made above.
    _listener = _controller->listen([this](const ResearchProjectsState& s) { apply(s); });
    _themeListener = Theme::listen([this](const Theme&) { restyle(); });
    // Draws the icons and divider colours for the current theme; the theme listener handles later
    // changes.
    restyle();
    // Shows the controller's starting state now, so the view does not wait for the first load to
    // look right.
    apply(state());
    // The first load runs as its own task once the view is open, not inside its
    // construction.
    QTimer::singleShot(0, this, [this] { _controller->loadList(); });
}

// Ends the state listener before any member is destroyed, so a change during teardown cannot call
// apply on a view that is partly gone.
ResearchProjectsWorkspace::~ResearchProjectsWorkspace() { _listener.reset(); }

const ResearchProjectsState& ResearchProjectsWorkspace::state() const { return _controller->state(); }

// --- Building ---

QWidget* ResearchProjectsWorkspace::buildBody() {
    // Stacks the list and detail row above the message lines. The row has the stretch, so it takes
    // the spare height and the lines take what their text needs.
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(0);
    _list = new ResearchProjectsListPane(*_controller, *_fields, body);
    row->addWidget(_list);
    row->addWidget(projectDivider(QFrame::VLine, body));
    // Only the detail pane stretches, so extra width goes to the pages and not to the list.
    row->addWidget(buildDetailPane(), 1);
    column->addLayout(row, 1);

    auto* lines = new QVBoxLayout();
    lines->setContentsMargins(12, 4, 12, 4);
    lines->setSpacing(2);
    // The error and status lines belong to the frame, which fills them in WorkspaceFrame::apply;
    // here they are only named, limited in lines and placed.
    errorLine()->setObjectName(QStringLiteral("project-error"));
    errorLine()->setMaxLines(3);
    statusLine()->setObjectName(QStringLiteral("project-status"));
    statusLine()->setTextRole(&TextStyles::bodySmall);
    statusLine()->setMaxLines(2);
    lines->addWidget(errorLine());
    lines->addWidget(statusLine());
    column->addLayout(lines);
    return body;
}

// Puts the hint for no project and the detail widget in the same holder; apply shows exactly one
// of them.
QWidget* ResearchProjectsWorkspace::buildDetailPane() {
    auto* detailHolder = new QWidget(this);
    auto* holder = new QVBoxLayout(detailHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(0);

    _noProject = new OverlayHint({.text = QString::fromUtf8(kNoProjectHint)}, detailHolder);
    _noProject->setObjectName(QStringLiteral("project-none"));
    _noProject->setMaxLines(ElidedLabel::kUnlimitedLines);
    _noProject->setContentsMargins(10, 8, 10, 8);
    holder->addWidget(_noProject, 0, Qt::AlignTop);

    _detail = new QWidget(detailHolder);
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
        // Drops the minimum size and trims the padding so that more tabs fit in a row; the flow
        // layout wraps the rest onto another one.
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 8px; min-height: 0px; min-width: 0px; }"));
        const QString id = QString::fromLatin1(tab.id);
        // A click only tells the controller; the page switches when the new state comes back
        // through apply. The id is captured as its own QString copy.
        connect(b, &QPushButton::clicked, this, [this, id] { _controller->setTab(id); });
        flow->addWidget(b);
        _tabButtons.push_back(b);
    }
    detail->addWidget(_tabStrip);
    detail->addWidget(projectDivider(QFrame::HLine, _detail));

    _tabScroll = new QScrollArea(_detail);
    _tabScroll->setObjectName(QStringLiteral("project-tab-scroll"));
    // Lets the pages follow the width of the viewport. With the horizontal bar off, content that
    // is wider cannot be scrolled to, so pages have to wrap or elide.
    _tabScroll->setWidgetResizable(true);
    _tabScroll->setFrameShape(QFrame::NoFrame);
    _tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPanelThrough(_tabScroll);
    auto* pagesHolder = new QWidget(_tabScroll);
    auto* pages = new QVBoxLayout(pagesHolder);
    pages->setContentsMargins(10, 6, 10, 10);
    pages->setSpacing(0);
    // The pages pass back just an index into the record's outputs; the text is looked up here at
    // the time of the click.
    _record = new ResearchProjectsRecordPages(
        *_controller, *_fields,
        {.onCopyOutput = [this](int index) { copyOutput(index); },
         .onDownloadOutput = [this](int index) { downloadOutput(index); }},
        pagesHolder);
    _run = new ResearchProjectsRunPage(*_controller, *_fields,
                                       {.onCopy = [this] { copyResult(); }, .onDownload = [this] { downloadResult(); }},
                                       pagesHolder);
    // Takes the six record pages in strip order and adds Run as the seventh, so that _pageList[i]
    // is the page of kTabs[i].
    _pageList = _record->pages();
    _pageList.push_back(_run);
    for (QWidget* page : _pageList) pages->addWidget(page);
    // Takes up the spare height, so a short page stays at the top of the viewport.
    pages->addStretch(1);
    _tabScroll->setWidget(pagesHolder);
    // Has to follow setWidget, because QScrollArea::setWidget turns the widget's background
    // filling on; set earlier, it would be undone and the panel behind would be covered.
    pagesHolder->setAutoFillBackground(false);
    detail->addWidget(_tabScroll, 1);
    holder->addWidget(_detail, 1);
    return detailHolder;
}

void ResearchProjectsWorkspace::buildActions() {
    busyBanner()->apply({.label = QString::fromUtf8(kBusyLabel)});
    _gotoRun = makeStyledButton(QStringLiteral("Run"), QStringLiteral("project-goto-run"), ButtonStyle::filled, this);
    _refresh = makeStyledButton(QStringLiteral("Refresh"), QStringLiteral("project-refresh"), ButtonStyle::outlined,
                                this);
    _close = makeStyledButton(QStringLiteral("Close"), QStringLiteral("project-close"), ButtonStyle::text, this);
    // Opens the Run tab and starts no tool; running is left to the button on that page.
    connect(_gotoRun, &QPushButton::clicked, this, [this] { _controller->setTab(QString::fromUtf8(kTabRun)); });
    // Makes the same call as the first load, so refreshing and opening follow one path.
    connect(_refresh, &QPushButton::clicked, this, [this] { _controller->loadList(); });
    connect(_close, &QPushButton::clicked, this, [this] {
        if (_arguments.onBack) _arguments.onBack();
    });
    actionBar()->apply({.actions = {_gotoRun, _refresh, _close}, .busyBanner = busyBanner()});
}

// Draws again what does not follow the theme by itself: the icons, made in a fixed colour and
// size, and the divider palettes. Also called from applyTabs on a tab change, as a tab's icon
// colour depends on whether it is selected.
void ResearchProjectsWorkspace::restyle() {
    const Theme& theme = Theme::current();
    const ColorScheme& colors = theme.colors();
    const int size = theme.scaled(kTabIconSize);
    for (std::size_t i = 0; i < _tabButtons.size(); ++i) {
        const bool selected = state().tab == QLatin1String(kTabs[i].id);
        const bool run = i + 1 == _tabButtons.size();
        // Must match the button styles set in applyTabs: onPrimary on the filled Run tab,
        // onSecondaryContainer on another selected tab, which is tonal, and primary on the
        // outlined ones.
        const QColor ink = selected ? (run ? colors.onPrimary : colors.onSecondaryContainer) : colors.primary;
        _tabButtons[i]->setIcon(Icons::icon(tabIcon(kTabs[i].id), ink, size));
        _tabButtons[i]->setIconSize(QSize(size, size));
    }
    _gotoRun->setIcon(Icons::icon(Icon::playArrow, colors.onPrimary, theme.scaled(18)));
    _run->restyle();
    _record->restyle();
    // The search by name goes through all descendants, so dividers inside the pages are recoloured
    // too and a new one with this name needs no registration.
    for (QFrame* line : findChildren<QFrame*>(QString::fromLatin1(kProjectDividerName))) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, theme.dividerColor());
        line->setPalette(palette);
    }
}

// --- Applying the state ---

void ResearchProjectsWorkspace::apply(const ResearchProjectsState& s) {
    // Spreads one snapshot over the whole view. It runs for every state change, including busy and
    // status changes, so the steps below must be fine to repeat.
    const bool open = s.hasOpenProject();

    _fields->apply(s);
    _list->apply(s);

    _noProject->setVisible(!open);
    _detail->setVisible(open);
    if (open) {
        applyTabs(s);
    } else {
        // With no project open applyTabs is skipped, and the record pages still get the snapshot
        // here; in the other branch applyTabs passes it on itself.
        _record->apply(s);
    }
    _run->apply(s);

    // Tests for a selected id, not for an open project as the detail pane does, so the button can
    // show before the project's pages do.
    _gotoRun->setVisible(s.selectedId.has_value());
    WorkspaceFrame::apply({.busy = s.busy,
                           .busyLabel = QString::fromUtf8(kBusyLabel),
                           .status = s.status,
                           .error = s.error,
                           .buttons = {{.view = _gotoRun}, {.view = _refresh}, {.view = _close}}});
    // Switching tabs is blocked during an operation, as the tab buttons are not among those handed
    // to the frame above.
    for (QPushButton* b : _tabButtons) b->setEnabled(!s.busy);
}

// Sets the tab styles, shows the current page, updates the record, and then does the extra work
// that only a change of tab needs. Visibility is set before the record is applied, so the card
// lists are updated with the right page showing.
void ResearchProjectsWorkspace::applyTabs(const ResearchProjectsState& s) {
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
    // Shows one page and hides the others. For kTabNotes, the third entry, current is 2 and
    // _pageList[2] is the Notes page.
    for (std::size_t i = 0; i < _pageList.size(); ++i) _pageList[i]->setVisible(i == current);
    _record->apply(s);
    // Limited to a real change of tab, so a snapshot that only alters the status or busy flag does
    // not throw the reader back to the top. The id is stored first, so the work is done once per
    // change.
    if (_shownTab != s.tab) {
        _shownTab = s.tab;
        _tabScroll->verticalScrollBar()->setValue(0);
        restyle();
        // The cards of the tab now shown exist when the tap has been handled.
        _record->fill();
    }
}

// --- Copy and download ---

void ResearchProjectsWorkspace::copyResult() {
    const ResearchProjectsState& s = state();
    if (!s.resultText || s.resultText->isEmpty()) return;
    QGuiApplication::clipboard()->setText(*s.resultText);
    // Comes last because s refers to the controller's own state, which a new status may change.
    _controller->showStatus(QString::fromUtf8(kCopiedResultStatus));
}

void ResearchProjectsWorkspace::downloadResult() {
    const ResearchProjectsState& s = state();
    if (!s.resultText || s.resultText->isEmpty()) return;
    // Names the export after the tool that made the result, since another tool may have been
    // picked since; the currently chosen id stands in when none was recorded.
    exportText(s.resultAppId.value_or(s.appId), *s.resultText,
               s.resultLabel.value_or(QStringLiteral("Research result")));
}

void ResearchProjectsWorkspace::copyOutput(int index) {
    const std::vector<Json> outputs = state().projectList("outputs");
    // The index comes from a card and is checked against the current list, so one that no longer
    // fits does nothing. Testing for a negative value first keeps the cast to an unsigned type
    // meaningful.
    if (index < 0 || static_cast<std::size_t>(index) >= outputs.size()) return;
    const QString content = recordText(outputs[static_cast<std::size_t>(index)], "content");
    // An output without content leaves the clipboard as it is.
    if (content.isEmpty()) return;
    // Gives no status message here, unlike copyResult.
    QGuiApplication::clipboard()->setText(content);
}

void ResearchProjectsWorkspace::downloadOutput(int index) {
    const std::vector<Json> outputs = state().projectList("outputs");
    if (index < 0 || static_cast<std::size_t>(index) >= outputs.size()) return;
    const Json& output = outputs[static_cast<std::size_t>(index)];
    const QString content = recordText(output, "content");
    // Stricter than copyOutput: content of spaces and line breaks only, such as " \n", can be
    // copied but is not exported.
    if (content.trimmed().isEmpty()) return;
    // All saved outputs share one stem; the title tells them apart, with a general one when the
    // record has none.
    exportText(QStringLiteral("project-output"), content,
               recordTextOrNone(output, "title").value_or(QStringLiteral("Project output")));
}

// Starts the export and returns at once. The strings are taken by value because the task goes on
// after the caller's state references may have changed.
void ResearchProjectsWorkspace::exportText(QString stem, QString text, QString title) {
    QPointer<ResearchProjectsWorkspace> self(this);
    ProviderContainer* ref = &_ref;
    // The lambda captures nothing and takes all it needs as parameters. A coroutine copies its
    // parameters into its frame, but captures stay in the lambda object, a temporary that is gone
    // once this statement ends, so a captured value would dangle after the first suspension.
    runDetached([](QPointer<ResearchProjectsWorkspace> self, ProviderContainer* ref, QString stem, QString text,
                   QString title) -> QCoro::Task<> {
        const std::optional<FormattedExportOutcome> outcome =
            co_await exportFormattedDocument(self.data(), *ref, std::move(stem), std::move(text), std::move(title));
        // The view may have been closed during the wait; the QPointer is then null and the outcome
        // is dropped. An export that gives no outcome leaves the status line as it was.
        if (self && outcome) self->_controller->showStatus(outcome->message);
    }(self, ref, std::move(stem), std::move(text), std::move(title)));
}

}  // namespace quillon
