/*
 * Plays a scripted meeting over a WebSocket. accept() logs the connection, applies refusals, then
 * ties message handlers and timers to a Session they share. sendReady() starts the recording
 * state, onAudio() turns byte counts into transcript and notes frames, onText() handles pause,
 * resume and stop, and complete() ends the meeting; these update the stored meeting when there is
 * one. Each session copies the script in force, while the connection log and generation counter
 * are common to all.
 */
#include "tools/backend/meeting_streams.h"

#include "tools/backend/memory_store.h"
#include "tools/backend/route_error.h"
#include "tools/backend/routes/route_helpers.h"

#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <memory>

namespace quillon::backend {

namespace {

// A second of 16 kHz mono 16-bit audio.
constexpr qint64 kBytesPerSecond = 32000;

QString frameText(const Json& frame) { return fromStd(frame.dump()); }

Json statusFrame(const char* status) {
    Json frame;
    frame["type"] = "status";
    frame["status"] = status;
    return frame;
}

// Absent and null both mean the fallback. The range is checked as long long so that the final
// get<int> cannot overflow: 3600000 passes, while 3600001, -1 and 5.0 (not an integer value) are
// refused with a 400.
int nonNegativeInt(const Json& value, const char* key, int fallback) {
    const auto it = value.find(key);
    if (it == value.end() || it->is_null()) return fallback;
    if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 3600000) {
        throw RouteError(400, "invalid_script", std::string(key) + " must be a whole number of milliseconds.");
    }
    return it->get<int>();
}

// Keeps "not set" apart from zero: a missing key arms no timer in accept() or sendReady(), while 0
// arms one that fires once control is back in the event loop.
std::optional<int> optionalMs(const Json& value, const char* key) {
    if (!value.contains(key) || value[key].is_null()) return std::nullopt;
    return nonNegativeInt(value, key, 0);
}

bool flag(const Json& value, const char* key) {
    const auto it = value.find(key);
    if (it == value.end() || it->is_null()) return false;
    if (!it->is_boolean()) throw RouteError(400, "invalid_script", std::string(key) + " must be true or false.");
    return it->get<bool>();
}

QString text(const Json& value, const char* key, const QString& fallback) {
    const auto it = value.find(key);
    if (it == value.end() || it->is_null()) return fallback;
    if (!it->is_string()) throw RouteError(400, "invalid_script", std::string(key) + " must be a string.");
    return fromStd(it->get<std::string>());
}

}  // namespace

// A wrong type, range or ready value throws before the script is returned, so the caller never
// receives a half-read one. Unknown keys are ignored.
MeetingStreamScript MeetingStreamScript::fromJson(const Json& value) {
    if (!value.is_object()) throw RouteError(400, "invalid_script", "The stream script must be an object.");
    MeetingStreamScript script;
    const QString ready = text(value, "ready", QStringLiteral("normal"));
    if (ready == QLatin1String("never")) {
        script.ready = Ready::never;
    } else if (ready == QLatin1String("error")) {
        script.ready = Ready::error;
    } else if (ready != QLatin1String("normal")) {
        throw RouteError(400, "invalid_script", "ready must be normal, never or error.");
    }
    script.readyError = text(value, "ready_error", script.readyError);
    script.readyDelayMs = nonNegativeInt(value, "ready_delay_ms", script.readyDelayMs);
    script.closeAfterMs = optionalMs(value, "close_after_ms");
    script.refuseNext = nonNegativeInt(value, "refuse_next", 0);
    script.errorAfterMs = optionalMs(value, "error_after_ms");
    script.errorMessage = text(value, "error_message", script.errorMessage);
    script.completeAfterMs = optionalMs(value, "complete_after_ms");
    script.ignoreStop = flag(value, "ignore_stop");
    script.stayProcessing = flag(value, "stay_processing");
    script.acceptUnknown = flag(value, "accept_unknown");
    script.stopReading = flag(value, "stop_reading");
    script.completeDelayMs = nonNegativeInt(value, "complete_delay_ms", script.completeDelayMs);
    return script;
}

Json MeetingStreamConnection::toJson() const {
    Json out;
    out["path"] = toStd(path);
    out["meeting_id"] = toStd(meetingId);
    out["headers"] = headers.toJson();
    Json frames = Json::array();
    for (const QString& frame : texts) frames.push_back(toStd(frame));
    out["texts"] = std::move(frames);
    out["binary_frames"] = binaryFrames;
    out["binary_bytes"] = binaryBytes;
    out["refused"] = refused;
    out["open"] = open;
    return out;
}

// State of one stream, held by shared_ptr in the callbacks connected to the socket, so it lasts as
// long as those connections do. That is why later timers may capture it by plain reference: the
// socket is their context, and they are dropped when it is destroyed.
struct MeetingStreams::Session {
    // Turns null once the socket is deleted, which makes a late send() or closeSoon() do nothing.
    QPointer<QWebSocket> socket;
    std::size_t logIndex = 0;
    quint64 generation = 0;
    QString installKey;
    std::string meetingId;
    MeetingStreamScript script;
    qint64 audioBytes = 0;
    int finals = 0;
    bool ready = false;
    bool stopped = false;

    void send(const Json& frame) const {
        if (socket) socket->sendTextMessage(frameText(frame));
    }
    void closeSoon() const {
        if (socket) socket->close();
    }
};

int MeetingStreams::openConnections() const {
    int open = 0;
    for (const MeetingStreamConnection& connection : _connections) open += connection.open ? 1 : 0;
    return open;
}

// Forgets the log but leaves the sockets open. closeOpen() and sendToOpen() find sockets through
// the log, so they reach the streams already running only if called before this.
void MeetingStreams::reset() {
    _script = {};
    _connections.clear();
    ++_generation;
}

void MeetingStreams::closeOpen() {
    for (const MeetingStreamConnection& connection : _connections) {
        if (connection.open && connection.socket) connection.socket->close();
    }
}

void MeetingStreams::sendToOpen(const Json& frame) {
    for (const MeetingStreamConnection& connection : _connections) {
        if (connection.open && connection.socket) connection.socket->sendTextMessage(frameText(frame));
    }
}

Json MeetingStreams::toJson() const {
    Json out;
    Json list = Json::array();
    for (const MeetingStreamConnection& connection : _connections) list.push_back(connection.toJson());
    out["connections"] = std::move(list);
    out["open"] = openConnections();
    return out;
}

// Null when the install has no meetings or the id is not among them. The pointer leads into the
// store's JSON, so callers look it up again for each change. On null they skip the stored part,
// which lets streams admitted by accept_unknown run without a record.
Json* MeetingStreams::record(const Session& session) {
    Json& area = _store.area(session.installKey, "meetings");
    if (!area.contains("items")) return nullptr;
    const auto it = area["items"].find(session.meetingId);
    return it == area["items"].end() ? nullptr : &*it;
}

void MeetingStreams::accept(QWebSocket* socket, const Request& request) {
    auto session = std::make_shared<Session>();
    session->socket = socket;
    session->generation = _generation;
    session->installKey = request.installKey();
    session->meetingId = toStd(request.param(QStringLiteral("id")));
    session->script = _script;
    session->logIndex = _connections.size();
    MeetingStreamConnection entry;
    entry.path = request.path;
    entry.meetingId = request.param(QStringLiteral("id"));
    entry.headers = request.headers;
    entry.socket = socket;
    _connections.push_back(std::move(entry));

    // Looks the entry up by index each time, since the log may grow or be cleared. Example: a
    // stream at index 0 in generation 3 outlives reset(), and the next stream takes index 0 in
    // generation 4; the old one's disconnect compares 3 with 4 and gets null instead of marking
    // the newcomer closed.
    const auto log = [this, session]() -> MeetingStreamConnection* {
        if (session->generation != _generation || session->logIndex >= _connections.size()) return nullptr;
        return &_connections[session->logIndex];
    };
    // Connected before the early returns below, so refused and rejected streams are also marked
    // closed when their socket goes.
    QObject::connect(socket, &QWebSocket::disconnected, socket, [log] {
        if (MeetingStreamConnection* entry = log()) entry->open = false;
    });

    // Counts down in the shared script, not in the session's copy: with refuse_next 2, the next
    // two connections are closed here and the third goes on.
    if (_script.refuseNext > 0) {
        --_script.refuseNext;
        _connections.back().refused = true;
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Refused by the script."));
        return;
    }

    const bool known = record(*session) != nullptr;
    // accept_unknown waives only the missing meeting; an empty install key is turned away
    // regardless. The error frame goes out before the close, so the client can learn the reason.
    if (session->installKey.isEmpty() || (!known && !session->script.acceptUnknown)) {
        Json frame;
        frame["type"] = "error";
        frame["message"] = session->installKey.isEmpty() ? "The X-Vornik-Install header is required."
                                                         : "Meeting " + session->meetingId + " was not found.";
        session->send(frame);
        session->closeSoon();
        return;
    }

    QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this, session, log](const QString& text) {
        // Logged before handling, so text that onText() then ignores, such as invalid JSON, still
        // shows in the log.
        if (MeetingStreamConnection* entry = log()) entry->texts.append(text);
        onText(*session, text);
    });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket, [this, session, log](const QByteArray& data) {
        if (MeetingStreamConnection* entry = log()) {
            ++entry->binaryFrames;
            entry->binaryBytes += data.size();
        }
        onAudio(*session, data.size());
    });

    const MeetingStreamScript& script = session->script;
    // Ready::never arms neither timer, and the error case sends its frame without closing the
    // socket. Both leave the session unready, so onAudio() produces nothing.
    if (script.ready == MeetingStreamScript::Ready::normal) {
        QTimer::singleShot(script.readyDelayMs, socket, [this, session] { sendReady(*session); });
    } else if (script.ready == MeetingStreamScript::Ready::error) {
        QTimer::singleShot(script.readyDelayMs, socket, [session] {
            Json frame;
            frame["type"] = "error";
            frame["message"] = toStd(session->script.readyError);
            session->send(frame);
        });
    }
    // This delay and the close delay count from acceptance, but complete_after_ms counts from the
    // ready frame. With ready_delay_ms 200 and the error and complete delays both 500, the error
    // goes out at about 500 ms and the completion at about 700.
    if (script.errorAfterMs) {
        QTimer::singleShot(*script.errorAfterMs, socket, [session] {
            Json frame;
            frame["type"] = "error";
            frame["message"] = toStd(session->script.errorMessage);
            session->send(frame);
        });
    }
    if (script.closeAfterMs) {
        QTimer::singleShot(*script.closeAfterMs, socket, [session] { session->closeSoon(); });
    }
    if (script.stopReading) {
        // The frames stay in the kernel's buffers: the connection's own socket (a child of the
        // backend, found by its peer) reads no more than this and tells the WebSocket nothing,
        // so the client's send queue grows.
        QObject* owner = socket->parent() ? socket->parent() : socket;
        for (QTcpSocket* tcp : owner->findChildren<QTcpSocket*>()) {
            if (tcp->peerPort() != socket->peerPort() || tcp->peerAddress() != socket->peerAddress()) continue;
            tcp->setReadBufferSize(4096);
            tcp->blockSignals(true);
        }
    }
}

void MeetingStreams::sendReady(Session& session) {
    // A stop frame can arrive during the ready delay; the stopped check then keeps "recording"
    // from replacing the later status.
    if (session.ready || session.stopped) return;
    session.ready = true;
    if (Json* stored = record(session)) {
        (*stored)["meeting"]["status"] = "recording";
        (*stored)["meeting"]["start_time"] = nowIso();
    }
    session.send(statusFrame("recording"));
    if (session.script.completeAfterMs) {
        QTimer::singleShot(*session.script.completeAfterMs, session.socket.data(),
                           [this, &session] { complete(session); });
    }
}

void MeetingStreams::complete(Session& session) {
    if (Json* stored = record(session)) {
        (*stored)["meeting"]["status"] = "completed";
        (*stored)["meeting"]["end_time"] = nowIso();
    }
    session.send(statusFrame("completed"));
    Json frame;
    frame["type"] = "complete";
    session.send(frame);
}

void MeetingStreams::onAudio(Session& session, qint64 bytes) {
    if (!session.ready || session.stopped) return;
    session.audioBytes += bytes;
    while (session.audioBytes >= (session.finals + 1) * kBytesPerSecond) {
        const int n = ++session.finals;
        const qint64 startMs = qint64(n - 1) * 1000;
        const std::string finalText = "Spoken line " + std::to_string(n) + ".";
        for (const char* partial : {"Spoken", "Spoken line"}) {
            Json interim;
            interim["type"] = "transcript";
            interim["interim"] = true;
            interim["text"] = partial;
            interim["speaker"] = "Speaker 1";
            interim["start_ms"] = startMs;
            interim["end_ms"] = startMs + 500;
            session.send(interim);
        }
        Json segment;
        segment["id"] = "seg-live-" + session.meetingId + "-" + std::to_string(n);
        segment["meeting_id"] = session.meetingId;
        segment["text"] = finalText;
        segment["speaker_label"] = "Speaker 1";
        segment["start_ms"] = startMs;
        segment["end_ms"] = startMs + 1000;
        if (Json* stored = record(session)) {
            (*stored)["transcript"].push_back(segment);
            (*stored)["meeting"]["segment_count"] = (*stored)["transcript"].size();
        }
        Json final;
        final["type"] = "transcript";
        final["interim"] = false;
        final["segment_id"] = segment["id"];
        final["text"] = finalText;
        final["speaker"] = "Speaker 1";
        final["start_ms"] = startMs;
        final["end_ms"] = startMs + 1000;
        session.send(final);

        // Live notes: the spoken lines so far; the saved notes are written when first asked for.
        Json keyPoints = Json::array();
        for (int i = 1; i <= n; ++i) keyPoints.push_back("Spoken line " + std::to_string(i) + ".");
        Json notes;
        notes["type"] = "notes";
        notes["notes"]["id"] = "notes-live-" + session.meetingId;
        notes["notes"]["content"]["summary"] = finalText;
        notes["notes"]["content"]["key_points"] = std::move(keyPoints);
        notes["notes"]["content"]["provisional"] = true;
        session.send(notes);
    }
}

void MeetingStreams::onText(Session& session, const QString& text) {
    Json frame;
    try {
        frame = Json::parse(toStd(text));
    } catch (const Json::exception&) {
        return;
    }
    // value() below throws on anything but an object, so arrays and bare numbers are dropped here.
    // An object without a type gives an empty string and matches no branch.
    if (!frame.is_object()) return;
    const std::string type = frame.value("type", std::string());
    const auto setStatus = [this, &session](const char* status) {
        if (Json* stored = record(session)) (*stored)["meeting"]["status"] = status;
        session.send(statusFrame(status));
    };
    if (type == "pause" && session.ready && !session.stopped) {
        setStatus("paused");
    } else if (type == "resume" && session.ready && !session.stopped) {
        setStatus("recording");
    } else if (type == "stop" && !session.script.ignoreStop && !session.stopped) {
        // Stop, unlike pause and resume, does not wait for ready. Setting this ends transcription
        // and makes a second stop frame do nothing.
        session.stopped = true;
        setStatus("processing");
        // Returning here skips the timer that completes the meeting and closes the socket, so the
        // status stays at processing unless another scripted timer acts.
        if (session.script.stayProcessing) return;
        QTimer::singleShot(session.script.completeDelayMs, session.socket.data(), [this, &session] {
            complete(session);
            session.closeSoon();
        });
    }
}

}  // namespace quillon::backend
