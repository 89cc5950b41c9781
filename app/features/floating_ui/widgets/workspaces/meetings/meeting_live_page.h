// MeetingLivePage: the note-taker's page while a meeting records: a card with the recording
// circle (red while running, grey while paused), the time text (the meeting's title or
// "Recording", and the clock or "Paused") and the input level; the level bar; the live
// transcript filling the free height; the provisional live notes in a card of fixed height; and
// Pause or Resume, and Stop, always enabled (the recorder ignores what does not apply).
//
// The time text is two labels: the title, which alone gives way (cut with an ellipsis) when the
// row is narrow, and the clock, which like the level always shows whole.
//
// It applies each recorder state to its existing children: a clock tick changes two texts and
// the bar, a transcript frame appends to the transcript in place, and the notes are applied only
// when they changed. Owned by the note-taker screen; UI thread only.
#pragma once

#include "app/core/api/records/live_notes.h"
#include "app/core/kit/observable.h"
#include "app/features/meeting_notetaker/meeting_recorder_state.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace quillon {

class ElidedLabel;
class LinearProgressBar;
class MeetingLiveTranscript;
class MeetingNotesView;

class MeetingLivePage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kNotesHeight = 88;
    static constexpr int kCircleSize = 14;

    struct Arguments {
        std::function<void()> onPause = {};
        std::function<void()> onResume = {};
        std::function<void()> onStop = {};
    };

    explicit MeetingLivePage(Arguments arguments, QWidget* parent = nullptr);
    ~MeetingLivePage() override;

    void apply(const MeetingRecorderState& state);

    // "03:07": whole minutes with at least two digits (not capped at 59), the seconds in two.
    static QString clockText(std::chrono::microseconds elapsed);
    // The time text in its two parts: with a title "<title>" and "· <clock or Paused>";
    // without one "Recording" and the clock, or nothing and "Paused".
    struct TimeText {
        QString title;
        QString clock;
    };
    static TimeText timeText(const MeetingRecorderState& state);

    QLabel* circle() const { return _circle; }
    bool circleIsPaused() const { return _circlePaused.value_or(false); }
    ElidedLabel* titleLabel() const { return _title; }
    ElidedLabel* clockLabel() const { return _clock; }
    ElidedLabel* levelLabel() const { return _level; }
    LinearProgressBar* levelBar() const { return _bar; }
    MeetingLiveTranscript* transcript() const { return _transcript; }
    MeetingNotesView* notesView() const { return _notes; }
    QWidget* notesCard() const { return _notesCard; }
    QPushButton* pauseButton() const { return _pause; }
    QPushButton* stopButton() const { return _stop; }

private:
    void applyCircle(bool paused);

    Arguments _arguments;
    bool _paused = false;
    std::optional<bool> _circlePaused;
    std::optional<LiveNotes> _shownNotes;
    QLabel* _circle = nullptr;
    ElidedLabel* _title = nullptr;
    ElidedLabel* _clock = nullptr;
    ElidedLabel* _level = nullptr;
    LinearProgressBar* _bar = nullptr;
    MeetingLiveTranscript* _transcript = nullptr;
    MeetingNotesView* _notes = nullptr;
    QWidget* _notesCard = nullptr;
    QPushButton* _pause = nullptr;
    QPushButton* _stop = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
