// MeetingWorkspace: the note-taker screen inside the assistant panel. A header ("Meeting
// Notetaker"; the Live or Paused chip and "Minimise" while recording; "Delete" and "Record
// again" on a saved meeting; the meetings help), the recorder's hint line, and a body by the
// recorder's page: the set-up page with "Start recording", the live page, or the saved-meeting
// page; the busy panel "Working on it" replaces the body while a start, an open or a generation
// runs.
//
// Built on the workspace frame: its header and help, the frame's status line as the hint line,
// and a body of its own (the hint, the pages and the start row), since the pages scroll in parts
// of their own and the start button stands alone under them rather than in an action bar.
//
// It watches the meeting recorder of the provider container and applies every state to its
// existing children, so a clock tick or a transcript frame never rebuilds a page. The set-up
// choices live in the set-up page for the life of this screen; the assistant window makes a new
// screen each time the panel opens, so they start afresh then. Devices are read from the audio
// capture right after opening. The delete dialog (shared by the header and the cards) is an
// in-panel dialog. A pause, resume or stop that fails shows its reason as a notice.
//
// Built by the assistant window for the note-taker mode with Back (the category menu), the
// field-tap focus request and Minimise (the panel closed to the orb; the recording goes on).
// Owned by its parent widget; the provider container outlives it. UI thread only.
#pragma once

#include "app/core/kit/liveness.h"
#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/base/workspace_frame.h"
#include "app/features/meeting_notetaker/meeting_recorder_state.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace quillon {

class ElidedLabel;
class MeetingLivePage;
class MeetingPageEdits;
class MeetingRecorder;
class MeetingSetupPage;
class MeetingWorkspacePage;
class OverlayBusyPanel;
class OverlayCard;
class OverlayHint;
class ProviderContainer;

inline constexpr char kNotetakerScreenTitle[] = "Meeting Notetaker";
inline constexpr char kMeetingWorkingLabel[] = "Working on it";

class MeetingWorkspace : public WorkspaceFrame {
    Q_OBJECT

public:
    struct Arguments {
        std::function<void()> onBack = {};
        std::function<void()> onFieldTap = {};
        std::function<void()> onMinimise = {};
    };

    MeetingWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);
    ~MeetingWorkspace() override;

    // The user's actions, as the buttons call them.
    void start();
    void recordAgain();
    void confirmDelete(const QString& id);

    // The delete dialog's text for a meeting id.
    QString deleteText(const QString& id) const;

    OverlayCard* liveChip() const { return _liveChip; }
    ElidedLabel* liveChipLabel() const { return _liveLabel; }
    QPushButton* minimiseButton() const { return _minimise; }
    QPushButton* deleteButton() const { return _delete; }
    QPushButton* recordAgainButton() const { return _recordAgain; }
    // The frame's status line.
    OverlayHint* hintLine() const { return statusLine(); }
    OverlayBusyPanel* busyPanel() const { return _busy; }
    // The pages, one at a time (the frame's own body() is none: this screen brings its own).
    QStackedWidget* body() const { return _body; }
    MeetingSetupPage* setupPage() const { return _setup; }
    MeetingLivePage* livePage() const { return _live; }
    // Null until the saved-meeting page is first shown.
    MeetingWorkspacePage* workspacePage() const { return _workspace; }
    QPushButton* startButton() const { return _start; }

private:
    void apply(const MeetingRecorderState& state);
    void applyHeader(const MeetingRecorderState& state);
    // Runs a pause, resume or stop; a failure reaches the user as a notice.
    void runLive(std::function<QCoro::Task<>(MeetingRecorder&)> action);
    QCoro::Task<> loadDevices();
    QCoro::Task<> deleteTask(QString id);

    ProviderContainer& _ref;
    Arguments _arguments;
    std::shared_ptr<MeetingRecorder> _recorder;
    std::shared_ptr<MeetingPageEdits> _edits;
    ListenerHandle _listener;
    ListenerHandle _themeListener;
    Liveness _life;
    std::optional<std::vector<MeetingSummary>> _shownMeetings;
    // Which header actions show: recording, paused, delete, record again.
    std::optional<std::vector<bool>> _headerShape;

    OverlayCard* _liveChip = nullptr;
    QLabel* _liveDot = nullptr;
    ElidedLabel* _liveLabel = nullptr;
    QPushButton* _minimise = nullptr;
    QPushButton* _delete = nullptr;
    QPushButton* _recordAgain = nullptr;
    QWidget* _hintBox = nullptr;
    QStackedWidget* _body = nullptr;
    OverlayBusyPanel* _busy = nullptr;
    MeetingSetupPage* _setup = nullptr;
    MeetingLivePage* _live = nullptr;
    MeetingWorkspacePage* _workspace = nullptr;
    QWidget* _startRow = nullptr;
    QPushButton* _start = nullptr;
};

}  // namespace quillon
