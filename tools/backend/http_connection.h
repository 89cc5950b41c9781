// HttpConnection: one client connection of the stand-in backend, HTTP/1.1 with keep-alive.
//
// Reads one request at a time (request line, headers, a Content-Length or chunked body), asks
// the ExchangeHandler for the reply, and writes it as the reply's Delivery says: after delays,
// in paced pieces, with Content-Length, chunked or close-delimited framing, or broken off by a
// stall or a reset. The request head is only peeked until it is complete, so a WebSocket upgrade
// can hand the untouched socket to QWebSocketServer. Owned by HttpServer (it deletes itself once
// the socket is gone); owns its socket; runs on the backend's one thread.
#pragma once

#include "tools/backend/exchange_handler.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <deque>

namespace quillon::backend {

// How long a connection may keep the backend waiting. A client that opens a connection and
// sends nothing, or half a request, would otherwise hold it for ever.
struct ConnectionLimits {
    // From the first byte of a request head to its end: the whole head, however it trickles in.
    std::chrono::milliseconds head{10'000};
    // Without a byte of a body that is still owed (an upload that makes progress goes on).
    std::chrono::milliseconds body{30'000};
    // With no request under way, between keep-alive requests or after the connection opened.
    std::chrono::milliseconds idle{60'000};
};

class HttpConnection : public QObject {
    Q_OBJECT

public:
    HttpConnection(QTcpSocket* socket, ExchangeHandler& handler, QObject* parent,
                   ConnectionLimits limits = {});
    ~HttpConnection() override;

    // Drops the connection without telling the handler (the backend is stopping).
    void closeNow();

private:
    enum class Phase { head, body, responding, stalled, closed };
    enum class ChunkState { size, data, dataEnd, trailer };
    enum class Step { none, beginHead, writeNextPiece, resetSocket };

    void onReadyRead();
    void onDisconnected();
    // Arms the wait timer for the phase the connection reads in now.
    void armWaitLimit();
    void onWaitLimit();

    bool readHead();
    bool parseHead(const QByteArray& head);
    bool readFixedBody();
    bool readChunkedBody();
    void dispatch();
    void answerMalformed(int status, const char* code, const char* message);

    void startReply(Reply reply);
    void beginHead();
    void writeHead();
    void writeNextPiece();
    bool writeOnePiece();
    void writeFramed(const QByteArray& piece);
    void finishBody();
    void strikeFault();
    void resetSocket();
    void endExchange(ExchangeEnd end);
    void after(std::chrono::milliseconds delay, Step step);
    void runStep(Step step);
    void detachLiveBody(bool clientGone);

    QTcpSocket* _socket;
    ExchangeHandler& _handler;
    Phase _phase = Phase::head;
    QTimer _stepTimer;
    Step _nextStep = Step::none;
    ConnectionLimits _limits;
    QTimer _waitTimer;
    // The head limit runs once from the first byte; later bytes do not restart it.
    bool _headStarted = false;
    qint64 _bodyReadSoFar = -1;

    // The request being read.
    Request _request;
    bool _http10 = false;
    bool _chunkedBody = false;
    ChunkState _chunkState = ChunkState::size;
    qint64 _bodyRemaining = 0;

    // The reply being written.
    Reply _reply;
    bool _closeAfter = false;
    bool _noBody = false;
    bool _chunkedOut = false;
    bool _exchangeEnded = true;
    std::deque<QByteArray> _pieces;
    qsizetype _bodyWritten = 0;
};

}  // namespace quillon::backend
