/*
 * Reads two switches that are both off when missing, so an empty object means a disabled feature.
 */
#include "app/core/api/records/dev_catalog_lab_status.h"

namespace quillon {

DevCatalogLabStatus DevCatalogLabStatus::fromJson(const Json& object) {
    DevCatalogLabStatus r;
    r._enabled = boolOr(object, "enabled", false);
    r._codeRequired = boolOr(object, "code_required", false);
    return r;
}

}  // namespace quillon
