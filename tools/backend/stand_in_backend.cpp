/*
 * Takes HTTP requests from HttpServer through handle, which logs all but the control ones, lets a
 * script rule or the router answer, and returns a Reply tied to its log entry; exchangeEnded later
 * records how that reply ended. WebSocket upgrades take a second path: upgradeToWebSocket logs and
 * queues the request and passes the raw socket to Qt, then onWebSocketConnected pairs the finished
 * handshake with the queued request and runs the handler. Log entries are looked up by id each
 * time, since a reset can remove them in between.
 */
#include "tools/backend/stand_in_backend.h"

#include "tools/backend/http_server.h"
#include "tools/backend/route_error.h"
#include "tools/backend/routes/route_areas.h"

#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace quillon::backend {

namespace {
const QString kControlPrefix = QStringLiteral("/__control/");
// Upgrades whose handshake never completes would otherwise pile up.
constexpr std::size_t kMaxPendingUpgrades = 64;

}  // namespace

// _initialSettings must copy the argument before _settings moves from it. Members initialise in
// the order they are declared in the class, so the header has to keep _initialSettings first, and
// _context after the members it is built from.
StandInBackend::StandInBackend(BackendSettings settings, QObject* parent)
    : QObject(parent),
      _initialSettings(settings),
      _settings(std::move(settings)),
      _context{_store, _settings, _scripts, _log, [this] { reset(); }, _meetingStreams},
      _http(std::make_unique<HttpServer>(static_cast<ExchangeHandler&>(*this))) {
    registerAllRoutes(_router, _context);
    _webSocketServer = new QWebSocketServer(QStringLiteral("quillon-backend"),
                                            QWebSocketServer::NonSecureMode, this);
    connect(_webSocketServer, &QWebSocketServer::newConnection, this,
            &StandInBackend::onWebSocketConnected);
    _clock.start();
}

StandInBackend::~StandInBackend() {
    stop();
}

bool StandInBackend::start(quint16 port, const QHostAddress& host) {
    _error.clear();
    if (!host.isLoopback()) {
        _error = QStringLiteral("refusing to listen on %1: the stand-in backend serves loopback only")
                     .arg(host.toString());
        return false;
    }
    if (!_http->listen(host, port)) {
        _error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(host.toString())
                     .arg(port)
                     .arg(_http->errorString());
        return false;
    }
    return true;
}

void StandInBackend::stop() {
    _http->close();
    // The list is emptied before the loop, so a slot set off by abort cannot change it while it is
    // walked. A QPointer is null once its socket has gone, which makes the delete harmless.
    for (const QPointer<QWebSocket>& socket : std::exchange(_webSockets, {})) {
        if (socket) socket->abort();
        delete socket.data();
    }
    _pendingUpgrades.clear();
}

bool StandInBackend::isListening() const {
    return _http->isListening();
}

quint16 StandInBackend::port() const {
    return _http->port();
}

QHostAddress StandInBackend::address() const {
    return _http->address();
}

QUrl StandInBackend::baseUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(address().toString());
    url.setPort(port());
    return url;
}

// Leaves the server listening and keeps routes added through router(), the clock and queued
// upgrades.
void StandInBackend::reset() {
    _scripts.clear();
    _log.clear();
    _store.clear();
    _meetingStreams.reset();
    _settings = _initialSettings;
}

Reply StandInBackend::handle(Request& request) {
    Reply reply;
    if (request.path.startsWith(kControlPrefix)) {
        // Control requests are not logged or scripted: tests reading the log see only the
        // client's traffic, and a script can never lock the controls out.
        reply.response = request.peer.isLoopback()
                             ? route(request)
                             : Response::error(403, "forbidden", "Control endpoints answer loopback clients only.");
        reply.delivery = reply.response.delivery;
        return reply;
    }

    // Logged before routing, so a handler that reads the log finds its own request there.
    const quint64 id = _log.append(request, _clock.elapsed());
    // A use is spent here even when the rule carries only a delivery and the real route still
    // answers.
    auto applied = _scripts.take(request.method, request.path);
    if (applied && applied->rule.response) {
        reply.response = *applied->rule.response;
    } else {
        reply.response = route(request);
    }
    // The rule's delivery replaces the response's own as a whole; the two are not merged.
    reply.delivery = applied && applied->rule.delivery ? *applied->rule.delivery : reply.response.delivery;
    reply.logId = id;
    if (LoggedRequest* entry = _log.find(id)) {
        // 0 stands for no rule, as the script book numbers from 1.
        entry->scriptId = applied ? applied->id : 0;
        entry->status = reply.response.status;
    }
    Q_EMIT requestLogged(id);
    return reply;
}

// Takes the request by value, so the path parameters set below stay out of the caller's copy.
// Exceptions from a handler end here as error responses; RouteError comes first to keep its own
// status and code.
Response StandInBackend::route(Request request) {
    const Router::Lookup lookup = _router.find(request.method, request.path);
    if (!lookup.handler) {
        const std::string what = request.method.toStdString() + " " + toStd(request.path);
        if (lookup.allowedMethods.isEmpty()) {
            return Response::error(404, "not_found", "No route for " + what + ".");
        }
        Response response = Response::error(405, "method_not_allowed", "Method not allowed: " + what + ".");
        response.headers.add("Allow", lookup.allowedMethods.join(", "));
        return response;
    }
    // A copy: a handler may add routes, which would move the one it came from.
    const Router::Handler handler = *lookup.handler;
    request.params = lookup.params;
    try {
        return handler(request);
    } catch (const RouteError& e) {
        return Response::error(e.status(), e.code(), e.what());
    } catch (const std::exception& e) {
        return Response::error(500, "internal_error", e.what());
    } catch (...) {
        return Response::error(500, "internal_error", "The route failed.");
    }
}

void StandInBackend::exchangeEnded(quint64 logId, ExchangeEnd end) {
    if (LoggedRequest* entry = _log.find(logId)) entry->end = end;
    Q_EMIT exchangeFinished(logId);
}

bool StandInBackend::acceptsWebSocket(const Request& request) const {
    return _router.findWebSocket(request.path) != nullptr;
}

// Scripts are not consulted for upgrades. The request is queued because the pairing happens only
// after Qt has finished the handshake.
void StandInBackend::upgradeToWebSocket(QTcpSocket* socket, Request request) {
    const quint64 id = _log.append(request, _clock.elapsed());
    if (LoggedRequest* entry = _log.find(id)) entry->status = 101;
    Q_EMIT requestLogged(id);
    _pendingUpgrades.push_back(std::move(request));
    while (_pendingUpgrades.size() > kMaxPendingUpgrades) _pendingUpgrades.pop_front();
    socket->setParent(_webSocketServer);
    _webSocketServer->handleConnection(socket);
}

void StandInBackend::onWebSocketConnected() {
    // Sockets delete themselves after disconnecting; this drops their null pointers so the list
    // does not grow with every connection.
    _webSockets.removeIf([](const QPointer<QWebSocket>& s) { return s.isNull(); });
    while (QWebSocket* socket = _webSocketServer->nextPendingConnection()) {
        socket->setParent(this);
        _webSockets.append(socket);
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);

        const QUrl url = socket->requestUrl();
        const QString path = url.path(QUrl::FullyEncoded);
        Request request;
        const auto pending = std::find_if(_pendingUpgrades.begin(), _pendingUpgrades.end(),
                                          [&](const Request& r) { return r.path == path; });
        if (pending != _pendingUpgrades.end()) {
            request = std::move(*pending);
            _pendingUpgrades.erase(pending);
        } else {
            // Reached, for instance, when the cap of 64 waiting upgrades dropped the queued
            // request; the URL gives back path and query, but not the headers.
            request.method = "GET";
            request.path = path;
            request.query = url.query(QUrl::FullyEncoded);
        }
        const Router::WebSocketHandler* handler = _router.findWebSocket(path, &request.params);
        if (!handler) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            continue;
        }
        const Router::WebSocketHandler run = *handler;
        try {
            run(socket, request);
        } catch (const std::exception& e) {
            // Qt does not support exceptions leaving a slot, so a handler's failure closes its
            // socket instead.
            socket->close(QWebSocketProtocol::CloseCodeBadOperation, QString::fromUtf8(e.what()));
        }
    }
}

}  // namespace quillon::backend
