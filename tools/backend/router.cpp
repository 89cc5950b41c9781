/*
 * Keeps HTTP and WebSocket routes in two vectors and scans the whole vector on a lookup, keeping
 * the most specific match. Lookups return pointers to handlers inside these vectors, so adding a
 * new route can invalidate a pointer obtained earlier. Only the HTTP lookup considers the method.
 */
#include "tools/backend/router.h"

namespace quillon::backend {

void Router::add(const QByteArray& method, const QString& pattern, Handler handler) {
    for (auto& route : _routes) {
        // Patterns compare as text, so "/a/{id}" and "/a/{name}" are two routes although they
        // match the same paths.
        if (route.method == method && route.pattern.text() == pattern) {
            route.handler = std::move(handler);
            return;
        }
    }
    _routes.push_back({method, PathPattern(pattern), std::move(handler)});
}

void Router::webSocket(const QString& pattern, WebSocketHandler handler) {
    for (auto& route : _webSockets) {
        if (route.pattern.text() == pattern) {
            route.handler = std::move(handler);
            return;
        }
    }
    _webSockets.push_back({PathPattern(pattern), std::move(handler)});
}

Router::Lookup Router::find(const QByteArray& method, const QString& path) const {
    Lookup lookup;
    const Route* best = nullptr;
    for (const auto& route : _routes) {
        // Matched before the method is checked, so a path known only under other methods can be
        // reported.
        auto params = route.pattern.match(path);
        if (!params) continue;
        if (route.method != method) {
            if (!lookup.allowedMethods.contains(route.method)) {
                lookup.allowedMethods.append(route.method);
            }
            continue;
        }
        // When neither pattern is more specific, the route added first stays. The parameters are
        // replaced together with the winner, as their names can differ per pattern.
        if (!best || route.pattern.moreSpecificThan(best->pattern)) {
            best = &route;
            lookup.params = std::move(*params);
        }
    }
    if (best) {
        lookup.handler = &best->handler;
        lookup.allowedMethods.clear();
    }
    return lookup;
}

const Router::WebSocketHandler* Router::findWebSocket(const QString& path,
                                                      std::map<QString, QString>* params) const {
    const WebSocketRoute* best = nullptr;
    std::map<QString, QString> bestParams;
    for (const auto& route : _webSockets) {
        auto matched = route.pattern.match(path);
        if (!matched) continue;
        if (!best || route.pattern.moreSpecificThan(best->pattern)) {
            best = &route;
            bestParams = std::move(*matched);
        }
    }
    // On a miss the caller's map is left untouched.
    if (!best) return nullptr;
    if (params) *params = std::move(bestParams);
    return &best->handler;
}

}  // namespace quillon::backend
