// ExchangeHandler: what the HTTP layer asks of the backend for each request it has read.
//
// HttpConnection parses the wire and writes replies; the handler (StandInBackend) decides the
// reply, keeps the log, and takes over WebSocket upgrades. Called on the backend's one thread.
#pragma once

#include "tools/backend/delivery.h"
#include "tools/backend/request.h"
#include "tools/backend/request_log.h"
#include "tools/backend/response.h"

class QTcpSocket;

namespace quillon::backend {

// The handler's answer to one request: what to send, how, and which log entry it closes.
struct Reply {
    Response response;
    Delivery delivery;
    quint64 logId = 0;  // 0: not logged (control requests, malformed ones)
};

class ExchangeHandler {
public:
    virtual ~ExchangeHandler() = default;

    virtual Reply handle(Request& request) = 0;
    // The reply of `logId` has ended one way or another; called once per logged reply.
    virtual void exchangeEnded(quint64 logId, ExchangeEnd end) = 0;

    virtual bool acceptsWebSocket(const Request& request) const = 0;
    // Takes the socket, whose read buffer still holds the whole upgrade request.
    virtual void upgradeToWebSocket(QTcpSocket* socket, Request request) = 0;
};

}  // namespace quillon::backend
