/*
 * Checks three members and returns an empty value; a failed check shows only as an exception.
 */
#include "app/core/api/records/module_status.h"

namespace quillon {

ModuleStatus ModuleStatus::fromJson(const Json& object) {
    checkString(object, "id");
    checkString(object, "status");
    checkBool(object, "ready");
    return ModuleStatus();
}

}  // namespace quillon
