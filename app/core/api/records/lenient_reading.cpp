/*
 * Reads single members by testing the type before each get, so a mismatch gives the fallback or
 * nullopt.
 */
#include "app/core/api/records/lenient_reading.h"

namespace quillon {

QString lenientText(const Json& object, const char* key, const QString& fallback) {
    if (!object.is_object()) return fallback;
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? toQString(it->get<std::string>()) : fallback;
}

// The empty optional lets a caller tell an unusable flag from one sent as false.
std::optional<bool> lenientFlag(const Json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

}  // namespace quillon
