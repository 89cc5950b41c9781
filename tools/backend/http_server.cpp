/*
 * Turns pending TCP sockets into HttpConnection children of the server, which lets close() find
 * them without a separate list.
 */
#include "tools/backend/http_server.h"

#include "tools/backend/http_connection.h"

namespace quillon::backend {

HttpServer::HttpServer(ExchangeHandler& handler, QObject* parent) : QObject(parent), _handler(handler) {
    connect(&_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

HttpServer::~HttpServer() {
    close();
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
    return _server.listen(address, port);
}

void HttpServer::close() {
    _server.close();
    // findChildren returns its own list, so deleting children inside the loop does not disturb the
    // iteration.
    for (HttpConnection* connection : findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly)) {
        connection->closeNow();
        // Deleted here rather than later: the handler may be going away with this server.
        delete connection;
    }
}

void HttpServer::onNewConnection() {
    // Drains the queue until it gives null, so several sockets waiting at once are all served.
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        new HttpConnection(socket, _handler, this, _limits);
    }
}

}  // namespace quillon::backend
