/*
 * Reads one list entry strictly, keeping three members and checking the types of six more.
 */
#include "app/core/api/records/personal_app_summary.h"

namespace quillon {

PersonalAppSummary PersonalAppSummary::fromJson(const Json& object) {
    PersonalAppSummary app;
    app.id = toQString(stringOr(object, "id", ""));
    app.name = toQString(stringOr(object, "name", "Tool"));
    app.enabled = boolOr(object, "enabled", true);
    // The check's only effect is to throw: a numeric "icon" rejects the entry although no icon is
    // stored.
    for (const char* key : {"description", "category", "icon"}) {
        checkString(object, key);
    }
    for (const char* key : {"allow_copy", "allow_insert", "allow_export"}) {
        checkBool(object, key);
    }
    return app;
}

}  // namespace quillon
