/*
 * Reads the written workbook's reply, keeping absent warnings apart from an empty list.
 */
#include "app/core/api/records/sheet_result_file.h"

#include "app/core/api/records/record_reading.h"

namespace quillon {

SheetResultFile SheetResultFile::fromJson(const Json& object) {
    SheetResultFile r;
    r._id = textFormMember(object, "id").value_or(std::string());
    r._filename = textFormMember(object, "filename");
    const auto warnings = object.find("warnings");
    // strictTextListMember returns an empty list for a missing member too, so without this test
    // "not mentioned" would look like "no warnings".
    if (warnings != object.end() && !warnings->is_null()) r._warnings = strictTextListMember(object, "warnings");
    r._previewText = textFormMember(object, "preview_text");
    return r;
}

}  // namespace quillon
