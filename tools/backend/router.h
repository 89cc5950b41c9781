// Router: the table of routes of the stand-in backend, by method and path pattern.
//
// Route areas (routes/<area>_routes.cpp) fill it at start-up through registerAllRoutes; tests
// may add or replace routes on a running backend. A lookup tells a match (with the captured
// parameters) from a path that exists under other methods (405) and from no route at all (404).
// When two patterns match, the one with a literal segment where the other has a parameter wins,
// so "/personal-apps/import" beats "/personal-apps/{id}". WebSocket routes are kept apart: the
// connection asks for them only when a request asks to upgrade. Owned by StandInBackend; used on
// the backend's one thread.
#pragma once

#include "tools/backend/path_pattern.h"
#include "tools/backend/request.h"
#include "tools/backend/response.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QWebSocket;

namespace quillon::backend {

class Router {
public:
    // Runs on the backend's thread for every matching request; throwing RouteError answers with
    // the error shape, any other exception with 500 "internal_error".
    using Handler = std::function<Response(const Request&)>;
    // Receives a connected socket (the backend owns it and deletes it after it disconnects) and
    // the upgrade request with its parameters.
    using WebSocketHandler = std::function<void(QWebSocket* socket, const Request& request)>;

    // The outcome of find: a handler, or the methods the path has (405), or nothing (404).
    struct Lookup {
        const Handler* handler = nullptr;   // set when a route matched
        std::map<QString, QString> params;
        QByteArrayList allowedMethods;      // set when only the method was wrong
    };

    // Adding the same method and pattern again replaces the earlier handler.
    void add(const QByteArray& method, const QString& pattern, Handler handler);
    void get(const QString& pattern, Handler handler) { add("GET", pattern, std::move(handler)); }
    void post(const QString& pattern, Handler handler) { add("POST", pattern, std::move(handler)); }
    void put(const QString& pattern, Handler handler) { add("PUT", pattern, std::move(handler)); }
    void patch(const QString& pattern, Handler handler) { add("PATCH", pattern, std::move(handler)); }
    void del(const QString& pattern, Handler handler) { add("DELETE", pattern, std::move(handler)); }
    void webSocket(const QString& pattern, WebSocketHandler handler);

    Lookup find(const QByteArray& method, const QString& path) const;
    const WebSocketHandler* findWebSocket(const QString& path,
                                          std::map<QString, QString>* params = nullptr) const;

private:
    struct Route {
        QByteArray method;
        PathPattern pattern;
        Handler handler;
    };
    struct WebSocketRoute {
        PathPattern pattern;
        WebSocketHandler handler;
    };
    std::vector<Route> _routes;
    std::vector<WebSocketRoute> _webSockets;
};

}  // namespace quillon::backend
