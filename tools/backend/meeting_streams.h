// MeetingStreams: the stand-in's live meeting streams (WebSocket /api/v1/meetings/{id}/stream),
// how the next ones misbehave, and a log of every connection.
//
// A stream of a stored meeting (and a request with an install key) says status "recording"
// after a short delay and sets the meeting's status and start time; for every second of audio
// received (32000 bytes of PCM) it sends two interim transcript frames and a final one with
// deterministic text ("Spoken line <n>.") and `start_ms`, stores the final line in the
// meeting's transcript and sends a notes frame; "pause" and "resume" are answered with status
// frames; "stop" gives "processing", then after a short delay the meeting "completed" with its
// end time, the status frame "completed", the frame "complete" and the close. An unknown meeting
// or a missing install key gets an error frame and a close.
//
// The script changes the streams opened after it is set (tests in-process set it directly, tests
// in another process through /__control/meeting-stream). Owned by StandInBackend; used on the
// backend's one thread.
#pragma once

#include "tools/backend/json_text.h"
#include "tools/backend/request.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QWebSocket;

namespace quillon::backend {

class MemoryStore;

struct MeetingStreamScript {
    enum class Ready { normal, never, error };
    Ready ready = Ready::normal;
    // The error frame's message when `ready` is error.
    QString readyError = QStringLiteral("Speech-to-text is not configured.");
    int readyDelayMs = 40;
    // The server closes each stream this long after it opened.
    std::optional<int> closeAfterMs;
    // The next that many connections are closed as soon as they open.
    int refuseNext = 0;
    // An error frame (`errorMessage`) this long after the stream opened.
    std::optional<int> errorAfterMs;
    QString errorMessage = QStringLiteral("Transcription failed on the server.");
    // The meeting is completed (status frames "completed" and "complete") this long after the
    // stream is ready, with the socket left open.
    std::optional<int> completeAfterMs;
    bool ignoreStop = false;
    // "stop" gives "processing" and nothing after it.
    bool stayProcessing = false;
    // A meeting that is not stored is streamed all the same.
    bool acceptUnknown = false;
    // The server stops reading what the client sends (the client's queue fills).
    bool stopReading = false;
    // The delay between "processing" and "completed".
    int completeDelayMs = 40;

    // The control form: {"ready": "normal" | "never" | "error", "ready_error", "ready_delay_ms",
    // "close_after_ms", "refuse_next", "error_after_ms", "error_message", "complete_after_ms",
    // "ignore_stop", "stay_processing", "accept_unknown", "stop_reading", "complete_delay_ms"};
    // members left out keep their default. Throws RouteError 400 "invalid_script".
    static MeetingStreamScript fromJson(const Json& value);
};

// One connection as the server saw it.
struct MeetingStreamConnection {
    QString path;
    QString meetingId;
    HttpHeaders headers;  // of the upgrade request, in order
    QStringList texts;    // text frames received, in order
    int binaryFrames = 0;
    qint64 binaryBytes = 0;
    bool refused = false;
    bool open = true;
    QPointer<QWebSocket> socket;

    Json toJson() const;
};

class MeetingStreams {
public:
    explicit MeetingStreams(MemoryStore& store) : _store(store) {}

    MeetingStreamScript& script() { return _script; }
    void setScript(MeetingStreamScript script) { _script = std::move(script); }

    const std::vector<MeetingStreamConnection>& connections() const { return _connections; }
    int openConnections() const;
    // Forgets the script and the log (open streams go on).
    void reset();

    // For tests in-process: the server closes every open stream now, or sends them a frame.
    void closeOpen();
    void sendToOpen(const Json& frame);

    // Takes over a connected socket of the stream route.
    void accept(QWebSocket* socket, const Request& request);

    Json toJson() const;

private:
    struct Session;
    void onText(Session& session, const QString& text);
    void onAudio(Session& session, qint64 bytes);
    void sendReady(Session& session);
    // The meeting completed: stored, then the frames "status" completed and "complete".
    void complete(Session& session);
    Json* record(const Session& session);

    MemoryStore& _store;
    MeetingStreamScript _script;
    std::vector<MeetingStreamConnection> _connections;
    quint64 _generation = 0;  // of reset: sessions older than it log nowhere
};

}  // namespace quillon::backend
