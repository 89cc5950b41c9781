// HttpServer: accepts TCP connections and gives each to an HttpConnection.
//
// Owned by StandInBackend, which is also its ExchangeHandler and outlives it. Runs on the
// backend's one thread.
#pragma once

#include "tools/backend/exchange_handler.h"
#include "tools/backend/http_connection.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

namespace quillon::backend {

class HttpServer : public QObject {
    Q_OBJECT

public:
    explicit HttpServer(ExchangeHandler& handler, QObject* parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    // Stops listening and drops every open connection.
    void close();
    bool isListening() const { return _server.isListening(); }
    quint16 port() const { return _server.serverPort(); }
    QHostAddress address() const { return _server.serverAddress(); }
    QString errorString() const { return _server.errorString(); }
    // For connections accepted from now on.
    void setConnectionLimits(ConnectionLimits limits) { _limits = limits; }

private:
    void onNewConnection();

    ExchangeHandler& _handler;
    QTcpServer _server;
    ConnectionLimits _limits;
};

}  // namespace quillon::backend
