#include "app/core/kit/json.h"

#include <array>
#include <charconv>
#include <cmath>

namespace quillon {

Json parseJson(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        // parse_error, and out_of_range for numbers too large to hold (1e999).
        throw JsonFormatError(e.what());
    }
}

Json parseJson(const QByteArray& text) {
    return parseJson(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

std::string toJsonText(const Json& value) {
    // Strings we hold came through QString or the parser, so they are valid UTF-8; replacing
    // keeps a stray byte from turning a dump into an exception all the same.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

QByteArray toJsonBytes(const Json& value) {
    const std::string text = toJsonText(value);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string realTextForm(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string text(buffer.data(), result.ptr);
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

std::string jsonTextForm(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
        return std::to_string(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return std::to_string(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return realTextForm(value.get<double>());
    case Json::value_t::string:
        return value.get<std::string>();
    default:
        return toJsonText(value);
    }
}

const char* jsonTypeName(const Json& value) { return value.type_name(); }

namespace {

const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

[[noreturn]] void wrongType(std::string_view key, const char* expected, const Json& found) {
    throw JsonTypeError("\"" + std::string(key) + "\" should be " + expected + " but is " +
                        found.type_name());
}

}  // namespace

std::optional<std::string> optString(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) wrongType(key, "a string", *v);
    return v->get<std::string>();
}

std::optional<bool> optBool(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) wrongType(key, "a boolean", *v);
    return v->get<bool>();
}

std::optional<std::int64_t> optInt(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    if (!v) return std::nullopt;
    if (v->is_number_integer()) {
        if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            wrongType(key, "an integer", *v);
        }
        return v->get<std::int64_t>();
    }
    wrongType(key, "an integer", *v);
}

std::optional<double> optNumber(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) wrongType(key, "a number", *v);
    return v->get<double>();
}

const Json* optObject(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    if (v && !v->is_object()) wrongType(key, "an object", *v);
    return v;
}

const Json* optArray(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    if (v && !v->is_array()) wrongType(key, "an array", *v);
    return v;
}

std::string stringOr(const Json& object, std::string_view key, std::string_view fallback) {
    auto v = optString(object, key);
    return v ? std::move(*v) : std::string(fallback);
}

bool boolOr(const Json& object, std::string_view key, bool fallback) {
    return optBool(object, key).value_or(fallback);
}

std::int64_t intOr(const Json& object, std::string_view key, std::int64_t fallback) {
    return optInt(object, key).value_or(fallback);
}

double numberOr(const Json& object, std::string_view key, double fallback) {
    return optNumber(object, key).value_or(fallback);
}

void checkString(const Json& object, std::string_view key) { (void)optString(object, key); }
void checkBool(const Json& object, std::string_view key) { (void)optBool(object, key); }

}  // namespace quillon
