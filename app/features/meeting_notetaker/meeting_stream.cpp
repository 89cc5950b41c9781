#include "app/features/meeting_notetaker/meeting_stream.h"

#include "app/core/api/api_client.h"
#include "app/core/kit/async.h"
#include "app/features/meeting_notetaker/one_shot.h"

#include <QNetworkRequest>
#include <QWebSocket>

#include <utility>

namespace quillon {

QUrl meetingStreamUrl(const std::string& baseUrl, const QString& meetingId) {
    QString base = QString::fromStdString(baseUrl);
    if (const qsizetype at = base.indexOf(QStringLiteral("https://")); at >= 0) {
        base.replace(at, 8, QStringLiteral("wss://"));
    }
    if (const qsizetype at = base.indexOf(QStringLiteral("http://")); at >= 0) {
        base.replace(at, 7, QStringLiteral("ws://"));
    }
    const std::string segment = ApiClient::pathSegment(meetingId.toStdString());
    return QUrl(base + QStringLiteral("/api/v1/meetings/") + QString::fromStdString(segment) +
                    QStringLiteral("/stream"),
                QUrl::StrictMode);
}

MeetingStream::MeetingStream(Handlers handlers) : _handlers(std::move(handlers)), _socket(new QWebSocket()) {
    // Each handler is copied before it runs: it may destroy this stream.
    QObject::connect(_socket, &QWebSocket::textMessageReceived, _socket, [this](const QString& text) {
        if (const auto handler = _handlers.onText) handler(text);
    });
    QObject::connect(_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), _socket, [this](QAbstractSocket::SocketError) {
        const QString text = _socket->errorString();
        if (const auto handler = _handlers.onError) handler(text);
    });
    QObject::connect(_socket, &QWebSocket::disconnected, _socket, [this] {
        if (const auto handler = _handlers.onClosed) handler();
    });
}

MeetingStream::~MeetingStream() {
    silence();
    _socket->abort();
    _socket->deleteLater();
}

void MeetingStream::open(const QUrl& url, const std::string& installKey, const QByteArray& clientVersion) {
    QNetworkRequest request(url);
    request.setRawHeader("X-Vornik-Install", QByteArray::fromStdString(installKey));
    request.setRawHeader("X-Vornik-Version", clientVersion);
    _socket->open(request);
}

bool MeetingStream::sendText(const QString& text) {
    return connected() && _socket->sendTextMessage(text) >= 0;
}

bool MeetingStream::sendBinary(const QByteArray& chunk) {
    return connected() && _socket->sendBinaryMessage(chunk) >= 0;
}

qint64 MeetingStream::bytesToWrite() const { return _socket->bytesToWrite(); }

bool MeetingStream::connected() const { return _socket->state() == QAbstractSocket::ConnectedState; }

void MeetingStream::abort() { _socket->abort(); }

void MeetingStream::silence() {
    QObject::disconnect(_socket, nullptr, _socket, nullptr);
    _handlers = {};
}

QCoro::Task<> MeetingStream::closeAndWait(std::unique_ptr<MeetingStream> stream) {
    if (!stream) co_return;
    stream->silence();
    QWebSocket* socket = stream->_socket;
    if (socket->state() == QAbstractSocket::UnconnectedState) co_return;
    const auto closed = OneShot<bool>::make();
    QObject::connect(socket, &QWebSocket::disconnected, socket, [closed] { closed->complete(true); });
    socket->close();
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        co_await closed->wait(scaledLimit(kCloseTimeout));
    }
}

}  // namespace quillon
