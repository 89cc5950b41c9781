/*
 * Reads the version number strictly by presence but in any type, and takes the name from the
 * nested snapshot.
 */
#include "app/core/api/records/personal_app_version.h"

#include "app/core/api/records/lenient_reading.h"

namespace quillon {

PersonalAppVersion PersonalAppVersion::fromJson(const Json& object) {
    PersonalAppVersion entry;
    if (!object.is_object()) return entry;
    const auto version = object.find("version");
    // Goes through the text form so that 3 and "3" both read as "3".
    if (version != object.end() && !version->is_null()) entry.version = toQString(jsonTextForm(*version));
    const auto snapshot = object.find("snapshot");
    if (snapshot != object.end()) entry.name = lenientText(*snapshot, "name");
    return entry;
}

}  // namespace quillon
