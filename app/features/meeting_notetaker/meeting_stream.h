// MeetingStream: one WebSocket to the backend's live meeting stream. It opens with exactly the
// installation key and the client version as its own headers (the WebSocket handshake adds only
// its standard ones), carries PCM chunks as binary frames and the control frames as compact JSON
// text, and reports the server's text frames, a failure and the end of the connection.
//
// Owned by the MeetingRecorder through std::unique_ptr. Destroying it aborts the connection and
// silences it: no handler runs afterwards, even from inside a handler (the socket itself is
// deleted in a later turn). closeAndWait takes the stream over, so a close that is waited for
// can never outlive its stream. UI thread only. The installation key is a credential: it goes
// into the request header and nowhere else.
#pragma once

#include "app/core/api/web_socket_link.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace quillon {

// The stream's address: the base address with its first "https://" made "wss://", then its
// first "http://" made "ws://", then "/api/v1/meetings/<id>/stream" with the id as one encoded
// path segment. Throws ApiException for the ids "." and "..".
QUrl meetingStreamUrl(const std::string& baseUrl, const QString& meetingId);

class MeetingStream {
public:
    // The server's text frames, a failure (the platform's text), and the end of the connection
    // however it came.
    using Handlers = WebSocketLink::Handlers;

    // A closing handshake that the server does not answer within this limit is cut.
    static constexpr std::chrono::milliseconds kCloseTimeout = std::chrono::seconds(2);

    explicit MeetingStream(Handlers handlers);
    ~MeetingStream();
    MeetingStream(const MeetingStream&) = delete;
    MeetingStream& operator=(const MeetingStream&) = delete;

    // Starts connecting; the outcome comes through the handlers.
    void open(const QUrl& url, const std::string& installKey, const QByteArray& clientVersion);

    // False when the frame could not be queued (not connected).
    bool sendText(const QString& text);
    bool sendBinary(const QByteArray& chunk);
    // Bytes queued on the connection that the server has not taken yet.
    qint64 bytesToWrite() const;
    bool connected() const;
    // Whether the connection ended on a message over the link's size bound.
    bool closedForTooMuchData() const;

    // Drops the connection at once; the closed handler runs.
    void abort();
    // No handler runs any more.
    void silence();

    // Closes the connection and waits for its end, at most kCloseTimeout (scaled); the stream is
    // silenced first and destroyed at the end. Never throws.
    static QCoro::Task<> closeAndWait(std::unique_ptr<MeetingStream> stream);

private:
    // Null when the network library could not be opened: the stream then fails on open().
    std::unique_ptr<WebSocketLink> _link;
    // Only without a link, for the failure that open() then reports.
    Handlers _handlers;
};

}  // namespace quillon
