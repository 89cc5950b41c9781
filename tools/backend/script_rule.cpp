/*
 * Turns a test's JSON into a ScriptRule and decides whether a rule fits a request. fromJson reads
 * method, path and times itself and hands the two nested objects to responseFromJson and
 * deliveryFromJson, which share the small typed readers above them. A bad value is reported by
 * throwing through invalid, so a caller gets either a complete rule or a RouteError, not a partly
 * filled one.
 */
#include "tools/backend/script_rule.h"

#include "tools/backend/route_error.h"

#include <limits>

namespace quillon::backend {

namespace {

[[noreturn]] void invalid(const std::string& why) {
    throw RouteError(400, "invalid_script", why);
}

// Delays and sizes from a test script; a minute bounds a delay, since anything longer is a
// mistake that would hang the test that made it.
constexpr std::int64_t kMaxScriptDelayMs = 60'000;

// Absent and null both give the fallback, so a script may spell out a member as null. The default
// ceiling is the 32-bit maximum, which lets callers cast the result to int without loss.
std::int64_t integerMember(const Json& object, const char* key, std::int64_t fallback,
                           std::int64_t max = std::numeric_limits<std::int32_t>::max()) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    if (!it->is_number_integer() && !it->is_number_unsigned()) {
        invalid(std::string(key) + " must be an integer");
    }
    // An unsigned number above the signed 64-bit range turns negative in this conversion, so the
    // test for below zero rejects it too.
    const auto value = it->get<std::int64_t>();
    if (value < 0 || value > max) invalid(std::string(key) + " is out of range");
    return value;
}

std::string textMember(const Json& object, const char* key, const std::string& fallback) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    if (!it->is_string()) invalid(std::string(key) + " must be a string");
    return it->get<std::string>();
}

// An object can hold a name only once; the list form can repeat one, such as two Set-Cookie pairs,
// and is added in list order.
HttpHeaders headersFromJson(const Json& value) {
    HttpHeaders headers;
    if (value.is_object()) {
        for (const auto& [name, v] : value.items()) {
            if (!v.is_string()) invalid("header values must be strings");
            headers.add(QByteArray::fromStdString(name), QByteArray::fromStdString(v.get<std::string>()));
        }
    } else if (value.is_array()) {
        for (const auto& pair : value) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                invalid("headers must be [name, value] pairs of strings");
            }
            headers.add(QByteArray::fromStdString(pair[0].get<std::string>()),
                        QByteArray::fromStdString(pair[1].get<std::string>()));
        }
    } else if (!value.is_null()) {
        invalid("headers must be an object or a list of pairs");
    }
    return headers;
}

// The first body member found decides, in the order events, json, body_base64, body. A null events
// counts as absent, but a json member that is null is itself the body.
Response responseFromJson(const Json& value) {
    if (!value.is_object()) invalid("response must be an object");
    const auto status = static_cast<int>(integerMember(value, "status", 200, 999));
    if (status < 100) invalid("status is out of range");

    Response response;
    if (const auto events = value.find("events"); events != value.end() && !events->is_null()) {
        if (!events->is_array()) invalid("events must be a list");
        response = Response::sse(std::vector<Json>(events->begin(), events->end()));
    } else if (const auto json = value.find("json"); json != value.end()) {
        response = Response::json(*json);
    } else if (value.contains("body_base64")) {
        const QByteArray encoded = QByteArray::fromStdString(textMember(value, "body_base64", ""));
        // Without the abort option Qt skips invalid characters and decodes the rest, so a typo
        // would yield wrong bytes instead of an error.
        auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) invalid("body_base64 is not base64");
        response = Response::bytes(200, *decoded, "application/octet-stream");
    } else {
        response = Response::bytes(200, QByteArray::fromStdString(textMember(value, "body", "")),
                                   value.contains("body") ? "text/plain; charset=utf-8" : QByteArray());
    }
    // Set after the branches, since each assigns a whole new Response and would overwrite it.
    response.status = status;

    // Given headers replace the defaults of the same name, so a script can lie about the type.
    if (const auto headers = value.find("headers"); headers != value.end()) {
        const HttpHeaders given = headersFromJson(*headers);
        // Two passes: with remove and add in one loop, the second of two given headers with the
        // same name would delete the first.
        for (const auto& [name, v] : given.entries()) response.headers.remove(name);
        for (const auto& [name, v] : given.entries()) response.headers.add(name, v);
    }

    const std::string framing = textMember(value, "framing", "");
    if (framing == "content-length") {
        response.framing = BodyFraming::contentLength;
    } else if (framing == "chunked") {
        response.framing = BodyFraming::chunked;
    } else if (framing == "close") {
        response.framing = BodyFraming::untilClose;
    } else if (!framing.empty()) {
        invalid("framing must be content-length, chunked or close");
    }
    return response;
}

Delivery deliveryFromJson(const Json& value) {
    if (!value.is_object()) invalid("delivery must be an object");
    using std::chrono::milliseconds;
    Delivery delivery;
    delivery.headDelay = milliseconds(integerMember(value, "head_delay_ms", 0, kMaxScriptDelayMs));
    delivery.bodyDelay = milliseconds(integerMember(value, "body_delay_ms", 0, kMaxScriptDelayMs));
    delivery.chunkSize = static_cast<qsizetype>(integerMember(value, "chunk_size", 0));
    delivery.chunkInterval =
        milliseconds(integerMember(value, "chunk_interval_ms", 0, kMaxScriptDelayMs));
    const std::string fault = textMember(value, "fault", "none");
    if (fault == "stall") {
        delivery.fault = DeliveryFault::stall;
    } else if (fault == "reset") {
        delivery.fault = DeliveryFault::reset;
    } else if (fault != "none") {
        invalid("fault must be none, stall or reset");
    }
    // Assigned only when given, so an absent or null member leaves Delivery's own default while an
    // explicit 0 is stored.
    if (value.contains("fault_after_bytes") && !value["fault_after_bytes"].is_null()) {
        delivery.faultAfterBodyBytes = static_cast<qsizetype>(integerMember(value, "fault_after_bytes", 0));
    }
    if (const auto close = value.find("close"); close != value.end() && !close->is_null()) {
        if (!close->is_boolean()) invalid("close must be true or false");
        delivery.closeAfter = close->get<bool>();
    }
    return delivery;
}

}  // namespace

ScriptRule ScriptRule::on(const QByteArray& method, const QString& path) {
    ScriptRule rule;
    rule.method = method;
    rule.path = path;
    return rule;
}

// The method is compared exactly: fromJson upper-cases it, while on() keeps what the test wrote.
bool ScriptRule::matches(const QByteArray& requestMethod, const QString& requestPath) const {
    if (method != "*" && method != requestMethod) return false;
    return PathPattern(path).match(requestPath).has_value();
}

ScriptRule ScriptRule::fromJson(const Json& value) {
    if (!value.is_object()) invalid("a script rule must be an object");
    ScriptRule rule;
    rule.method = QByteArray::fromStdString(textMember(value, "method", "*")).toUpper();
    rule.path = fromStd(textMember(value, "path", ""));
    // An absent path was read as empty and fails here too, which makes path required.
    if (!rule.path.startsWith(u'/')) invalid("path must begin with /");
    if (value.contains("times") && !value["times"].is_null()) {
        const auto times = integerMember(value, "times", 1);
        // Zero must not get through: take() counts down after choosing a rule, so a rule with
        // times 0 would still apply once.
        if (times < 1) invalid("times must be at least 1");
        rule.times = static_cast<int>(times);
    }
    if (const auto response = value.find("response"); response != value.end() && !response->is_null()) {
        rule.response = responseFromJson(*response);
    }
    if (const auto delivery = value.find("delivery"); delivery != value.end() && !delivery->is_null()) {
        rule.delivery = deliveryFromJson(*delivery);
    }
    // Such a rule would change nothing yet still match, using up its turns and hiding later rules
    // for the same path.
    if (!rule.response && !rule.delivery) invalid("a script rule needs a response or a delivery");
    return rule;
}

}  // namespace quillon::backend
