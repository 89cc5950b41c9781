/*
 * Starts from a default-built entry and passes each member's current value back as the fallback,
 * so the defaults are written only in the struct.
 */
#include "app/core/api/records/personal_app_entry.h"

#include "app/core/api/records/lenient_reading.h"

namespace quillon {

PersonalAppEntry PersonalAppEntry::fromJson(const Json& object) {
    PersonalAppEntry entry;
    entry.id = lenientText(object, "id", entry.id);
    entry.name = lenientText(object, "name", entry.name);
    entry.description = lenientText(object, "description", entry.description);
    entry.category = lenientText(object, "category", entry.category);
    // An absent flag keeps its own default: without "allow_copy" copying stays on, without
    // "allow_insert" inserting stays off.
    entry.enabled = lenientFlag(object, "enabled").value_or(entry.enabled);
    entry.allowCopy = lenientFlag(object, "allow_copy").value_or(entry.allowCopy);
    entry.allowInsert = lenientFlag(object, "allow_insert").value_or(entry.allowInsert);
    entry.allowExport = lenientFlag(object, "allow_export").value_or(entry.allowExport);
    return entry;
}

}  // namespace quillon
