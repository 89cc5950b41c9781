/*
 * Keeps the id and slide count of a rendered deck; filename, size and theme are read only so that
 * a wrong type throws.
 */
#include "app/core/api/records/presentation_file_info.h"

namespace quillon {

PresentationFileInfo PresentationFileInfo::fromJson(const Json& object) {
    PresentationFileInfo r;
    r._id = stringOr(object, "id", "");
    r._slideCount = intOr(object, "slide_count", 0);
    checkString(object, "filename");
    (void)optInt(object, "size");
    checkString(object, "theme");
    return r;
}

}  // namespace quillon
