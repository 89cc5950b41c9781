#include "app/core/api/records/record_reading.h"

namespace quillon {

std::int64_t utf16Length(std::string_view utf8) {
    std::int64_t units = 0;
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b & 0xC0) == 0x80) continue;  // continuation byte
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

}  // namespace quillon
