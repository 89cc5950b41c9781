// Request: one HTTP request as the stand-in backend received it.
//
// The connection fills it from the wire; the router adds the path parameters before a handler
// sees it; the request log keeps a copy. Path and query stay percent-encoded as sent, so the log
// shows exactly what the client wrote; parameters and query values are decoded on the way out.
// Used on the backend's one thread.
#pragma once

#include "tools/backend/http_headers.h"
#include "tools/backend/json_text.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace quillon::backend {

struct Request {
    QByteArray method;
    QString path;   // without the query, still percent-encoded
    QString query;  // after "?", still percent-encoded; empty when there was none
    HttpHeaders headers;
    QByteArray body;
    std::map<QString, QString> params;  // {name} segments of the matched route, decoded
    QHostAddress peer;

    // The caller's installation, which keys the data kept per install (empty when not sent).
    QString installKey() const;
    QString param(const QString& name) const;
    // Decoded query items in order; a key without "=" has an empty value.
    std::vector<std::pair<QString, QString>> queryItems() const;
    std::optional<QString> queryValue(const QString& key) const;
    // Path and query as they came, e.g. "/api/v1/x?a=1".
    QString target() const;

    // The body as JSON. Throws RouteError 400 "invalid_json" when it is not JSON, and
    // 400 "invalid_body" when it is JSON but not an object (for jsonObject).
    Json json() const;
    Json jsonObject() const;

    Json toJson() const;
};

}  // namespace quillon::backend
