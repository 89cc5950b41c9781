/*
 * Keeps the id and name, falling back to "upload"; format and size are only type-checked.
 */
#include "app/core/api/records/stored_upload.h"

namespace quillon {

StoredUpload StoredUpload::fromJson(const Json& object) {
    StoredUpload r;
    r._id = stringOr(object, "id", "");
    r._filename = stringOr(object, "filename", "upload");
    checkString(object, "format");
    (void)optInt(object, "size");
    return r;
}

}  // namespace quillon
