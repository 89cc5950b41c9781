// StandInBackend: the test double of the backend service, an HTTP server on the loopback
// interface that serves the backend's routes from memory and can be scripted to misbehave.
//
// Tests create one, start(0) it on their own event loop and talk to it over real HTTP at
// baseUrl(); the quillon-backend program runs one until it is told to quit. Routes come from
// the route areas (routes/route_registry.cpp) and may be added or replaced through router().
// For every request but the control ones (/__control/...), it logs the request, applies the
// first matching script rule (scripts()) and otherwise the route, and follows the reply to its
// end. It refuses to listen anywhere but on a loopback address. Owned by its creator; runs on
// the thread that created it.
#pragma once

#include "tools/backend/backend_context.h"
#include "tools/backend/backend_settings.h"
#include "tools/backend/exchange_handler.h"
#include "tools/backend/meeting_streams.h"
#include "tools/backend/memory_store.h"
#include "tools/backend/request_log.h"
#include "tools/backend/router.h"
#include "tools/backend/script_book.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <deque>
#include <memory>

class QWebSocket;
class QWebSocketServer;

namespace quillon::backend {

class HttpServer;

class StandInBackend : public QObject, private ExchangeHandler {
    Q_OBJECT

public:
    explicit StandInBackend(BackendSettings settings = {}, QObject* parent = nullptr);
    ~StandInBackend() override;

    // Port 0 picks a free port. Fails (false, with errorString) for an address that is not a
    // loopback address, or when the port cannot be bound.
    bool start(quint16 port = 0, const QHostAddress& host = QHostAddress(QHostAddress::LocalHost));
    void stop();
    bool isListening() const;
    quint16 port() const;
    QHostAddress address() const;
    // "http://127.0.0.1:<port>", the address a client's base URL is set to.
    QUrl baseUrl() const;
    QString errorString() const { return _error; }

    Router& router() { return _router; }
    ScriptBook& scripts() { return _scripts; }
    RequestLog& log() { return _log; }
    const RequestLog& log() const { return _log; }
    MemoryStore& store() { return _store; }
    // The live meeting streams: their script and the log of every connection.
    MeetingStreams& meetingStreams() { return _meetingStreams; }
    BackendSettings& settings() { return _settings; }

    quint64 script(ScriptRule rule) { return _scripts.add(std::move(rule)); }
    // Forgets scripts, log and data, and restores the settings it was created with.
    void reset();

Q_SIGNALS:
    // A request was logged and its reply chosen.
    void requestLogged(quint64 id);
    // The logged request's reply has ended (completed, client closed, reset): see its `end`.
    void exchangeFinished(quint64 id);

private:
    Reply handle(Request& request) override;
    void exchangeEnded(quint64 logId, ExchangeEnd end) override;
    bool acceptsWebSocket(const Request& request) const override;
    void upgradeToWebSocket(QTcpSocket* socket, Request request) override;

    Response route(Request request);
    void onWebSocketConnected();

    BackendSettings _initialSettings;
    BackendSettings _settings;
    MemoryStore _store;
    MeetingStreams _meetingStreams{_store};
    ScriptBook _scripts;
    RequestLog _log;
    BackendContext _context;
    Router _router;
    QElapsedTimer _clock;
    QString _error;
    std::unique_ptr<HttpServer> _http;
    QWebSocketServer* _webSocketServer = nullptr;
    std::deque<Request> _pendingUpgrades;
    QList<QPointer<QWebSocket>> _webSockets;
};

}  // namespace quillon::backend
