// MeetingRecorder: the one meeting note-taker of the application, an observable holder of its
// MeetingRecorderState. The assistant view watches the state (the orb shows recording and busy);
// the shell controller reads it when the panel opens and brings the note-taker back to its
// set-up page with showSetup; the note-taker screen and the saved-meeting page call the
// saved-meeting operations below.
//
// Saved meetings live on the backend (MeetingsApi over the client read from the container at
// each call). The list and the open meeting each carry a generation ticket: only the reply of
// the newest refresh, and of the newest open, is applied, so a slow reply to an older keystroke
// of the search field cannot replace the list of a newer one. Every operation checks after each
// wait that the recorder still lives (it may be disposed meanwhile) and then publishes on the
// state current at that moment.
//
// The live side records a meeting: consent, the meeting created on the backend, the meeting
// stream opened and awaited until speech-to-text is ready, audio capture started, every PCM
// chunk sent up the stream and kept in the local copy, transcript lines and notes taken from the
// stream, the clock and level, pause and resume, a reconnect when the stream drops, and the stop
// that ends the stream, finishes the local copy, waits for the backend to finish and opens the
// meeting. Every wait has a limit (scaledLimit) and every step after a wait first checks that the
// recorder lives; a recorder disposed during a start releases what it holds and starts nothing.
// The recorded time comes from a monotonic clock, so a change of the wall clock never makes it
// jump. Each start carries a recording generation: the open that ends a stop applies only when
// no newer recording began meanwhile.
//
// A recorder made with a container loads the saved list (refreshMeetings) right after the step
// that created it, so the list is there as soon as anything first reads the recorder.
//
// Owned by the provider container (meetingRecorderProvider), which calls dispose(); UI thread
// only. A recorder made without a container (tests of the state alone) fails every backend call
// with ApiException.
#pragma once

#include "app/core/api/meetings_api.h"
#include "app/core/api/reply_text.h"
#include "app/core/kit/json.h"
#include "app/core/kit/liveness.h"
#include "app/core/kit/observable.h"
#include "app/core/kit/provider_container.h"
#include "app/core/kit/reply_messages.h"
#include "app/features/meeting_notetaker/meeting_recorder_state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quillon {

class AudioCapture;
class EventSubscription;
class LocalWavCopy;
class MeetingStream;
template <typename T>
class OneShot;

inline constexpr char kMeetingDeletedMessage[] = "Meeting deleted.";
inline constexpr char kStopBeforeDeleteMessage[] = "Stop the recording before deleting this meeting.";

inline constexpr char kConsentMissingMessage[] = "Confirm that participants know this meeting is being recorded.";
inline constexpr char kRecordingMessage[] = "Recording. The circle stays red until you stop.";
inline constexpr char kReconnectingMessage[] = "Reconnecting\u2026";
inline constexpr char kTranscriptionPausedMessage[] = "Transcription paused. Press Stop to save what we have.";
inline constexpr char kSpeechNotReadyMessage[] =
    "Speech-to-text did not start. Check DEEPGRAM_API_KEY on the backend.";
inline constexpr char kStreamClosedMessage[] = "The transcription connection closed.";
inline constexpr char kRecordingFailedMessage[] = "Recording failed.";
inline constexpr char kPreviousStopRunningMessage[] =
    "The last recording is still being saved. Try again in a moment.";
inline constexpr char kBadStatePrefix[] = "Bad state: ";

// What startRecording takes from the set-up page.
struct RecordingRequest {
    QString title = QString();
    QString participants = QString();
    QString agenda = QString();
    // The typed date and time; blank for none.
    QString scheduledFor = QString();
    // "en" or "auto".
    QString language = QStringLiteral("en");
    // "microphone", "system" or "both".
    QString audioSource = QStringLiteral("microphone");
    // Empty for the host's default devices.
    QString inputId = QString();
    QString outputId = QString();
    bool consent = false;
    bool keepAudio = false;
};

// The typed date and time as a meeting time: trimmed, ISO 8601 with "T" or a blank before the
// time; none for blank or unreadable text.
std::optional<QDateTime> parseRecordingWhen(const QString& text);
// A time in UTC as 2026-03-05T13:07:00.000Z; three more digits follow the milliseconds only
// when the microseconds are not zero (QDateTime holds none, so they never do here).
std::string utcIsoText(const QDateTime& when);

class MeetingRecorder {
public:
    explicit MeetingRecorder(MeetingRecorderState initial = {});
    MeetingRecorder(ProviderContainer& ref, MeetingRecorderState initial = {});
    ~MeetingRecorder();
    MeetingRecorder(const MeetingRecorder&) = delete;
    MeetingRecorder& operator=(const MeetingRecorder&) = delete;

    const MeetingRecorderState& state() const { return _state.value(); }
    [[nodiscard]] ListenerHandle listen(std::function<void(const MeetingRecorderState&)> listener) {
        return _state.listen(std::move(listener));
    }

    // --- Live recording ---

    // The monotonic clock of the recorded time; tests step their own.
    using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

    // Without consent only the consent message. Otherwise busy while the meeting is created, the
    // stream opened and awaited (20 s) and capture started; then the live page. What a recording
    // ended by an error frame left behind is released first; while the stop of such a recording
    // is still closing its stream the start is refused with a message. Ignored while a start is
    // busy or a recording runs (the screen offers no Start then). Never throws.
    QCoro::Task<> startRecording(RecordingRequest request);
    // Ends capture, the stream (the stop frame, at most 8 s for its end) and the local copy; then
    // polls the meeting until the backend has finished it (8 times, 250 ms apart) and opens it.
    // A second stop while one runs does nothing. Never throws.
    QCoro::Task<> stopRecording();
    // Only while recording and not paused, and only while paused; the capture's failure reaches
    // the caller with the state unchanged.
    QCoro::Task<> pauseRecording();
    QCoro::Task<> resumeRecording();

    void setMonotonicClock(MonotonicClock clock) { _now = std::move(clock); }

    // The timers of the live side.
    static constexpr std::chrono::milliseconds kReadyTimeout = std::chrono::seconds(20);
    static constexpr std::chrono::milliseconds kReconnectReadyTimeout = std::chrono::seconds(12);
    static constexpr std::chrono::milliseconds kReconnectGap = std::chrono::seconds(2);
    static constexpr int kReconnectAttempts = 3;
    // A backend that sends a frame over the stream's size bound on every connection would be
    // reconnected to for as long as the recording runs: after this many such closes in one
    // recording the transcription ends as after the last failed attempt.
    static constexpr int kMaxOversizedFrameCloses = 3;
    static constexpr std::chrono::milliseconds kStreamEndTimeout = std::chrono::seconds(8);
    static constexpr int kStopPolls = 8;
    static constexpr std::chrono::milliseconds kStopPollGap = std::chrono::milliseconds(250);
    static constexpr std::chrono::milliseconds kClockInterval = std::chrono::seconds(1);
    static constexpr std::chrono::milliseconds kKeepaliveInterval = std::chrono::seconds(8);
    // At most ten seconds of audio (32000 bytes a second) wait on the connection; later chunks
    // go only to the local copy, and twenty seconds above the cap count as a lost connection.
    static constexpr qint64 kMaxQueuedStreamBytes = 10 * 32000;
    static constexpr std::chrono::milliseconds kStalledStreamLimit = std::chrono::seconds(20);
    // The longest transcript line the live page takes (text, speaker and id together, in UTF-16
    // units): some ten minutes of unbroken speech. A longer one is no speech but a broken or
    // hostile frame, which would freeze the page while it is laid out; it is dropped.
    static constexpr qsizetype kMaxTranscriptLineLength = 10000;

    // --- Saved meetings; none of these throws unless its comment says so ---

    // Replaces `meetings` with the reply (a list, or an object's `meetings` list; anything else
    // an empty list). A failure puts its text form into `message` and keeps the list. A reply
    // overtaken by a newer refresh is dropped.
    QCoro::Task<> refreshMeetings(QString query = {});
    // Busy, then the meeting, its transcript, notes and outputs, one after another; the
    // workspace page on the "Transcript" tab. A failure clears busy, puts its text form into
    // `message` and leaves the page as it was. An empty id does nothing; a load overtaken by a
    // newer open is dropped.
    QCoro::Task<> openMeeting(QString id);
    // True when deleted: the list reloaded, "Meeting deleted.", and the setup page when it was
    // the open meeting. Refused (false, no request) while that meeting records. A failure shows
    // an ApiException's message (or another failure's text form) and gives false. An empty id
    // does nothing and gives false.
    QCoro::Task<bool> deleteMeeting(QString id);

    // Edits of the open meeting: the change, then openMeeting of it. They throw (the patch's
    // failure reaches the caller before any reload) and do nothing without an open meeting.
    QCoro::Task<> patchMeeting(std::optional<QString> title = std::nullopt,
                               std::optional<QString> participants = std::nullopt);
    QCoro::Task<> patchSegment(QString segmentId, std::optional<QString> speakerLabel = std::nullopt,
                               std::optional<QString> text = std::nullopt);
    // Only when the open meeting's notes have an id.
    QCoro::Task<> patchNotes(Json content, std::optional<bool> provisional = std::nullopt);
    QCoro::Task<> patchOutput(QString outputId, QString content);

    // Busy while the backend writes the document, then openMeeting. A failure clears busy and
    // puts its text form into `message`.
    QCoro::Task<> generate(QString appId);
    // The exported file (`id`, `filename`), or none without an open meeting or when the reply is
    // not an object. Throws the backend's failure.
    QCoro::Task<std::optional<MeetingExportFile>> exportMeeting(QString format, QString kind);

    void selectTab(QString tab);
    // Back to the set-up page with no message and a fresh list, unless a recording runs (then
    // nothing changes, so a note-taker reopened during a recording stays on its live page). A
    // recording that an error frame ended is released, as nothing will stop it any more.
    void showSetup();

    // Later changes reach no listener; pending operations end quietly. The stream is dropped and
    // the PCM subscription ended; capture is not stopped and no local copy is written.
    void dispose();
    bool disposed() const { return _disposed; }

private:
    void _publish(MeetingRecorderState next);
    // The meetings operations over the backend client, held by the caller for the length of its
    // call.
    MeetingsApi _api() const;

    std::shared_ptr<AudioCapture> _audio() const;

    // The live side (meeting_recorder_live.cpp).
    MeetingStream* _openStream(const QUrl& url, const std::string& installKey);
    void _onSocketText(const QString& text);
    // One frame that decoded to an object, by its `type`.
    void _onFrame(const Json& frame);
    void _onSocketError(const QString& error);
    void _onSocketClosed();
    void _onChunk(const QByteArray& chunk);
    void _onStalledStream();
    QCoro::Task<> _reconnectStream();
    QCoro::Task<> _refreshClock();
    // The capture's pause or resume, one at a time; false when the recorder died meanwhile.
    QCoro::Task<bool> _switchCapture(bool pause);
    // Capture, timers and the local copy end after an error frame; the stream stays for the stop.
    QCoro::Task<> _haltCapture(QString error);
    // Releases what a recording ended by an error frame still holds (its stream, its session),
    // so a new start can begin; nothing while a recording runs or its stop is under way.
    void _dropEndedRecording();
    void _startTimers();
    void _cancelTimers();
    void _releaseLive();
    void _succeedReady();
    void _failReady(const QString& text);
    void _markSessionDone();
    // Finishes the local copy (when there is one) and gives the stop's line about it.
    QString _finishLocalCopy();
    bool _alive() const { return !_disposed; }

    ProviderContainer* _ref = nullptr;
    Observable<MeetingRecorderState> _state;
    bool _disposed = false;
    std::uint64_t _listGeneration = 0;
    std::uint64_t _openGeneration = 0;

    MonotonicClock _now;
    std::unique_ptr<MeetingStream> _socket;
    std::unique_ptr<EventSubscription> _pcmSubscription;
    std::unique_ptr<QTimer> _clockTimer;
    std::unique_ptr<QTimer> _keepaliveTimer;
    std::unique_ptr<QTimer> _stallTimer;
    std::optional<std::chrono::steady_clock::time_point> _startedAt;
    std::chrono::steady_clock::duration _pausedTotal{};
    std::optional<std::chrono::steady_clock::time_point> _pauseStartedAt;
    std::unique_ptr<LocalWavCopy> _localAudio;
    // The stop's line about the local copy once it was finished early (after an error frame).
    std::optional<QString> _localCopyLine;
    std::shared_ptr<OneShot<QString>> _ready;
    std::shared_ptr<OneShot<bool>> _streamDone;
    QUrl _streamUrl;
    bool _stopping = false;
    bool _reconnecting = false;
    int _oversizedFrameCloses = 0;
    bool _starting = false;
    bool _captureRunning = false;
    // A recording began and neither its stop has finished nor was it released after an error
    // frame ended it.
    bool _sessionOpen = false;
    bool _pauseChanging = false;
    bool _levelPending = false;
    std::uint64_t _recordingGeneration = 0;
    Liveness _life;
};

// The application's meeting recorder; disposed with the container.
extern const Provider<MeetingRecorder> meetingRecorderProvider;

}  // namespace quillon
