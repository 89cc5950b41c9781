// WebSocketLink: one WebSocket client connection, as the meeting stream uses it.
//
// Made by the HttpTransport, so that Qt WebSockets is loaded with Qt Network on the first call
// and not with the application (see http_transport.h); like it, this header refers to no symbol
// of either library. Destroying a link aborts its connection and silences it: no handler runs
// afterwards, even when the link is destroyed from inside one of its handlers.
//
// Owner: whoever made it (the MeetingStream). UI thread only.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

namespace quillon {

class WebSocketLink {
public:
    struct Handlers {
        std::function<void(const QString& text)> onText;
        // The platform's text of the failure.
        std::function<void(const QString& error)> onError;
        // The connection ended, whichever side closed it or however it failed.
        std::function<void()> onClosed;
    };

    virtual ~WebSocketLink() = default;

    // Replaces the handlers; empty ones silence the link. Each handler is copied before it
    // runs, so it may destroy the link.
    virtual void setHandlers(Handlers handlers) = 0;
    // Starts the opening handshake with `headers` added to the request.
    virtual void open(const QUrl& url, const std::vector<std::pair<QByteArray, QByteArray>>& headers) = 0;
    // The bytes queued, or -1 when the frame could not be queued.
    virtual qint64 sendText(const QString& text) = 0;
    virtual qint64 sendBinary(const QByteArray& bytes) = 0;
    virtual qint64 bytesToWrite() const = 0;
    virtual bool isConnected() const = 0;
    virtual bool isUnconnected() const = 0;
    // Whether the connection ended because a message was too large for one side (close code
    // 1009, whichever side sent it).
    virtual bool closedForTooMuchData() const = 0;
    // The closing handshake; onClosed runs at its end.
    virtual void close() = 0;
    // Drops the connection at once.
    virtual void abort() = 0;
};

}  // namespace quillon
