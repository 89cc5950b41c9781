// QtWebSocketLink: the WebSocketLink over a QWebSocket. Made by QtHttpTransport and built with
// it (see qt_http_transport.h: nothing but Qt and the interface headers).
//
// The socket is deleted on a later turn, never inside the destructor, which may run inside one
// of the socket's own signals. UI thread only.
//
// Outside input is bounded here: a frame or message from the server longer than
// kMaxIncomingMessageBytes is not taken in. Qt then ends the connection with the close code
// 1009 (message too big), so the link's owner hears of it as a closed connection
// (closedForTooMuchData) and may open another. And no exception a handler throws leaves the socket's signal for the event loop.
#pragma once

#include "app/core/api/web_socket_link.h"

#include <memory>

class QWebSocket;

namespace quillon {

class QtWebSocketLink final : public WebSocketLink {
public:
    // Far above any frame of the meeting stream (a transcript line, the live notes).
    static constexpr qint64 kMaxIncomingMessageBytes = 1024 * 1024;

    QtWebSocketLink();
    ~QtWebSocketLink() override;
    QtWebSocketLink(const QtWebSocketLink&) = delete;
    QtWebSocketLink& operator=(const QtWebSocketLink&) = delete;

    void setHandlers(Handlers handlers) override;
    void open(const QUrl& url, const std::vector<std::pair<QByteArray, QByteArray>>& headers) override;
    qint64 sendText(const QString& text) override;
    qint64 sendBinary(const QByteArray& bytes) override;
    qint64 bytesToWrite() const override;
    bool isConnected() const override;
    bool isUnconnected() const override;
    bool closedForTooMuchData() const override;
    void close() override;
    void abort() override;

private:
    Handlers _handlers;
    QWebSocket* _socket = nullptr;
};

}  // namespace quillon
