// SheetInspection: what the backend read out of one sheet of an uploaded workbook
// (inspectSheet): the workbook's sheets, the sheet it read, its columns and first rows.
//
// Immutable; made only by fromJson; owned by the spreadsheet workspace. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <optional>
#include <string>
#include <vector>

namespace quillon {

class SheetInspection {
public:
    // Throws JsonTypeError when a list member is not a list.
    static SheetInspection fromJson(const Json& object);

    const std::vector<std::string>& sheets() const { return _sheets; }
    // The sheet the backend read; none when it did not say.
    const std::optional<std::string>& sheet() const { return _sheet; }
    // One object per column, and per preview row; entries that are not objects are skipped.
    const std::vector<Json>& columns() const { return _columns; }
    const std::vector<Json>& previewRows() const { return _previewRows; }
    const std::vector<std::string>& warnings() const { return _warnings; }
    const std::optional<std::string>& previewText() const { return _previewText; }

private:
    SheetInspection() = default;

    std::vector<std::string> _sheets;
    std::optional<std::string> _sheet;
    std::vector<Json> _columns;
    std::vector<Json> _previewRows;
    std::vector<std::string> _warnings;
    std::optional<std::string> _previewText;
};

}  // namespace quillon
