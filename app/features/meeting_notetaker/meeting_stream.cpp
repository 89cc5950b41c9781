/*
 * Wraps one WebSocket link for a live meeting: builds its address, opens it, passes frames on and
 * ends it. The handlers go to the link at construction, or stay in the stream when there is no
 * link, so that open() can still report the failure. Sending needs an established connection. The
 * end comes through abort(), which is immediate, or through closeAndWait(), which takes ownership
 * and waits.
 */
#include "app/features/meeting_notetaker/meeting_stream.h"

#include "app/core/api/api_client.h"
#include "app/core/api/http_transport.h"
#include "app/core/kit/async.h"
#include "app/features/meeting_notetaker/one_shot.h"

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

MeetingStream::MeetingStream(Handlers handlers) {
    if (HttpTransport* transport = httpTransport()) _link = transport->newWebSocket();
    // The link copies each handler before it runs, so a handler may destroy this stream.
    if (_link) {
        _link->setHandlers(std::move(handlers));
    } else {
        _handlers = std::move(handlers);
    }
}

// The link aborts and silences itself as it goes.
MeetingStream::~MeetingStream() { silence(); }

void MeetingStream::open(const QUrl& url, const std::string& installKey, const QByteArray& clientVersion) {
    if (!_link) {
        // As a refused connection would: the failure, then the end. Copied: either may destroy
        // this stream.
        const Handlers handlers = _handlers;
        if (handlers.onError) handlers.onError(QString::fromLatin1(kNoNetworkLibraryMessage));
        if (handlers.onClosed) handlers.onClosed();
        return;
    }
    _link->open(url, {{"X-Vornik-Install", QByteArray::fromStdString(installKey)},
                      {"X-Vornik-Version", clientVersion}});
}

bool MeetingStream::sendText(const QString& text) {
    // connected() comes first because it also covers a null link; a negative result from the link
    // counts as not queued.
    return connected() && _link->sendText(text) >= 0;
}

bool MeetingStream::sendBinary(const QByteArray& chunk) {
    return connected() && _link->sendBinary(chunk) >= 0;
}

qint64 MeetingStream::bytesToWrite() const { return _link ? _link->bytesToWrite() : 0; }

bool MeetingStream::connected() const { return _link && _link->isConnected(); }

bool MeetingStream::closedForTooMuchData() const { return _link && _link->closedForTooMuchData(); }

void MeetingStream::abort() {
    if (_link) _link->abort();
}

void MeetingStream::silence() {
    // Without a link, open() would call this copy, so both places are emptied.
    _handlers = {};
    if (_link) _link->setHandlers({});
}

QCoro::Task<> MeetingStream::closeAndWait(std::unique_ptr<MeetingStream> stream) {
    if (!stream) co_return;
    stream->silence();
    WebSocketLink* link = stream->_link.get();
    if (!link || link->isUnconnected()) co_return;
    const auto closed = OneShot<bool>::make();
    WebSocketLink::Handlers ending;
    ending.onClosed = [closed] { closed->complete(true); };
    // Set before close(), so an end reported inside close() is caught too.
    link->setHandlers(std::move(ending));
    link->close();
    if (!link->isUnconnected()) {
        // When the limit passes first, the wait still returns, and destroying the stream then cuts
        // the connection.
        co_await closed->wait(scaledLimit(kCloseTimeout));
    }
}

}  // namespace quillon
