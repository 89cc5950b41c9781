#include "app/core/api/qt_web_socket_link.h"

#include <QNetworkRequest>
#include <QWebSocket>

#include <exception>
#include <utility>

namespace quillon {

namespace {

// Runs a handler inside one of the socket's signals, where an exception would end the program.
// Such a handler has failed on what it was given; the link goes on with the next frame.
template <typename Run>
void guarded(Run&& run) {
    try {
        run();
    } catch (const std::exception& error) {
        qWarning("A WebSocket handler failed: %s", error.what());
    } catch (...) {
        qWarning("A WebSocket handler failed.");
    }
}

}  // namespace

QtWebSocketLink::QtWebSocketLink() : _socket(new QWebSocket()) {
    _socket->setMaxAllowedIncomingFrameSize(static_cast<quint64>(kMaxIncomingMessageBytes));
    _socket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(kMaxIncomingMessageBytes));
    // Each handler is copied before it runs: it may destroy this link. The socket is the
    // connections' context, so that silencing drops exactly these.
    QObject::connect(_socket, &QWebSocket::textMessageReceived, _socket, [this](const QString& text) {
        if (const auto handler = _handlers.onText) guarded([&] { handler(text); });
    });
    QObject::connect(_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), _socket,
                     [this](QAbstractSocket::SocketError) {
                         const QString text = _socket->errorString();
                         if (const auto handler = _handlers.onError) guarded([&] { handler(text); });
                     });
    QObject::connect(_socket, &QWebSocket::disconnected, _socket, [this] {
        if (const auto handler = _handlers.onClosed) guarded([&] { handler(); });
    });
}

QtWebSocketLink::~QtWebSocketLink() {
    QObject::disconnect(_socket, nullptr, _socket, nullptr);
    _handlers = {};
    _socket->abort();
    _socket->deleteLater();
}

void QtWebSocketLink::setHandlers(Handlers handlers) { _handlers = std::move(handlers); }

void QtWebSocketLink::open(const QUrl& url, const std::vector<std::pair<QByteArray, QByteArray>>& headers) {
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    _socket->open(request);
}

qint64 QtWebSocketLink::sendText(const QString& text) { return _socket->sendTextMessage(text); }

qint64 QtWebSocketLink::sendBinary(const QByteArray& bytes) { return _socket->sendBinaryMessage(bytes); }

qint64 QtWebSocketLink::bytesToWrite() const { return _socket->bytesToWrite(); }

bool QtWebSocketLink::isConnected() const { return _socket->state() == QAbstractSocket::ConnectedState; }

bool QtWebSocketLink::isUnconnected() const { return _socket->state() == QAbstractSocket::UnconnectedState; }

bool QtWebSocketLink::closedForTooMuchData() const {
    return _socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData;
}

void QtWebSocketLink::close() { _socket->close(); }

void QtWebSocketLink::abort() { _socket->abort(); }

}  // namespace quillon
