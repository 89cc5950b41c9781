// ScriptRule: one scripted behaviour of the stand-in backend for matching requests.
//
// A rule matches by method ("*" for any) and path pattern (the router's {param} syntax). It may
// replace the route's response, change how it is delivered, or both: a rule with only a delivery
// slows or breaks the real route's answer. `times` absent means every matching request; a number
// means the next that many. Tests build rules in C++; the control endpoint builds them from JSON
// with fromJson. Plain value, held by the ScriptBook.
#pragma once

#include "tools/backend/delivery.h"
#include "tools/backend/json_text.h"
#include "tools/backend/path_pattern.h"
#include "tools/backend/response.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillon::backend {

struct ScriptRule {
    QByteArray method = "*";
    QString path;
    std::optional<int> times;  // absent: always
    std::optional<Response> response;
    std::optional<Delivery> delivery;

    // Builders: ScriptRule::on("GET", "/health").forNext(1).answer(Response::empty(503)).
    static ScriptRule on(const QByteArray& method, const QString& path);
    ScriptRule& forNext(int requests) { times = requests; return *this; }
    ScriptRule& answer(Response reply) { response = std::move(reply); return *this; }
    ScriptRule& deliver(Delivery how) { delivery = how; return *this; }

    bool matches(const QByteArray& requestMethod, const QString& requestPath) const;

    // The control endpoint's form:
    // {"method": "GET", "path": "/health", "times": 1,
    //  "response": {"status": 503, "headers": {"X-A": "b"} or [["X-A", "b"]],
    //               "json": {...} | "body": "text" | "body_base64": "..." | "events": [{...}],
    //               "framing": "content-length" | "chunked" | "close"},
    //  "delivery": {"head_delay_ms": 200, "body_delay_ms": 0, "chunk_size": 10,
    //               "chunk_interval_ms": 20, "fault": "stall" | "reset",
    //               "fault_after_bytes": 12, "close": true}}
    // Throws RouteError 400 "invalid_script" when the form is wrong.
    static ScriptRule fromJson(const Json& value);
};

}  // namespace quillon::backend
