/*
 * Serves HTTP requests on one socket, one after the other, and can delay, pace, stall or reset a
 * reply as its delivery settings say. The phase decides what happens: head and body while a
 * request is read, responding while its reply goes out, then head again or closed. A complete
 * request goes to the handler, and the reply then runs as steps, called directly or through the
 * step timer. A second timer limits how long the client may keep the connection waiting. The
 * object deletes itself when the connection ends or the socket is handed to the WebSocket side.
 */
#include "tools/backend/http_connection.h"

#include "tools/backend/live_body.h"

#include <QHostAddress>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#elif defined(Q_OS_WIN)
#include <winsock2.h>
#endif

namespace quillon::backend {

using namespace std::chrono_literals;

namespace {
// A request head larger than this is refused: the client is broken or hostile.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
// Uploads in tests are documents of a few megabytes; this bounds memory, not use.
constexpr qint64 kMaxBodyBytes = 256LL * 1024 * 1024;
constexpr qsizetype kMaxChunkLineBytes = 1024;
// After a mid-body reset is scripted, the bytes before it get this long to reach the client;
// a reset discards what the peer has not read yet.
constexpr auto kResetGrace = 20ms;

// Treats the value as a comma-separated list and compares whole tokens without case: "keep-alive,
// Upgrade" holds "upgrade", but "closed" does not hold "close".
bool headerHasToken(const QByteArray& value, const QByteArray& token) {
    for (const QByteArray& part : value.split(',')) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}
}  // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, ExchangeHandler& handler, QObject* parent,
                               ConnectionLimits limits)
    : QObject(parent), _socket(socket), _handler(handler), _limits(limits) {
    _waitTimer.setSingleShot(true);
    connect(&_waitTimer, &QTimer::timeout, this, &HttpConnection::onWaitLimit);
    _waitTimer.start(_limits.idle);
    // As a child the socket is destroyed with this object, unless readHead hands it over for a
    // WebSocket.
    _socket->setParent(this);
    _stepTimer.setSingleShot(true);
    // Scripted delays are promises to tests ("no sooner than 200 ms"); coarse timers fire early.
    _stepTimer.setTimerType(Qt::PreciseTimer);
    connect(&_stepTimer, &QTimer::timeout, this, [this] {
        // The pending step is cleared before it runs, because the step may schedule the next one
        // and clearing afterwards would erase that. The phase test drops a timeout that arrives
        // after the reply was abandoned.
        if (_phase == Phase::responding) runStep(std::exchange(_nextStep, Step::none));
    });
    connect(_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(_socket, &QTcpSocket::disconnected, this, &HttpConnection::onDisconnected);
    // Data may have arrived before the signals were connected.
    QTimer::singleShot(0, this, &HttpConnection::onReadyRead);
}

// A live body may outlast the connection, so its listener is removed and it learns that the client
// is gone. The socket's signals are cut because it is destroyed later, as a child, when this
// object's own members no longer exist.
HttpConnection::~HttpConnection() {
    detachLiveBody(true);
    if (_socket) disconnect(_socket, nullptr, this, nullptr);
}

// Signals are cut before the abort, so onDisconnected does not run and no end of the exchange is
// reported from here.
void HttpConnection::closeNow() {
    _phase = Phase::closed;
    _stepTimer.stop();
    detachLiveBody(true);
    if (_socket) {
        disconnect(_socket, nullptr, this, nullptr);
        _socket->abort();
    }
    deleteLater();
}

// Loops because a reply without delays can finish inside dispatch(), which puts the phase back to
// head with the next request perhaps already buffered. While a reply is still under way the loop
// ends and new bytes stay in the socket.
void HttpConnection::onReadyRead() {
    while (_socket && (_phase == Phase::head || _phase == Phase::body)) {
        if (_phase == Phase::head) {
            // False can mean an incomplete head, a refused one or a socket handed over;
            // armWaitLimit tells them apart by the phase and the socket.
            if (!readHead()) {
                armWaitLimit();
                return;
            }
        } else {
            const bool done = _chunkedBody ? readChunkedBody() : readFixedBody();
            if (_phase != Phase::body) return;  // refused as malformed
            if (!done) {
                armWaitLimit();
                return;
            }
            dispatch();
        }
    }
}

// Sets the limit for what is awaited now. The head limit starts with the first byte and later
// bytes do not extend it, whereas the body limit starts afresh whenever the body has grown.
void HttpConnection::armWaitLimit() {
    if (!_socket) return;
    if (_phase == Phase::head) {
        // Stray line ends between requests were read off already: any byte left starts a head.
        if (_socket->bytesAvailable() == 0) {
            _headStarted = false;
            if (!_waitTimer.isActive()) _waitTimer.start(_limits.idle);
        } else if (!_headStarted) {
            _headStarted = true;
            _waitTimer.start(_limits.head);
        }
        _bodyReadSoFar = -1;
    } else if (_phase == Phase::body) {
        const qint64 read = _request.body.size();
        // Only decoded body bytes count as progress; a chunk size line alone does not restart the
        // limit.
        if (read != _bodyReadSoFar) {
            _bodyReadSoFar = read;
            _waitTimer.start(_limits.body);
        }
    } else {
        _waitTimer.stop();
    }
}

void HttpConnection::onWaitLimit() {
    if (!_socket) return;
    if (_phase == Phase::head && !_headStarted) {
        // Idle: nothing is owed to anyone, so the connection just ends.
        _phase = Phase::closed;
        _socket->disconnectFromHost();
        return;
    }
    if (_phase == Phase::head || _phase == Phase::body) {
        answerMalformed(408, "request_timeout", "The request did not arrive in time.");
    }
}

// A client that leaves during a reply ends the exchange as clientClosed. When this side closed
// first, the phase is already closed and nothing is reported a second time.
void HttpConnection::onDisconnected() {
    _stepTimer.stop();
    if (_phase == Phase::responding || _phase == Phase::stalled) {
        detachLiveBody(true);
        endExchange(ExchangeEnd::clientClosed);
    }
    _phase = Phase::closed;
    deleteLater();
}

// Returns true only when a complete head has been accepted and the phase is now body. Refusals are
// answered in here, so the caller must not answer again.
bool HttpConnection::readHead() {
    // Tolerate stray line ends between requests, as HTTP asks servers to.
    char c = 0;
    while (_socket->peek(&c, 1) == 1 && (c == '\r' || c == '\n')) _socket->read(&c, 1);

    // Only peeked, so an incomplete head stays in the socket and is looked at again as a whole
    // when more arrives.
    const QByteArray peeked = _socket->peek(kMaxHeadBytes + 4);
    const qsizetype end = peeked.indexOf("\r\n\r\n");
    if (end < 0) {
        if (peeked.size() > kMaxHeadBytes) {
            answerMalformed(431, "headers_too_large", "The request head is too large.");
        }
        return false;
    }
    if (!parseHead(peeked.left(end))) return false;

    if (headerHasToken(_request.headers.value("Upgrade"), "websocket") &&
        _handler.acceptsWebSocket(_request)) {
        // The socket goes to QWebSocketServer with the handshake still unread.
        QTcpSocket* socket = std::exchange(_socket, nullptr);
        // Cut before the handover, so this object no longer reacts to bytes meant for the new
        // owner.
        disconnect(socket, nullptr, this, nullptr);
        socket->setParent(nullptr);
        _phase = Phase::closed;
        _handler.upgradeToWebSocket(socket, std::move(_request));
        deleteLater();
        return false;
    }
    // The head is taken off the socket only now, once it is certain that the request stays here.
    _socket->read(end + 4);

    const QByteArray transferEncoding = _request.headers.value("Transfer-Encoding");
    _chunkedBody = headerHasToken(transferEncoding, "chunked");
    _chunkState = ChunkState::size;
    _bodyRemaining = 0;
    // With an encoding other than chunked the end of the body cannot be found, so the request is
    // refused.
    if (!_chunkedBody && !transferEncoding.isEmpty()) {
        answerMalformed(501, "unsupported_transfer_encoding", "Only chunked request bodies are supported.");
        return false;
    }
    if (!_chunkedBody && _request.headers.contains("Content-Length")) {
        bool ok = false;
        const QByteArray lengthText = _request.headers.value("Content-Length").trimmed();
        _bodyRemaining = lengthText.toLongLong(&ok);
        // A repeated Content-Length is refused even if the values agree. The header is not looked
        // at when the body is chunked.
        if (!ok || _bodyRemaining < 0 || _request.headers.values("Content-Length").size() > 1) {
            answerMalformed(400, "bad_request", "The Content-Length header is invalid.");
            return false;
        }
        if (_bodyRemaining > kMaxBodyBytes) {
            answerMalformed(413, "payload_too_large", "The request body is too large.");
            return false;
        }
    }
    const bool bodyFollows = _chunkedBody || _bodyRemaining > 0;
    // A client that sent this header may hold its body back until the interim reply arrives.
    // Lengths refused above never get that invitation.
    if (bodyFollows && headerHasToken(_request.headers.value("Expect"), "100-continue")) {
        _socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    // Also entered without a body: readFixedBody then reports completion at once and the same loop
    // dispatches the request.
    _phase = Phase::body;
    return true;
}

bool HttpConnection::parseHead(const QByteArray& head) {
    QList<QByteArray> lines = head.split('\n');
    for (auto& line : lines) {
        // Lines are split at LF and lose a trailing CR, so a bare LF inside the head also ends a
        // line.
        if (line.endsWith('\r')) line.chop(1);
    }
    const QList<QByteArray> requestLine = lines.front().split(' ');
    // Splitting at single spaces must give exactly three fields; a doubled space adds an empty one
    // and is refused.
    if (requestLine.size() != 3 || requestLine[0].isEmpty() || requestLine[1].isEmpty()) {
        answerMalformed(400, "bad_request", "The request line is malformed.");
        return false;
    }
    const QByteArray& version = requestLine[2];
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        answerMalformed(505, "http_version_not_supported", "Only HTTP/1.0 and HTTP/1.1 are served.");
        return false;
    }
    _request = Request();
    _request.method = requestLine[0];
    _http10 = version == "HTTP/1.0";

    QByteArray target = requestLine[1];
    if (target.startsWith("http://") || target.startsWith("https://")) {
        // Absolute form, as proxies send it: keep the path and query only.
        const qsizetype pathStart = target.indexOf('/', target.indexOf("//") + 2);
        target = pathStart < 0 ? QByteArray("/") : target.mid(pathStart);
    }
    if (!target.startsWith('/')) {
        answerMalformed(400, "bad_request", "The request target must be a path.");
        return false;
    }
    target = target.left(target.indexOf('#') < 0 ? target.size() : target.indexOf('#'));
    const qsizetype question = target.indexOf('?');
    // Each byte becomes one character and percent escapes stay as sent; nothing is decoded here.
    _request.path = QString::fromLatin1(question < 0 ? target : target.left(question));
    _request.query = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // Refuses an empty name, a line without a colon and a folded continuation line, which
        // begins with a space or tab.
        if (colon <= 0 || line.front() == ' ' || line.front() == '\t') {
            answerMalformed(400, "bad_request", "A header line is malformed.");
            return false;
        }
        _request.headers.add(line.left(colon), line.mid(colon + 1).trimmed());
    }
    _request.peer = _socket->peerAddress();
    return true;
}

// Returns true once the announced length is complete. It takes no more than that, so the bytes of
// a following request stay in the socket.
bool HttpConnection::readFixedBody() {
    if (_bodyRemaining > 0) {
        const QByteArray bytes = _socket->read(std::min<qint64>(_bodyRemaining, _socket->bytesAvailable()));
        _request.body += bytes;
        _bodyRemaining -= bytes.size();
    }
    return _bodyRemaining == 0;
}

// Picks up at _chunkState whenever more data arrives. "5", "hello", "0" and an empty line, each
// ended by CRLF, run through size, data, dataEnd, size and trailer, then return true. False means
// either more data is needed or the request was refused, which the caller sees from the phase.
bool HttpConnection::readChunkedBody() {
    for (;;) {
        switch (_chunkState) {
        case ChunkState::size: {
            if (!_socket->canReadLine()) {
                if (_socket->bytesAvailable() > kMaxChunkLineBytes) {
                    answerMalformed(400, "bad_request", "A chunk size line is too long.");
                }
                return false;
            }
            QByteArray line = _socket->readLine(kMaxChunkLineBytes).trimmed();
            // Chunk extensions are dropped: "1a;x=1" is read as hexadecimal 1a, 26 bytes.
            if (const qsizetype ext = line.indexOf(';'); ext >= 0) line = line.left(ext).trimmed();
            bool ok = false;
            const qint64 size = line.toLongLong(&ok, 16);
            // The limit applies to the sum, before the chunk is read, so many small chunks cannot
            // pass it together.
            if (!ok || size < 0 || _request.body.size() + size > kMaxBodyBytes) {
                answerMalformed(400, "bad_request", "A chunk size is invalid.");
                return false;
            }
            _bodyRemaining = size;
            _chunkState = size == 0 ? ChunkState::trailer : ChunkState::data;
            break;
        }
        case ChunkState::data: {
            const QByteArray bytes = _socket->read(std::min<qint64>(_bodyRemaining, _socket->bytesAvailable()));
            _request.body += bytes;
            _bodyRemaining -= bytes.size();
            // The chunk is still incomplete; the state stays at data and the next call goes on
            // with the rest.
            if (_bodyRemaining > 0) return false;
            _chunkState = ChunkState::dataEnd;
            break;
        }
        case ChunkState::dataEnd: {
            // Waits for both bytes, since a lone CR may be all that has arrived so far.
            if (_socket->bytesAvailable() < 2) return false;
            if (_socket->read(2) != "\r\n") {
                answerMalformed(400, "bad_request", "A chunk does not end with CRLF.");
                return false;
            }
            _chunkState = ChunkState::size;
            break;
        }
        case ChunkState::trailer: {
            if (!_socket->canReadLine()) return false;
            const QByteArray line = _socket->readLine(kMaxChunkLineBytes);
            if (line.trimmed().isEmpty()) return true;
            break;  // trailer fields carry nothing the backend reads
        }
        }
    }
}

void HttpConnection::dispatch() {
    _phase = Phase::responding;
    // From here the client is waiting for the server, so its limit must not strike during a
    // scripted delay.
    _waitTimer.stop();
    Reply reply = _handler.handle(_request);
    startReply(std::move(reply));
}

void HttpConnection::answerMalformed(int status, const char* code, const char* message) {
    // The stream cannot be trusted after a malformed request, so the connection closes. What
    // is unread goes first: closing with unread input sends a reset that can eat the reply.
    _socket->readAll();
    _phase = Phase::responding;
    _waitTimer.stop();
    Reply reply;
    reply.response = Response::error(status, code, message);
    reply.delivery.closeAfter = true;
    startReply(std::move(reply));
}

void HttpConnection::startReply(Reply reply) {
    _reply = std::move(reply);
    // A log id of 0 counts as already ended, so endExchange does not call the handler for such a
    // reply.
    _exchangeEnded = _reply.logId == 0;
    _bodyWritten = 0;
    _pieces.clear();

    const Response& response = _reply.response;
    const QByteArray connection = _request.headers.value("Connection");
    // HTTP/1.0 closes unless the client asks for keep-alive; HTTP/1.1 stays open unless it asks
    // for close.
    const bool clientWantsClose = _http10 ? !headerHasToken(connection, "keep-alive")
                                          : headerHasToken(connection, "close");
    _noBody = statusHasNoBody(response.status) || _request.method == "HEAD";
    // A live body has no length known in advance, so it is chunked whatever framing the response
    // names.
    _chunkedOut = !_noBody && (response.framing == BodyFraming::chunked || response.live);
    // A client refused an upgrade does not reuse the connection for plain HTTP; waiting for it
    // to would leave it hanging in its handshake.
    const bool refusedUpgrade = _request.headers.contains("Upgrade");
    _closeAfter = clientWantsClose || refusedUpgrade || _reply.delivery.closeAfter ||
                  (!_noBody && !_chunkedOut && response.framing == BodyFraming::untilClose);
    if (_http10 && _chunkedOut) {
        // HTTP/1.0 has no chunked encoding: the end of the body is the end of the connection.
        _chunkedOut = false;
        _closeAfter = true;
    }

    if (!_noBody) {
        const qsizetype chunkSize = _reply.delivery.chunkSize;
        if (chunkSize > 0) {
            const QByteArray body = response.body();
            // The joined body is cut anew, so 10 bytes with a chunk size of 4 go out as 4, 4 and
            // 2. Without a chunk size the response's own parts are the pieces.
            for (qsizetype at = 0; at < body.size(); at += chunkSize) _pieces.push_back(body.mid(at, chunkSize));
        } else {
            for (const auto& part : response.parts) {
                // An empty piece would be framed as a chunk of size zero, which ends a chunked
                // body.
                if (!part.isEmpty()) _pieces.push_back(part);
            }
        }
    }
    // Without a delay this runs at once, and the whole reply may be out before startReply returns.
    after(_reply.delivery.headDelay, Step::beginHead);
}

void HttpConnection::beginHead() {
    const Delivery& delivery = _reply.delivery;
    // A fault without a byte count strikes before even the head is sent; one with a count is left
    // to writeOnePiece.
    if (delivery.fault != DeliveryFault::none && !delivery.faultAfterBodyBytes) {
        strikeFault();
        return;
    }
    writeHead();
    if (_noBody) {
        finishBody();
        return;
    }
    after(delivery.bodyDelay, Step::writeNextPiece);
}

void HttpConnection::writeHead() {
    const Response& response = _reply.response;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    HttpHeaders headers = response.headers;
    if (!_noBody) {
        if (_chunkedOut) {
            // Content-Length must not stand beside chunked coding, as the two would describe the
            // body's end differently.
            headers.remove("Content-Length");
            headers.set("Transfer-Encoding", "chunked");
        } else if (response.framing == BodyFraming::contentLength && !headers.contains("Content-Length")) {
            // A script may set its own Content-Length, to send a body shorter than it claims.
            headers.add("Content-Length", QByteArray::number(response.body().size()));
        }
    }
    if (_closeAfter && !headers.contains("Connection")) headers.add("Connection", "close");
    for (const auto& [name, value] : headers.entries()) head += name + ": " + value + "\r\n";
    head += "\r\n";
    _socket->write(head);
}

void HttpConnection::writeNextPiece() {
    // Unpaced pieces go out in one loop rather than one call per piece, so a long stream does
    // not nest calls.
    while (_phase == Phase::responding) {
        if (!writeOnePiece()) return;
        // The pause is taken only if something may follow, so the last piece of a fixed body is
        // not followed by a needless wait.
        if (_reply.delivery.chunkInterval > 0ms && (!_pieces.empty() || _reply.response.live)) {
            after(_reply.delivery.chunkInterval, Step::writeNextPiece);
            return;
        }
    }
}

// Returns true when the caller may go on with the next piece. False means that the body is
// finished, a fault struck, or a live body has nothing yet and its listener will resume the
// writing.
bool HttpConnection::writeOnePiece() {
    const auto& live = _reply.response.live;
    if (_pieces.empty() && live) {
        _pieces = live->takePending();
        if (_pieces.empty()) {
            // Asked only after nothing was pending, so pieces still queued in a finished live body
            // are sent before the reply ends.
            if (live->isFinished()) {
                finishBody();
            } else {
                // The listener may be called after this connection is gone; the guarded pointer is
                // then null.
                QPointer<HttpConnection> self(this);
                live->setListener([self] {
                    if (!self || self->_phase != Phase::responding) return;
                    // The listener serves once: it is removed before writing resumes and set again
                    // if the live body runs dry.
                    self->_reply.response.live->setListener(nullptr);
                    self->writeNextPiece();
                });
            }
            return false;
        }
    }
    if (_pieces.empty()) {
        finishBody();
        return false;
    }
    QByteArray piece = std::move(_pieces.front());
    _pieces.pop_front();

    const Delivery& delivery = _reply.delivery;
    if (delivery.fault != DeliveryFault::none && delivery.faultAfterBodyBytes) {
        // With a fault after 10 bytes and 8 already written, a 5-byte piece sends its first 2 and
        // then the fault strikes. A piece that just reaches the count triggers it too. Framing
        // bytes are not counted.
        const qsizetype left = *delivery.faultAfterBodyBytes - _bodyWritten;
        if (piece.size() >= left) {
            if (left > 0) writeFramed(piece.left(left));
            _bodyWritten += std::max<qsizetype>(left, 0);
            strikeFault();
            return false;
        }
    }
    writeFramed(piece);
    _bodyWritten += piece.size();
    // Ends right after the last piece instead of in another round. A live body has to be asked
    // first whether more will come.
    if (_pieces.empty() && !live) {
        finishBody();
        return false;
    }
    return true;
}

// The chunk size is hexadecimal: a piece of 26 bytes is preceded by "1a".
void HttpConnection::writeFramed(const QByteArray& piece) {
    if (_chunkedOut) {
        _socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
    } else {
        _socket->write(piece);
    }
}

// Writes the closing chunk, lets go of the live body without marking the client as gone, and
// reports completion before the connection is closed or made ready for the next request.
void HttpConnection::finishBody() {
    if (_chunkedOut) _socket->write("0\r\n\r\n");
    detachLiveBody(false);
    endExchange(ExchangeEnd::completed);
    if (_closeAfter) {
        // Set before the disconnect, so onDisconnected finds no open exchange. disconnectFromHost
        // still sends what is buffered.
        _phase = Phase::closed;
        _socket->disconnectFromHost();
        return;
    }
    _phase = Phase::head;
    _request = Request();
    _headStarted = false;
    _waitTimer.start(_limits.idle);
    // A pipelined request may already be waiting in the buffer without a new readyRead.
    if (_socket->bytesAvailable() > 0) QTimer::singleShot(0, this, &HttpConnection::onReadyRead);
}

void HttpConnection::strikeFault() {
    if (_reply.delivery.fault == DeliveryFault::stall) {
        // Quiet until the client leaves; onDisconnected records that it did.
        _phase = Phase::stalled;
        _socket->flush();
        return;
    }
    // Nothing has been sent that the client would need time to read, so the reset comes at once.
    if (_bodyWritten == 0 && !_reply.delivery.faultAfterBodyBytes) {
        resetSocket();
        return;
    }
    _socket->flush();
    // The phase stays responding during the grace time; the step timer would drop the reset
    // otherwise.
    after(kResetGrace, Step::resetSocket);
}

void HttpConnection::resetSocket() {
    // Reported first, so that reset is the end on record. The linger option has to be set before
    // abort(), which gives up the descriptor.
    endExchange(ExchangeEnd::reset);
    detachLiveBody(true);
    _phase = Phase::closed;
    _stepTimer.stop();
    // A zero linger time makes close send RST instead of FIN: the client sees a reset, not an
    // orderly end of the reply.
    const linger hard{1, 0};
#ifdef Q_OS_UNIX
    ::setsockopt(static_cast<int>(_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
#elif defined(Q_OS_WIN)
    ::setsockopt(static_cast<SOCKET>(_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER,
                 reinterpret_cast<const char*>(&hard), sizeof hard);
#endif
    // Keeps abort() from running onDisconnected on a connection that is already being torn down.
    disconnect(_socket, nullptr, this, nullptr);
    _socket->abort();
    deleteLater();
}

// Reports at most one end per reply; the first one wins and later calls do nothing.
void HttpConnection::endExchange(ExchangeEnd end) {
    if (_exchangeEnded) return;
    _exchangeEnded = true;
    _handler.exchangeEnded(_reply.logId, end);
}

// Holds a single pending step, so a second call would replace the first. Without a delay the step
// runs inside this call and may finish the reply, so callers return right after it.
void HttpConnection::after(std::chrono::milliseconds delay, Step step) {
    if (delay <= 0ms) {
        runStep(step);
        return;
    }
    _nextStep = step;
    _stepTimer.start(delay);
}

void HttpConnection::runStep(Step step) {
    switch (step) {
    case Step::none: break;
    case Step::beginHead: beginHead(); break;
    case Step::writeNextPiece: writeNextPiece(); break;
    case Step::resetSocket: resetSocket(); break;
    }
}

void HttpConnection::detachLiveBody(bool clientGone) {
    // The pointer is emptied first, so a repeated call finds nothing to do. The listener goes
    // before the mark, so marking the client as gone cannot call back into this connection.
    const auto live = std::exchange(_reply.response.live, nullptr);
    if (!live) return;
    live->setListener(nullptr);
    if (clientGone) live->markClientGone();
}

}  // namespace quillon::backend
