// JSON for the whole application, on nlohmann::ordered_json: object members keep the order the
// text (or the code) gave them, and integers stay apart from reals exactly as the text wrote
// them ("1" is an integer, "1.0" a real).
//
// Failures are typed: text that is not JSON is a JsonFormatError; a member of the wrong type is
// a JsonTypeError. Neither is a backend error, so callers can tell a broken reply from a refusal.
//
// Every JSON text the application reads comes from outside (replies, stream events, socket
// frames, pasted text, the preference file), and the library's serialiser, copy and comparison
// recurse once per level: a value nested 100,000 deep would end the process on its stack. So the
// parser refuses text nested past kMaxJsonDepth before such a value exists, and nothing deeper
// is ever built.
#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillon {

using Json = nlohmann::ordered_json;

class JsonFormatError : public std::runtime_error {
public:
    explicit JsonFormatError(const std::string& what) : std::runtime_error(what) {}
};

// Text nested deeper than kMaxJsonDepth: a format error like any other to those who catch one.
class JsonDepthError : public JsonFormatError {
public:
    explicit JsonDepthError(const std::string& what) : JsonFormatError(what) {}
};

class JsonTypeError : public std::runtime_error {
public:
    explicit JsonTypeError(const std::string& what) : std::runtime_error(what) {}
};

// Arrays and objects nested deeper than this do not parse, as in the engine's message codec.
inline constexpr int kMaxJsonDepth = 128;
// The message of JsonDepthError, in the user's words.
std::string jsonTooDeepMessage();

// Parses UTF-8 JSON text; throws JsonFormatError for text that is not JSON or not UTF-8, and
// JsonDepthError for text nested deeper than kMaxJsonDepth.
Json parseJson(std::string_view text);
// The same with the library's parse callback (to keep or drop values as they are read); the
// depth bound holds before the callback sees anything deeper.
Json parseJson(std::string_view text, const Json::parser_callback_t& callback);
Json parseJson(const QByteArray& text);
inline Json parseJson(const char* text) { return parseJson(std::string_view(text)); }
inline Json parseJson(const std::string& text) { return parseJson(std::string_view(text)); }

// Compact JSON text, members in their order.
std::string toJsonText(const Json& value);
QByteArray toJsonBytes(const Json& value);

// The text a value reads as when it is shown or sent as a plain string: integers in decimal,
// reals in shortest round-trip form with ".0" when whole, true/false/null, strings as they are,
// arrays and objects as compact JSON.
std::string jsonTextForm(const Json& value);
std::string realTextForm(double value);

// Typed member readers for JSON objects. A missing member and a null member both read as absent;
// a member of another type throws JsonTypeError naming the key. `object` that is not an object
// reads every member as absent.
std::optional<std::string> optString(const Json& object, std::string_view key);
std::optional<bool> optBool(const Json& object, std::string_view key);
// Integers only: 3.0 is a real, not an integer.
std::optional<std::int64_t> optInt(const Json& object, std::string_view key);
// Integer or real.
std::optional<double> optNumber(const Json& object, std::string_view key);
const Json* optObject(const Json& object, std::string_view key);
const Json* optArray(const Json& object, std::string_view key);

std::string stringOr(const Json& object, std::string_view key, std::string_view fallback);
bool boolOr(const Json& object, std::string_view key, bool fallback);
std::int64_t intOr(const Json& object, std::string_view key, std::int64_t fallback);
double numberOr(const Json& object, std::string_view key, double fallback);

// Checks that a member is of the given kind or absent, without keeping it.
void checkString(const Json& object, std::string_view key);
void checkBool(const Json& object, std::string_view key);

const char* jsonTypeName(const Json& value);

inline QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string toUtf8(const QString& text) { return text.toStdString(); }

}  // namespace quillon
