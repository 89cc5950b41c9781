// The live side of MeetingRecorder: start, the meeting stream, clock, pause and resume, the
// reconnect sequence and the stop. The saved-meeting operations are in meeting_recorder.cpp.
#include "app/features/meeting_notetaker/meeting_recorder.h"

#include "app/core/api/api_client.h"
#include "app/core/api/api_exception.h"
#include "app/core/api/records/meeting_record_reading.h"
#include "app/core/config/app_config.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/async.h"
#include "app/core/window/event_subscription.h"
#include "app/features/meeting_notetaker/audio_capture.h"
#include "app/features/meeting_notetaker/local_wav_copy.h"
#include "app/features/meeting_notetaker/meeting_stream.h"
#include "app/features/meeting_notetaker/one_shot.h"
#include "app/providers.h"

#include <QCoroTimer>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace quillon {

namespace {

// One-shot value that means success. Any other text in `_ready` is a failure message, so one
// channel carries both outcomes and startRecording can show the text as it is.
constexpr char kReadyOk[] = "ok";

// The text a failed start shows: an ApiException's text form, the capture's failure after
// "Bad state: ", any other failure's own text.
QString startFailureText(std::exception_ptr error) {
    // Rethrown so that the handlers can sort it by type. They are tried in order and the first
    // match wins, so the specific types stand before std::exception.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return toQString(e.toString());
    } catch (const AudioCaptureError& e) {
        return QString::fromUtf8(kBadStatePrefix) + toQString(e.what());
    } catch (const std::exception& e) {
        return toQString(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

// {"type":"<type>"}, written without blanks.
QString controlFrame(const char* type) {
    Json frame = Json::object();
    frame["type"] = type;
    return toQString(toJsonText(frame));
}

// Whether none of the members a frame's type reads holds an object or a list: such a member has
// a shape no transcript, status or message can have, so the frame is unreadable.
bool plainMembers(const Json& frame, std::initializer_list<std::string_view> keys) {
    // A missing key passes, and so does null, a number or a bool: {"text":["a"]} is refused,
    // {"text":null} is not. The readers called afterwards settle those cases.
    return std::ranges::none_of(keys, [&frame](std::string_view key) {
        const auto it = frame.find(key);
        return it != frame.end() && (it->is_object() || it->is_array() || it->is_binary());
    });
}

// Holds the capture for as long as the stop takes: the recorder that started it may be gone.
QCoro::Task<> stopCapture(std::shared_ptr<AudioCapture> audio) {
    // The pointer is a by-value parameter, so it lives in the coroutine frame until the stop has
    // answered. Null ends at once.
    if (audio) co_await audio->stop();
}

}  // namespace

std::optional<QDateTime> parseRecordingWhen(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // The text is tried as typed first. Only when that fails is the first blank replaced:
    // "2026-03-05 13:07" becomes "2026-03-05T13:07". Trimming beforehand ensures that this blank
    // is not a leading one.
    if (auto when = parseMeetingTime(trimmed)) return when;
    QString joined = trimmed;
    if (const qsizetype blank = joined.indexOf(u' '); blank >= 0) joined[blank] = u'T';
    return parseMeetingTime(joined);
}

std::string utcIsoText(const QDateTime& when) {
    // The conversion to UTC must come before the text is made, because the "Z" is simply appended:
    // 15:07 at +02:00 gives 13:07:00.000Z.
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString() + "Z";
}

std::shared_ptr<AudioCapture> MeetingRecorder::_audio() const {
    // Callers treat this failure differently: a start shows it, the clock falls back to level 0,
    // pause and resume pass it on, and a halt or stop goes on without it.
    if (!_ref || _ref->disposed()) throw AudioCaptureError("The meeting recorder has no audio capture.");
    return _ref->get(audioCaptureProvider);
}

QCoro::Task<> MeetingRecorder::startRecording(RecordingRequest request) {
    // The set-up page offers Start only when nothing is busy or recording.
    if (_disposed || _starting || state().busy || state().recording) co_return;
    // An error frame clears `recording` while the stop may still be waiting on the stream, so the
    // guard above lets this case through. A start now would share `_socket` and `_streamDone` with
    // that stop.
    if (_sessionOpen && _stopping) {
        _publish(state().copyWith({.message = QString::fromUtf8(kPreviousStopRunningMessage)}));
        co_return;
    }
    if (!request.consent) {
        _publish(state().copyWith({.message = QString::fromUtf8(kConsentMissingMessage)}));
        co_return;
    }
    _dropEndedRecording();
    const auto life = _life.token();
    _starting = true;
    // A reconnect, a halted capture and a stop that is still polling each hold a copy of this
    // number and compare it after their waits, so they leave the new recording alone.
    ++_recordingGeneration;
    // A saved meeting still loading must not replace what this start shows.
    ++_openGeneration;
    _publish(state().copyWith({.message = QString(), .busy = true}));

    std::optional<MeetingSummary> meeting;
    std::shared_ptr<AudioCapture> audio;
    // C++ allows no co_await inside a catch handler, and the clean-up has to wait for the stream
    // to close. The exception is therefore kept here and handled after the try block.
    std::exception_ptr failure;
    bool streamOpened = false;
    try {
        MeetingsApi api = _api();
        const std::shared_ptr<AppConfig> config = _ref->get(appConfigProvider);
        const std::shared_ptr<InstallKeyStore> keys = _ref->get(installKeyStoreProvider);
        // Fetched before the meeting is created, so a recorder that has no capture fails before a
        // meeting is left on the backend.
        audio = _audio();

        const QString title = request.title.trimmed();
        // A title of blanks trims to nothing and gets the default as well.
        NewMeeting created{.title = title.isEmpty() ? QStringLiteral("Untitled meeting") : title,
                           .participants = request.participants.trimmed(),
                           .agenda = request.agenda.trimmed(),
                           .language = request.language,
                           .audioSource = request.audioSource,
                           .keepAudio = request.keepAudio};
        // An unreadable date does not fail the start; the meeting is created without a planned
        // time.
        if (const auto when = parseRecordingWhen(request.scheduledFor)) created.scheduledFor = utcIsoText(*when);
        meeting = co_await api.createMeeting(std::move(created));
        if (!life.alive()) co_return;

        // What an earlier recording may have left behind.
        _pcmSubscription.reset();
        co_await MeetingStream::closeAndWait(std::move(_socket));
        if (!life.alive()) co_return;
        // Kept as a member because `_reconnectStream` opens the same address again.
        _streamUrl = meetingStreamUrl(config->baseUrl(), meeting->id);
        // The one-shots must exist before `_openStream`: the stream's handlers complete whichever
        // ones the members hold at that moment. Each connection gets its own pair, so the outcome
        // of an earlier one is not taken for this one's.
        _ready = OneShot<QString>::make();
        _streamDone = OneShot<bool>::make();
        // The flag stays set after a stop has finished; this is where it is cleared. Left set, it
        // would block the reconnect, the halt after an error frame and the next stop.
        _stopping = false;
        _oversizedFrameCloses = 0;
        // A second owner, so the one-shot outlives the wait even if the recorder dies meanwhile.
        const std::shared_ptr<OneShot<QString>> ready = _ready;

        const std::string key = co_await keys->getOrCreate();
        if (!life.alive()) co_return;
        _openStream(_streamUrl, key);
        streamOpened = true;

        // Three things can end this wait: a "recording" status gives "ok"; an error frame, a
        // socket error or a close gives its own text; silence for the whole limit gives no value,
        // which becomes the speech-to-text message.
        const std::optional<QString> result = co_await ready->wait(scaledLimit(kReadyTimeout));
        if (!life.alive()) co_return;
        const QString outcome = result.value_or(QString::fromUtf8(kSpeechNotReadyMessage));
        if (outcome != QLatin1String(kReadyOk)) {
            co_await MeetingStream::closeAndWait(std::move(_socket));
            if (!life.alive()) co_return;
            _starting = false;
            // The meeting already exists on the backend by now, so it is published although no
            // recording began. The page is not changed.
            _publish(state().copyWith({.meeting = meeting, .message = outcome, .recording = false, .busy = false}));
            co_return;
        }

        // The copy and the PCM subscription are set up before capture starts, so the first chunks
        // have somewhere to go.
        _localAudio = request.keepAudio ? std::make_unique<LocalWavCopy>(meeting->id) : nullptr;
        // Otherwise `_finishLocalCopy` would return the line of the previous recording instead of
        // finishing this copy.
        _localCopyLine.reset();
        _pcmSubscription = std::make_unique<EventSubscription>(
            audio->pcm({.onChunk = [this](const QByteArray& chunk) { _onChunk(chunk); }, .onError = {}}));
        co_await audio->start(request.inputId, request.outputId, request.audioSource);
        if (!life.alive()) {
            // Nobody is left to stop it.
            runDetached(stopCapture(audio));
            co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        const QString text = startFailureText(failure);
        if (!life.alive()) co_return;
        // Before the stream was opened there is nothing of this start to release. Afterwards the
        // local copy is dropped without finish(), as no recording came about.
        if (streamOpened) {
            _pcmSubscription.reset();
            _localAudio.reset();
            co_await MeetingStream::closeAndWait(std::move(_socket));
            if (!life.alive()) co_return;
        }
        _starting = false;
        _publish(state().copyWith({.message = text, .busy = false}));
        co_return;
    }

    _starting = false;
    // `_sessionOpen` is what stopRecording goes by, and `_captureRunning` tells it whether capture
    // still has to be stopped. No wait separates these lines from the publish, so a listener sees
    // flags and state agree.
    _sessionOpen = true;
    _captureRunning = true;
    // Read after capture has started, so the time spent creating the meeting and waiting for the
    // stream is not counted as recorded.
    _startedAt = _now();
    _pausedTotal = {};
    _pauseStartedAt.reset();
    _startTimers();
    _publish(state().copyWith({.page = QStringLiteral("live"),
                               .meeting = meeting,
                               .lines = std::vector<TranscriptLine>{},
                               .notes = LiveNotes{},
                               .status = QStringLiteral("recording"),
                               .elapsed = std::chrono::microseconds::zero(),
                               .message = QString::fromUtf8(kRecordingMessage),
                               .recording = true,
                               .paused = false,
                               .busy = false}));
}

// Replaces `_socket`; both callers first close the earlier stream and wait for it. The returned
// pointer owns nothing and serves `_reconnectStream` for comparing identity.
MeetingStream* MeetingRecorder::_openStream(const QUrl& url, const std::string& installKey) {
    _socket = std::make_unique<MeetingStream>(MeetingStream::Handlers{
        .onText = [this](const QString& text) { _onSocketText(text); },
        .onError = [this](const QString& error) { _onSocketError(error); },
        .onClosed = [this] { _onSocketClosed(); },
    });
    _socket->open(url, installKey, ApiClient::kClientVersion);
    return _socket.get();
}

void MeetingRecorder::_onSocketText(const QString& text) {
    if (_disposed) return;
    Json frame;
    try {
        frame = parseJson(text.toUtf8());
    } catch (const JsonFormatError&) {
        return;
    }
    // Valid JSON such as `[]` or `5` has no members to read and is dropped too.
    if (!frame.is_object()) return;
    // A frame read against a shape it does not have is dropped like an unreadable one: it must
    // never reach the event loop and end the program, and the recording goes on.
    try {
        _onFrame(frame);
    } catch (const JsonTypeError&) {
        // Dropped; the recording goes on.
    }
}

// Runs inside the stream's signal and cannot wait, so it publishes state and completes the
// one-shots on which the start, reconnect and stop coroutines wait. A frame of an unknown type
// changes nothing.
void MeetingRecorder::_onFrame(const Json& frame) {
    const QString type = meetingTextOr(frame, "type", QString());
    if (type == QLatin1String("transcript")) {
        if (!plainMembers(frame, {"segment_id", "text", "speaker", "start_ms", "end_ms", "interim"})) return;
        TranscriptLine line = TranscriptLine::fromLiveFrame(frame);
        if (line.text.size() + line.speakerLabel.size() + line.id.size() > kMaxTranscriptLineLength) return;
        std::vector<TranscriptLine> lines;
        lines.reserve(state().lines.size() + 1);
        // An interim line lasts until the next transcript frame. With a final A and an interim
        // "hel" shown, an incoming "hello" gives A and "hello"; finished lines are kept in order.
        for (const TranscriptLine& shown : state().lines) {
            if (!shown.interim) lines.push_back(shown);
        }
        lines.push_back(std::move(line));
        _publish(state().copyWith({.lines = std::move(lines)}));
    } else if (type == QLatin1String("notes")) {
        const auto notes = frame.find("notes");
        // Notes of another shape are ignored, so the ones on screen stay.
        if (notes != frame.end() && notes->is_object()) {
            _publish(state().copyWith({.notes = LiveNotes::fromJson(*notes)}));
        }
    } else if (type == QLatin1String("status")) {
        if (!plainMembers(frame, {"status"})) return;
        // A frame without a status keeps the one shown.
        const QString status = meetingText(frame, "status").value_or(state().status);
        // This is the answer a start or a reconnect waits for. The two final statuses below
        // release a stop that waits for the stream's end.
        if (status == QLatin1String("recording")) _succeedReady();
        if (status == QLatin1String("completed") || status == QLatin1String("failed")) _markSessionDone();
        _publish(state().copyWith({.status = status}));
    } else if (type == QLatin1String("error")) {
        if (!plainMembers(frame, {"message"})) return;
        const QString message = meetingTextOr(frame, "message", QString::fromUtf8(kRecordingFailedMessage));
        _failReady(message);
        _markSessionDone();
        // `_sessionOpen` stays true although `recording` is cleared, so stopRecording can still
        // close the stream and open the meeting.
        _publish(state().copyWith({.message = message, .recording = false}));
        // The microphone must not stay on unseen once the recording has ended.
        if (_captureRunning && !_stopping) runDetached(_haltCapture(message));
    } else if (type == QLatin1String("complete")) {
        _markSessionDone();
    }
}

void MeetingRecorder::_onSocketError(const QString& error) {
    _failReady(error);
    _markSessionDone();
    // Only a start waiting for the stream shows it; later the error frame's or the reconnect's
    // message says more than the platform's text.
    if (!_disposed && _starting && !state().recording) {
        _publish(state().copyWith({.message = error, .recording = false}));
    }
}

void MeetingRecorder::_onSocketClosed() {
    _failReady(QString::fromUtf8(kStreamClosedMessage));
    _markSessionDone();
    // Only the present stream has handlers: it is the one that closed.
    if (_socket && _socket->closedForTooMuchData()) ++_oversizedFrameCloses;
    // A running reconnect learns of the close through its own `_ready` wait and moves on to its
    // next attempt. A paused recording still counts as recording and is reconnected.
    if (_disposed || !state().recording || _stopping || _reconnecting) return;
    if (_oversizedFrameCloses >= kMaxOversizedFrameCloses) {
        // Only the message changes. `recording` stays true, so capture and the local copy go on
        // until Stop.
        _publish(state().copyWith({.message = QString::fromUtf8(kTranscriptionPausedMessage)}));
        return;
    }
    // In a later turn: the socket that just closed is still inside its own signal.
    QTimer::singleShot(0, [this, life = _life.token()] {
        if (life.alive()) runDetached(_reconnectStream());
    });
}

void MeetingRecorder::_onChunk(const QByteArray& chunk) {
    if (_socket && _socket->connected()) {
        // A chunk that arrives while the queue is full is skipped and not sent later: the
        // transcript gets a gap, while the local copy below still receives the chunk.
        if (_socket->bytesToWrite() >= kMaxQueuedStreamBytes) {
            if (!_stallTimer) {
                _stallTimer = std::make_unique<QTimer>();
                _stallTimer->setSingleShot(true);
                _stallTimer->callOnTimeout([this] { _onStalledStream(); });
            }
            // Started once and then left running. Restarting it with each chunk would push the
            // limit ahead for as long as audio arrives.
            if (!_stallTimer->isActive()) _stallTimer->start(scaledLimit(kStalledStreamLimit));
        } else {
            if (_stallTimer) _stallTimer->stop();
            _socket->sendBinary(chunk);
        }
    }
    // Outside the connection test, so the copy has no gap while the stream is down or being
    // reconnected.
    if (_localAudio) _localAudio->append(chunk);
}

void MeetingRecorder::_onStalledStream() {
    // The backend has stopped reading: treat it as a lost connection, which reconnects.
    if (_socket && _socket->bytesToWrite() >= kMaxQueuedStreamBytes) _socket->abort();
}

// Each attempt closes the old stream, makes new one-shots, reads the key, opens and waits for
// readiness. With unscaled limits, three silent attempts take 3 x 12 s plus two gaps of 2 s, 40 s
// in all, besides the closing and key reads.
QCoro::Task<> MeetingRecorder::_reconnectStream() {
    if (_reconnecting || _stopping || !state().recording) co_return;
    const auto life = _life.token();
    _reconnecting = true;
    const QString id = state().meeting ? state().meeting->id : QString();
    const std::uint64_t generation = _recordingGeneration;
    _publish(state().copyWith({.message = QString::fromUtf8(kReconnectingMessage)}));
    // Asked after the waits. `life.alive()` comes first and && stops there, so no member of a dead
    // recorder is touched.
    const auto wanted = [&] {
        return life.alive() && !_stopping && state().recording && !id.isEmpty() &&
               generation == _recordingGeneration;
    };
    const auto giveUp = [&] {
        // Left set, the flag would make `_onSocketClosed` ignore every later drop.
        if (life.alive()) _reconnecting = false;
    };

    for (int attempt = 0; attempt < kReconnectAttempts; ++attempt) {
        if (!wanted()) co_return giveUp();
        // Another connection would only be closed by the next oversized frame.
        if (_oversizedFrameCloses >= kMaxOversizedFrameCloses) break;
        if (attempt > 0) {
            co_await QCoro::sleepFor(scaledLimit(kReconnectGap));
            if (!wanted()) co_return giveUp();
        }
        co_await MeetingStream::closeAndWait(std::move(_socket));
        if (!wanted()) co_return giveUp();
        _ready = OneShot<QString>::make();
        _streamDone = OneShot<bool>::make();
        const std::shared_ptr<OneShot<QString>> ready = _ready;
        std::string key;
        try {
            key = co_await _ref->get(installKeyStoreProvider)->getOrCreate();
        } catch (...) {
            if (!life.alive()) co_return;
            // A key that cannot be read uses up one attempt; the next begins after the usual gap.
            continue;
        }
        if (!wanted()) co_return giveUp();
        const MeetingStream* opened = _openStream(_streamUrl, key);
        const std::optional<QString> result = co_await ready->wait(scaledLimit(kReconnectReadyTimeout));
        if (!wanted()) {
            // A stop that began meanwhile may already have closed its stream: close this one.
            if (life.alive() && _socket.get() == opened) co_await MeetingStream::closeAndWait(std::move(_socket));
            co_return giveUp();
        }
        if (result && *result == QLatin1String(kReadyOk)) {
            // The pause was sent over the old connection, so it is repeated on the new one.
            if (state().paused && _socket) _socket->sendText(controlFrame("pause"));
            _publish(state().copyWith(
                {.message = state().paused ? QString() : QString::fromUtf8(kRecordingMessage)}));
            _reconnecting = false;
            co_return;
        }
    }
    _reconnecting = false;
    // Checked again because an attempt that failed on the key has tested only that the recorder
    // lives.
    if (state().recording && !_stopping) {
        _publish(state().copyWith({.message = QString::fromUtf8(kTranscriptionPausedMessage)}));
    }
}

QCoro::Task<> MeetingRecorder::_refreshClock() {
    // A host that is slow to answer gets no second question before the first is answered.
    if (_disposed || !_startedAt || _levelPending) co_return;
    const auto life = _life.token();
    const auto now = _now();
    // Started at 100 s, now 160 s, 10 s of finished pauses and a pause open since 155 s: 160 - 100
    // - 10 - 5 = 45 s. During a pause `now` cancels out and the clock stands still.
    auto elapsed = now - *_startedAt - _pausedTotal;
    if (state().paused && _pauseStartedAt) elapsed -= now - *_pauseStartedAt;
    _levelPending = true;
    int level = 0;
    try {
        level = co_await _audio()->level();
    } catch (...) {
        level = 0;
    }
    if (!life.alive()) co_return;
    _levelPending = false;
    // The timers were cancelled during the wait, so this recording has ended and its reading is
    // dropped.
    if (!_clockTimer) co_return;
    const auto micros = std::max(std::chrono::duration_cast<std::chrono::microseconds>(elapsed),
                                 std::chrono::microseconds::zero());
    _publish(state().copyWith({.elapsed = micros, .level = level}));
}

void MeetingRecorder::_startTimers() {
    _cancelTimers();
    _clockTimer = std::make_unique<QTimer>();
    _clockTimer->callOnTimeout([this] { runDetached(_refreshClock()); });
    _clockTimer->start(scaledLimit(kClockInterval));
    _keepaliveTimer = std::make_unique<QTimer>();
    _keepaliveTimer->callOnTimeout([this] {
        // Goes on during a pause too, since pauseRecording leaves the timers running.
        if (_socket) _socket->sendText(controlFrame("keepalive"));
    });
    _keepaliveTimer->start(scaledLimit(kKeepaliveInterval));
}

void MeetingRecorder::_cancelTimers() {
    _clockTimer.reset();
    _keepaliveTimer.reset();
    _stallTimer.reset();
}

QCoro::Task<bool> MeetingRecorder::_switchCapture(bool pause) {
    const auto life = _life.token();
    // Comes before the flag is set because it may throw, which would leave pause and resume
    // blocked.
    const std::shared_ptr<AudioCapture> audio = _audio();
    _pauseChanging = true;
    try {
        if (pause) {
            co_await audio->pause();
        } else {
            co_await audio->resume();
        }
    } catch (...) {
        if (life.alive()) _pauseChanging = false;
        throw;
    }
    if (!life.alive()) co_return false;
    _pauseChanging = false;
    co_return true;
}

QCoro::Task<> MeetingRecorder::pauseRecording() {
    if (_disposed || !state().recording || state().paused || _pauseChanging) co_return;
    // Read before the wait, so the pause counts from the press: pressed at 30.0 s and answered at
    // 30.4 s, the clock stands at 30.0 s.
    const auto startedAt = _now();
    if (!co_await _switchCapture(true)) co_return;
    // An error frame or a stop may have ended the recording while the host was answering.
    if (!state().recording || state().paused) co_return;
    _pauseStartedAt = startedAt;
    if (_socket) _socket->sendText(controlFrame("pause"));
    _publish(state().copyWith({.status = QStringLiteral("paused"), .paused = true}));
}

QCoro::Task<> MeetingRecorder::resumeRecording() {
    if (_disposed || !state().paused || _pauseChanging) co_return;
    const auto resumedAt = _now();
    if (!co_await _switchCapture(false)) co_return;
    if (!state().paused) co_return;
    if (_pauseStartedAt) {
        // Also measured from the press: paused at 30 s and resumed at 50 s adds 20 s, however long
        // the host took to answer.
        _pausedTotal += resumedAt - *_pauseStartedAt;
        _pauseStartedAt.reset();
    }
    if (_socket) _socket->sendText(controlFrame("resume"));
    _publish(state().copyWith({.status = QStringLiteral("recording"), .paused = false}));
}

QCoro::Task<> MeetingRecorder::_haltCapture(QString error) {
    const auto life = _life.token();
    const std::uint64_t generation = _recordingGeneration;
    _cancelTimers();
    _captureRunning = false;
    try {
        co_await stopCapture(_audio());
    } catch (...) {
        // The capture may already have ended on the host; the copy is finished all the same.
    }
    // A new start (or the set-up page) released this recording meanwhile, copy included.
    if (!life.alive() || generation != _recordingGeneration) co_return;
    // Ended after the capture has stopped, so chunks delivered during that wait still reach the
    // local copy.
    _pcmSubscription.reset();
    const QString line = _finishLocalCopy();
    // The stop publishes the copy's line itself; `_finishLocalCopy` gives it the same text again.
    if (_stopping) co_return;
    _publish(state().copyWith({.message = line.isEmpty() ? error : error + u' ' + line, .paused = false}));
}

void MeetingRecorder::_dropEndedRecording() {
    if (!_sessionOpen || _stopping || state().recording) return;
    // Nothing will stop a recording that an error frame ended once its live page is left: what it
    // holds goes now. Its copy is finished here should the halted capture not have got so far.
    ++_recordingGeneration;
    _cancelTimers();
    // No stop is requested here: the error frame that ended the recording has already started
    // `_haltCapture`, which does that.
    _captureRunning = false;
    _pcmSubscription.reset();
    _finishLocalCopy();
    _sessionOpen = false;
    // Detached because this function cannot wait; the stream is handed over, which leaves
    // `_socket` free for a new start.
    runDetached(MeetingStream::closeAndWait(std::move(_socket)));
}

QString MeetingRecorder::_finishLocalCopy() {
    // The halt and the stop may both come here. The first finishes the file and the later one gets
    // the stored line. Without a copy the line is empty.
    if (_localCopyLine) return *_localCopyLine;
    if (!_localAudio) return QString();
    const QString line = _localAudio->finish().stopMessage();
    _localAudio.reset();
    _localCopyLine = line;
    return line;
}

QCoro::Task<> MeetingRecorder::stopRecording() {
    // Goes by `_sessionOpen` and not by `recording`, so a recording that an error frame ended can
    // still be stopped.
    if (_disposed || _stopping || !_sessionOpen) co_return;
    const auto life = _life.token();
    // Set before the first wait: it turns away a second stop and keeps the stream's close from
    // starting a reconnect.
    _stopping = true;
    const std::uint64_t generation = _recordingGeneration;
    _cancelTimers();
    if (_captureRunning) {
        _captureRunning = false;
        try {
            co_await stopCapture(_audio());
        } catch (...) {
            // Ignored: the stop goes on step by step.
        }
        if (!life.alive()) co_return;
    }
    _pcmSubscription.reset();
    bool stopSent = false;
    if (_socket) stopSent = _socket->sendText(controlFrame("stop"));
    // Without a stop frame on its way there is no answer to wait for, so the limit is not spent.
    // Whether the end arrives or the limit passes, the stream is closed next.
    if (stopSent && _streamDone) {
        const std::shared_ptr<OneShot<bool>> done = _streamDone;
        co_await done->wait(scaledLimit(kStreamEndTimeout));
        if (!life.alive()) co_return;
    }
    co_await MeetingStream::closeAndWait(std::move(_socket));
    if (!life.alive()) co_return;
    const QString line = _finishLocalCopy();
    // From here a new start is accepted although the polling below still runs; the generation
    // check at the end deals with that.
    _sessionOpen = false;
    _publish(state().copyWith({.status = QStringLiteral("completed"),
                               .message = line,
                               .recording = false,
                               .paused = false}));

    const QString id = state().meeting ? state().meeting->id : QString();
    if (id.isEmpty()) co_return;
    // Eight polls have seven gaps, so the gaps add up to 1.75 s at most, plus the requests. The
    // meeting is opened afterwards even if the backend has not finished it.
    for (int poll = 0; poll < kStopPolls; ++poll) {
        QString status;
        try {
            MeetingsApi api = _api();
            const MeetingSummary polled = co_await api.meeting(id);
            status = polled.status;
        } catch (...) {
            // A failed poll is ignored.
        }
        if (!life.alive()) co_return;
        if (status == QLatin1String("completed") || status == QLatin1String("failed")) break;
        if (poll + 1 < kStopPolls) {
            co_await QCoro::sleepFor(scaledLimit(kStopPollGap));
            if (!life.alive()) co_return;
        }
    }
    // A recording begun during the polling owns the screen now.
    if (generation != _recordingGeneration || _starting || state().recording) co_return;
    co_await openMeeting(id);
}

void MeetingRecorder::_succeedReady() {
    if (_ready) _ready->complete(QString::fromLatin1(kReadyOk));
}

void MeetingRecorder::_failReady(const QString& text) {
    if (_ready) _ready->complete(text);
}

void MeetingRecorder::_markSessionDone() {
    if (_streamDone) _streamDone->complete(true);
}

void MeetingRecorder::_releaseLive() {
    // Set first, so that a close reported while the stream goes away starts no reconnect.
    _stopping = true;
    _cancelTimers();
    _pcmSubscription.reset();
    _socket.reset();
    // Wakes a start, reconnect or stop that waits on either one-shot, instead of leaving it until
    // its limit.
    _failReady(QString::fromUtf8(kStreamClosedMessage));
    _markSessionDone();
}

}  // namespace quillon
