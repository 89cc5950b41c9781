/*
 * Reads lists strictly and single texts by their text form, so a sheet named by the number 2 reads
 * as "2", while a "columns" that is an object throws.
 */
#include "app/core/api/records/sheet_inspection.h"

#include "app/core/api/records/record_reading.h"

namespace quillon {

SheetInspection SheetInspection::fromJson(const Json& object) {
    SheetInspection r;
    r._sheets = strictTextListMember(object, "sheets");
    r._sheet = textFormMember(object, "sheet");
    r._columns = strictObjectListMember(object, "columns");
    r._previewRows = strictObjectListMember(object, "preview_rows");
    r._warnings = strictTextListMember(object, "warnings");
    r._previewText = textFormMember(object, "preview_text");
    return r;
}

}  // namespace quillon
