/*
 * Holds two families of JSON readers that differ in how they treat a wrong type. The string-list
 * readers turn anything that is not an array into an empty list, while the strict ones pass
 * through strictListMember, which throws. Items become text through jsonTextForm in both, so an
 * item's type alone is no error.
 */
#include "app/core/api/records/record_reading.h"

namespace quillon {

std::int64_t utf16Length(std::string_view utf8) {
    std::int64_t units = 0;
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b & 0xC0) == 0x80) continue;  // continuation byte
        // Only lead bytes reach this line: "a€😀" has 1 + 3 + 4 bytes and counts 1 + 1 + 2 = 4
        // units.
        units += b >= 0xF0 ? 2 : 1;        // four-byte sequences need a surrogate pair
    }
    return units;
}

std::vector<std::string> stringList(const Json& value) {
    std::vector<std::string> out;
    if (!value.is_array()) return out;
    out.reserve(value.size());
    for (const Json& item : value) {
        out.push_back(jsonTextForm(item));
    }
    return out;
}

std::vector<std::string> stringListMember(const Json& object, std::string_view key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    return it == object.end() ? std::vector<std::string>{} : stringList(*it);
}

namespace {

// Treats null like a missing member; callers may dereference find(key) once this returns true.
bool presentMember(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

const Json& strictListMember(const Json& object, std::string_view key) {
    // Static because the function returns a reference, which must outlive the call when there is
    // no list to refer to. Otherwise the result points into `object` and is valid only as long as
    // that is.
    static const Json empty = Json::array();
    if (!presentMember(object, key)) return empty;
    const Json& value = *object.find(key);
    if (!value.is_array()) throw JsonTypeError(std::string(key) + " is not a list");
    return value;
}

}  // namespace

std::optional<std::string> textFormMember(const Json& object, std::string_view key) {
    if (!presentMember(object, key)) return std::nullopt;
    return jsonTextForm(*object.find(key));
}

std::vector<std::string> strictTextListMember(const Json& object, std::string_view key) {
    std::vector<std::string> out;
    for (const Json& item : strictListMember(object, key)) out.push_back(jsonTextForm(item));
    return out;
}

std::vector<Json> strictObjectListMember(const Json& object, std::string_view key) {
    std::vector<Json> out;
    for (const Json& item : strictListMember(object, key)) {
        // Strictness ends at the list itself: [{}, 3] gives one object and no error.
        if (item.is_object()) out.push_back(item);
    }
    return out;
}

}  // namespace quillon
