/*
 * Turns the meeting recorder's state into what the note-taker screen shows, and clicks into calls
 * on the recorder. The constructor builds the header actions, the hint, the start row and all
 * pages but the saved-meeting one, then subscribes to the recorder and the theme. Recorder actions
 * make a loop: a click starts a call, the recorder reports a new state, and apply hands it to the
 * header, the frame and the page that fits. Tasks that use the screen after a wait take a liveness
 * token first, because the screen may be gone by then.
 */
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_workspace.h"

#include "app/core/kit/async.h"
#include "app/features/floating_ui/models/assistant_category.h"
#include "app/features/floating_ui/notice_service.h"
#include "app/features/floating_ui/widgets/base/category_help_button.h"
#include "app/features/floating_ui/widgets/base/confirmation_dialog.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/workspace_dialog_host.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_panel.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_live_page.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_setup_page.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_workspace_page.h"
#include "app/features/meeting_notetaker/audio_capture.h"
#include "app/features/meeting_notetaker/meeting_page_edits.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"
#include "app/providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quillon {

namespace {

constexpr int kDotSize = 10;
constexpr char kUnknownFailureMessage[] = "That did not work. Try again.";

}  // namespace

// Every child that apply touches must exist before the call to it near the end. The one exception
// is _workspace, which stays null until apply makes it.
MeetingWorkspace::MeetingWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : WorkspaceFrame({.header = true, .help = AssistantCategory::meetings, .fit = BodyFit::own}, parent),
      _ref(ref),
      _arguments(std::move(arguments)),
      _recorder(ref.get(meetingRecorderProvider)),
      _edits(std::make_shared<MeetingPageEdits>()) {
    setObjectName(QStringLiteral("MeetingWorkspace"));
    // The start row stands in for the action bar.
    actionBar()->hide();
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header's actions; which of them show follows the state.
    auto* chipRow = new QWidget;
    auto* chipLayout = new QHBoxLayout(chipRow);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->setSpacing(5);
    _liveDot = new QLabel(chipRow);
    _liveDot->setObjectName(QStringLiteral("meeting-live-dot"));
    _liveDot->setFixedSize(kDotSize, kDotSize);
    _liveLabel = new ElidedLabel(chipRow);
    _liveLabel->setObjectName(QStringLiteral("meeting-live-chip-label"));
    _liveLabel->setTextRole(&TextStyles::labelMedium);
    // The label shows either "Live" or "Paused". The minimum is measured from the longer word plus
    // 2 pixels, so pausing does not leave the text short of room.
    _liveLabel->setMinimumWidth(_liveLabel->fontMetrics().horizontalAdvance(QStringLiteral("Paused")) + 2);
    chipLayout->addWidget(_liveDot);
    chipLayout->addWidget(_liveLabel);
    _liveChip = new OverlayCard({.child = chipRow, .padding = QMargins(8, 3, 10, 3)}, this);
    _liveChip->setObjectName(QStringLiteral("meeting-live-chip"));
    // A chip, not a card: as tall as its label, centred in the header row.
    _liveChip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _minimise = makeStyledButton(QStringLiteral("Minimise"), QStringLiteral("meeting-minimise"), ButtonStyle::text,
                                 this);
    connect(_minimise, &QPushButton::clicked, this, [this] {
        // The call may close the panel and delete this screen, and the function object with it.
        // The local copy stays alive until the call returns, and nothing of the screen is used
        // afterwards.
        const auto onMinimise = _arguments.onMinimise;
        if (onMinimise) onMinimise();
    });
    _delete = makeStyledButton(QStringLiteral("Delete"), QStringLiteral("meeting-delete"), ButtonStyle::text, this);
    connect(_delete, &QPushButton::clicked, this, [this] {
        // The meeting is looked up at the click, not when the button was made, so the dialog is
        // about the meeting open now. With none open the click does nothing.
        const MeetingRecorderState& state = _recorder->state();
        if (state.meeting) confirmDelete(state.meeting->id);
    });
    _recordAgain =
        makeStyledButton(QStringLiteral("Record again"), QStringLiteral("meeting-record-again"), ButtonStyle::text,
                         this);
    connect(_recordAgain, &QPushButton::clicked, this, [this] { recordAgain(); });
    // Qt shows a child together with its parent unless it was hidden explicitly. Until applyHeader
    // hands these to the header they have no place in a layout, so they start hidden.
    for (QWidget* action : {static_cast<QWidget*>(_liveChip), static_cast<QWidget*>(_minimise),
                            static_cast<QWidget*>(_delete), static_cast<QWidget*>(_recordAgain)}) {
        action->hide();
    }

    _hintBox = new QWidget(content);
    auto* hintLayout = new QVBoxLayout(_hintBox);
    hintLayout->setContentsMargins(12, 4, 12, 0);
    OverlayHint* hint = statusLine();
    hint->setObjectName(QStringLiteral("meeting-hint"));
    hint->setMaxLines(ElidedLabel::kUnlimitedLines);
    hintLayout->addWidget(hint);
    column->addWidget(_hintBox);

    _body = new QStackedWidget(content);
    _body->setObjectName(QStringLiteral("meeting-body"));
    _busy = new OverlayBusyPanel({.label = QString::fromLatin1(kMeetingWorkingLabel)}, _body);
    MeetingRecorder* recorder = _recorder.get();
    // Search and open start at once; a delete from a saved card takes the same confirmation as the
    // header's button.
    _setup = new MeetingSetupPage(
        {.onFieldTap = _arguments.onFieldTap,
         .onSearch = [recorder](const QString& query) { runDetached(recorder->refreshMeetings(query)); },
         .onOpen = [recorder](const QString& id) { runDetached(recorder->openMeeting(id)); },
         .onDelete = [this](const QString& id) { confirmDelete(id); }},
        _body);
    // The live page only reports the click. runLive does the work and catches its errors, and the
    // page changes when the recorder's next state arrives.
    _live = new MeetingLivePage(
        {.onPause = [this] { runLive([](MeetingRecorder& r) { return r.pauseRecording(); }); },
         .onResume = [this] { runLive([](MeetingRecorder& r) { return r.resumeRecording(); }); },
         .onStop = [this] { runLive([](MeetingRecorder& r) { return r.stopRecording(); }); }},
        _body);
    _body->addWidget(_busy);
    _body->addWidget(_setup);
    _body->addWidget(_live);
    column->addWidget(_body, 1);

    _startRow = new QWidget(content);
    auto* startLayout = new QHBoxLayout(_startRow);
    startLayout->setContentsMargins(12, 6, 12, 10);
    _start = makeStyledButton(QStringLiteral("Start recording"), QStringLiteral("start-meeting-recording"),
                              ButtonStyle::filled, _startRow);
    connect(_start, &QPushButton::clicked, this, [this] { start(); });
    startLayout->addWidget(_start, 1);
    column->addWidget(_startRow);
    placeBody(content);

    _listener = _recorder->listen([this](const MeetingRecorderState& state) { apply(state); });
    _themeListener = Theme::listen([this](const Theme&) {
        // The dot's pixmap is drawn in theme colours, but a theme change leaves the header's shape
        // as it was. Without the reset applyHeader would return early and keep the old colours.
        _headerShape.reset();
        apply(_recorder->state());
    });
    apply(_recorder->state());
    // Never inside the build that creates the screen: the host is asked on the next turn.
    QTimer::singleShot(0, this, [this] { runDetached(loadDevices()); });
}

MeetingWorkspace::~MeetingWorkspace() = default;

QCoro::Task<> MeetingWorkspace::loadDevices() {
    // The token is taken before the first wait, while the screen surely exists. After the wait it
    // is the only thing that may be asked before a member is used.
    const Liveness::Token life = _life.token();
    // The shared pointer stays in the coroutine's frame, so the capture object lives until its
    // listing has finished, even if the screen goes first.
    const std::shared_ptr<AudioCapture> audio = _ref.get(audioCaptureProvider);
    AudioCapture* capture = audio.get();
    auto listing = capture->listDevices();
    std::vector<AudioDevice> devices = co_await std::move(listing);
    if (!life) co_return;
    _setup->setDevices(std::move(devices));
}

void MeetingWorkspace::start() {
    // The start row is hidden while busy, but start() is public, so the check also covers direct
    // calls.
    if (_recorder->state().busy) return;
    runDetached(_recorder->startRecording(_setup->request()));
}

// The set-up page is told before the recorder, so it is ready when a state for it arrives. The
// body itself is switched only by apply.
void MeetingWorkspace::recordAgain() {
    _setup->recordAgain();
    _recorder->showSetup();
}

void MeetingWorkspace::runLive(std::function<QCoro::Task<>(MeetingRecorder&)> action) {
    const std::shared_ptr<NoticeService> notices = _ref.get(noticeProvider);
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement. As neither the task nor its error handling touches the screen, a failure can
    // still be posted after the panel has closed.
    runDetached([](std::shared_ptr<MeetingRecorder> recorder, std::shared_ptr<NoticeService> notices,
                   std::function<QCoro::Task<>(MeetingRecorder&)> action) -> QCoro::Task<> {
        MeetingRecorder* target = recorder.get();
        NoticeService* notice = notices.get();
        try {
            auto task = action(*target);
            co_await std::move(task);
        } catch (const std::exception& e) {
            // An exception without a text would give an empty notice, so the general sentence
            // replaces it.
            const QString text = QString::fromUtf8(e.what());
            notice->post(text.isEmpty() ? QString::fromLatin1(kUnknownFailureMessage) : text);
        } catch (...) {
            notice->post(QString::fromLatin1(kUnknownFailureMessage));
        }
    }(_recorder, notices, std::move(action)));
}

QString MeetingWorkspace::deleteText(const QString& id) const {
    const MeetingRecorderState& state = _recorder->state();
    std::optional<MeetingSummary> meeting;
    // The list of saved meetings is searched first and the first match wins; the open meeting is
    // only the fallback for an id the list does not hold.
    for (const MeetingSummary& entry : state.meetings) {
        if (entry.id == id) {
            meeting = entry;
            break;
        }
    }
    if (!meeting && state.meeting && state.meeting->id == id) meeting = state.meeting;
    // A title of "Budget" gives Delete “Budget”? and so on; an unknown id or an empty title gives
    // “this meeting” in the same place.
    const QString name = meeting && !meeting->title.isEmpty() ? meeting->title : QStringLiteral("this meeting");
    return QStringLiteral("Delete \u201c") + name +
           QStringLiteral("\u201d? The transcript and notes for this meeting are removed.");
}

void MeetingWorkspace::confirmDelete(const QString& id) { runDetached(deleteTask(id)); }

// The id is taken by value on purpose: the header's button passes a reference into the recorder's
// state, which can change while the dialog is open.
QCoro::Task<> MeetingWorkspace::deleteTask(QString id) {
    const Liveness::Token life = _life.token();
    PanelDialogHost* host = workspaceDialogHost(this);
    if (!host) co_return;
    QWidget* dialog = confirmationDialog({.key = QStringLiteral("meeting-delete"),
                                          .title = QStringLiteral("Delete meeting"),
                                          .text = deleteText(id),
                                          .confirmLabel = QStringLiteral("Delete")});
    const QVariant answer = co_await host->exec(dialog, PanelDialogOptions{});
    // Only an answer equal to true goes on to the deletion; whatever else the dialog returns ends
    // the task. The token is tested first, since _recorder is a member.
    if (!life || answer != QVariant(true)) co_return;
    MeetingRecorder* recorder = _recorder.get();
    auto deletion = recorder->deleteMeeting(id);
    co_await std::move(deletion);
}

void MeetingWorkspace::applyHeader(const MeetingRecorderState& state) {
    const bool workspace = state.page == QLatin1String("workspace");
    // A running recording gives {true, false, false, false}: chip and Minimise. A saved meeting
    // gives {false, false, true, true}: Delete and Record again. While recording, the last two are
    // false whatever the page.
    const std::vector<bool> shape = {state.recording, state.paused, !state.recording && workspace && state.meeting,
                                     !state.recording && workspace};
    // States arrive far more often than the header changes, so an equal shape leaves the header
    // alone. Anything new that the header depends on must become part of the shape, or its changes
    // will not show.
    if (_headerShape == shape) return;
    _headerShape = shape;
    const ColorScheme& colors = Theme::current().colors();
    _liveDot->setPixmap(Icons::icon(Icon::fiberManualRecord, state.paused ? colors.outline : colors.error, kDotSize)
                            .pixmap(kDotSize));
    _liveLabel->setText(state.paused ? QStringLiteral("Paused") : QStringLiteral("Live"));
    std::vector<QWidget*> actions;
    if (shape[0]) actions.insert(actions.end(), {_liveChip, _minimise});
    if (shape[2]) actions.push_back(_delete);
    if (shape[3]) actions.push_back(_recordAgain);
    actions.push_back(helpButton());
    // Visibility is set for all four actions, since those left out of the new list may still be
    // showing from the previous shape.
    for (QWidget* action : {static_cast<QWidget*>(_liveChip), static_cast<QWidget*>(_minimise),
                            static_cast<QWidget*>(_delete), static_cast<QWidget*>(_recordAgain)}) {
        action->setVisible(std::find(actions.begin(), actions.end(), action) != actions.end());
    }
    header()->apply({.title = QString::fromLatin1(kNotetakerScreenTitle),
                    .icon = Icon::mic,
                    .onBack = _arguments.onBack,
                    .actions = std::move(actions)});
}

void MeetingWorkspace::apply(const MeetingRecorderState& state) {
    applyHeader(state);
    // The class name is needed because this class's own apply hides the frame's.
    WorkspaceFrame::apply({.busy = state.busy, .status = state.message});
    // The whole box is hidden, not just the label, so that its top margin takes no height when
    // there is no message.
    _hintBox->setVisible(!state.message.isEmpty());

    const bool live = state.page == QLatin1String("live");
    const bool workspace = state.page == QLatin1String("workspace");
    // Busy is tested before the page, so the busy panel covers whichever page the recorder names.
    // A page name other than "live" or "workspace" falls through to the set-up page.
    if (state.busy) {
        _body->setCurrentWidget(_busy);
    } else if (live) {
        _body->setCurrentWidget(_live);
    } else if (workspace) {
        // The page is made on first use and then kept. It listens to the recorder itself, so no
        // state is passed to it here.
        if (!_workspace) {
            _workspace = new MeetingWorkspacePage(
                _ref, {.recorder = _recorder.get(), .onFieldTap = _arguments.onFieldTap, .edits = _edits}, _body);
            _body->addWidget(_workspace);
        }
        _body->setCurrentWidget(_workspace);
    } else {
        _body->setCurrentWidget(_setup);
    }
    // The live page follows every state while it shows, and is up to date when it appears.
    if (live) _live->apply(state);
    // _shownMeetings starts without a value, which differs from any list, so the first state
    // reaches the set-up page even when its list is empty. Later states with an equal list leave
    // the cards alone.
    if (_shownMeetings != state.meetings) {
        _shownMeetings = state.meetings;
        _setup->applySaved(state.meetings);
    }
    _startRow->setVisible(!state.busy && !live && !workspace);
}

}  // namespace quillon
