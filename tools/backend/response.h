// Response: what a route (or a script) answers, and how it is framed on the wire.
//
// The body is a list of parts so that a stream keeps its event boundaries: the connection
// writes one part at a time and paces them by the Delivery. A LiveBody, when present, follows
// the parts with whatever the route writes later. Plain value; handlers build it with the
// factory functions and the connection consumes a copy. Used on the backend's one thread.
#pragma once

#include "tools/backend/delivery.h"
#include "tools/backend/http_headers.h"
#include "tools/backend/json_text.h"

#include <QByteArray>

#include <memory>
#include <string_view>
#include <vector>

namespace quillon::backend {

class LiveBody;

// How the client learns where the body ends.
enum class BodyFraming {
    contentLength,  // Content-Length: the length of all parts
    chunked,        // Transfer-Encoding: chunked, one chunk per piece
    untilClose,     // no length at all; the connection closes after the body
};

struct Response {
    int status = 200;
    HttpHeaders headers;
    std::vector<QByteArray> parts;
    BodyFraming framing = BodyFraming::contentLength;
    std::shared_ptr<LiveBody> live;  // forces chunked framing
    Delivery delivery;               // the route's own pacing; a script's delivery replaces it

    QByteArray body() const;

    static Response json(int status, const Json& value);
    static Response json(const Json& value) { return json(200, value); }
    // The backend's error shape: {"error": {"code": code, "message": message}}.
    static Response error(int status, std::string_view code, std::string_view message);
    static Response bytes(int status, const QByteArray& body, const QByteArray& contentType);
    static Response empty(int status = 204);
    // A server-sent event stream of `events`, one part per event, chunked.
    static Response sse(const std::vector<Json>& events);
    // A stream whose events the route writes later into the returned response's `live` body.
    static Response liveSse();

    static QByteArray sseEventBytes(const Json& event);
};

// Statuses that never carry a body (1xx, 204, 304).
bool statusHasNoBody(int status);
QByteArray reasonPhrase(int status);

}  // namespace quillon::backend
