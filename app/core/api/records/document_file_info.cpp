/*
 * Keeps a rendered file's id and name, with "document.docx" as the fallback name; size and format
 * are only type-checked.
 */
#include "app/core/api/records/document_file_info.h"

namespace quillon {

DocumentFileInfo DocumentFileInfo::fromJson(const Json& object) {
    DocumentFileInfo r;
    r._id = stringOr(object, "id", "");
    r._filename = stringOr(object, "filename", "document.docx");
    (void)optInt(object, "size");
    checkString(object, "format");
    return r;
}

}  // namespace quillon
