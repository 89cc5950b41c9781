/*
 * Checks one entry's member types and returns an empty value, so a mistyped reply still throws.
 */
#include "app/core/api/records/registered_app.h"

namespace quillon {

RegisteredApp RegisteredApp::fromJson(const Json& object) {
    for (const char* key : {"id", "name", "description"}) {
        checkString(object, key);
    }
    checkBool(object, "implemented");
    return RegisteredApp();
}

}  // namespace quillon
