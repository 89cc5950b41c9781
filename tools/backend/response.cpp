/*
 * Builds replies through factories that lean on one another: an error becomes JSON, JSON becomes
 * bytes, and a live stream starts as an empty event stream. Each returns a value whose parts,
 * headers and framing tell how to send it. The free functions at the end work from a status code
 * alone.
 */
#include "tools/backend/response.h"

#include "tools/backend/live_body.h"

namespace quillon::backend {

namespace {
const QByteArray kJsonType = "application/json";
const QByteArray kEventStreamType = "text/event-stream";
}  // namespace

// Joins the fixed parts only; what is written later to a live body is not included.
QByteArray Response::body() const {
    QByteArray out;
    for (const auto& part : parts) out += part;
    return out;
}

Response Response::json(int status, const Json& value) {
    return bytes(status, toJsonBytes(value), kJsonType);
}

Response Response::error(int status, std::string_view code, std::string_view message) {
    Json body;
    body["error"]["code"] = std::string(code);
    body["error"]["message"] = std::string(message);
    return json(status, body);
}

Response Response::bytes(int status, const QByteArray& body, const QByteArray& contentType) {
    Response r;
    r.status = status;
    if (!contentType.isEmpty()) r.headers.add("Content-Type", contentType);
    // An empty body adds no part, so the result has an empty parts list, as from empty().
    if (!body.isEmpty()) r.parts.push_back(body);
    return r;
}

Response Response::empty(int status) {
    Response r;
    r.status = status;
    return r;
}

Response Response::sse(const std::vector<Json>& events) {
    Response r;
    r.headers.add("Content-Type", kEventStreamType);
    r.headers.add("Cache-Control", "no-cache");
    r.framing = BodyFraming::chunked;
    for (const auto& event : events) r.parts.push_back(sseEventBytes(event));
    return r;
}

Response Response::liveSse() {
    // No events means no parts, but the headers and chunked framing are set.
    Response r = sse({});
    // Copies of the response share this body through the shared_ptr, so later writes reach them
    // too.
    r.live = LiveBody::create();
    return r;
}

// The blank line ends the event. The JSON must be on one line, as a line break inside it would end
// the data field early.
QByteArray Response::sseEventBytes(const Json& event) {
    return "data: " + toJsonBytes(event) + "\n\n";
}

bool statusHasNoBody(int status) {
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // Statuses not listed get a rough phrase: 206 gives "OK", 418 gives "Error".
    default: return status < 400 ? "OK" : "Error";
    }
}

}  // namespace quillon::backend
