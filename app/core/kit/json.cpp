/*
 * Parses JSON text under a nesting bound, writes values back as text, and reads typed members out
 * of objects. Both parsing routes count levels as arrays and objects open, one in a SAX builder
 * and one in a wrapped callback, and turn the library's exceptions into JsonFormatError. The
 * member readers share one lookup, which merges missing with null, and one thrower for wrong
 * types; the fallback and check functions rest on those readers.
 */
#include "app/core/kit/json.h"

#include <array>
#include <charconv>
#include <cmath>

namespace quillon {

std::string jsonTooDeepMessage() {
    return "The text is nested more than " + std::to_string(kMaxJsonDepth) + " levels deep.";
}

namespace {

// The library's own builder, with a count of the open arrays and objects: the text is refused
// the moment one more would pass the bound, so the value built so far stays shallow (and its
// destructor, iterative in this library, frees it).
class DepthBoundBuilder {
public:
    explicit DepthBoundBuilder(Json& result) : _builder(result) {}

    bool null() { return _builder.null(); }
    bool boolean(bool value) { return _builder.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return _builder.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return _builder.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& text) {
        return _builder.number_float(value, text);
    }
    bool string(Json::string_t& value) { return _builder.string(value); }
    bool binary(Json::binary_t& value) { return _builder.binary(value); }
    bool start_object(std::size_t elements) {
        open();
        return _builder.start_object(elements);
    }
    bool key(Json::string_t& value) { return _builder.key(value); }
    bool end_object() {
        // Closing gives the level back, so siblings do not add up: `[[],[]]` peaks at 2, not 3.
        --_depth;
        return _builder.end_object();
    }
    bool start_array(std::size_t elements) {
        open();
        return _builder.start_array(elements);
    }
    bool end_array() {
        --_depth;
        return _builder.end_array();
    }
    // The library's builder throws here by default, so bad text never gets as far as a false
    // result; parseJson can therefore ignore what sax_parse returns.
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) {
        return _builder.parse_error(position, token, error);
    }

private:
    void open() {
        // The count rises before the test, so the 128th nested level is accepted and the 129th
        // throws before the library's builder hears of it.
        if (++_depth > kMaxJsonDepth) throw JsonDepthError(jsonTooDeepMessage());
    }

    nlohmann::detail::json_sax_dom_parser<Json> _builder;
    int _depth = 0;
};

}  // namespace

Json parseJson(std::string_view text) {
    Json result;
    DepthBoundBuilder builder(result);
    try {
        // JsonDepthError is not one of the library's exceptions, so it passes the catch below
        // unchanged.
        Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const Json::exception& e) {
        // parse_error, and out_of_range for numbers too large to hold (1e999).
        throw JsonFormatError(e.what());
    }
    return result;
}

Json parseJson(std::string_view text, const Json::parser_callback_t& callback) {
    // The callback's depth counts the arrays and objects around the event, so a new one opens
    // at that depth plus one.
    const Json::parser_callback_t bounded = [&callback](int depth, Json::parse_event_t event,
                                                        Json& parsed) {
        const bool opens = event == Json::parse_event_t::object_start ||
                           event == Json::parse_event_t::array_start;
        // The outermost value arrives with depth 0, so depth 127 opens level 128 and passes, while
        // depth 128 would open level 129 and throws.
        if (opens && depth >= kMaxJsonDepth) throw JsonDepthError(jsonTooDeepMessage());
        return callback(depth, event, parsed);
    };
    try {
        return Json::parse(text.begin(), text.end(), bounded);
    } catch (const Json::exception& e) {
        throw JsonFormatError(e.what());
    }
}

Json parseJson(const QByteArray& text) {
    return parseJson(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

// The dump is a single line without spaces, leaves non-ASCII characters unescaped, and writes NaN
// and infinities as null.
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
    // to_chars writes no terminator, so the end comes from result.ptr. The shortest form of a
    // double takes at most 24 characters, so it fits the buffer.
    std::string text(buffer.data(), result.ptr);
    // 3.0 comes out as "3" and becomes "3.0", while 0.5 and 1e+300 already read as reals and stay
    // as they are.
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
    // The parser holds integers without a minus sign as unsigned; those above INT64_MAX would turn
    // negative if read as signed.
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

// The pointer refers into `object`, so it holds only while that object lives unchanged; optObject
// and optArray pass it on to their callers.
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

// Gives text such as "port" should be an integer but is number, because the library calls integers
// and reals alike "number".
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
        // is_number_integer is true for unsigned values too. 9223372036854775807 still fits, but
        // 9223372036854775808 would wrap to a negative number, so it is refused as a wrong type.
        if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            wrongType(key, "an integer", *v);
        }
        return v->get<std::int64_t>();
    }
    wrongType(key, "an integer", *v);
}

// An integer is converted, so beyond 2^53 it may round: 9007199254740993 reads as
// 9007199254740992.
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

// The fallback stands in only for a missing or null member: an empty string is returned as it is,
// and a wrong type still throws.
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
