// SheetResultFile: the workbook the backend wrote when a plan was carried out
// (executeSheetChange), to be downloaded by its id.
//
// Immutable; made only by fromJson; owned by the spreadsheet workspace. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <optional>
#include <string>
#include <vector>

namespace quillon {

class SheetResultFile {
public:
    // Throws JsonTypeError when "warnings" is present and not a list.
    static SheetResultFile fromJson(const Json& object);

    // Empty when the backend gave none.
    const std::string& id() const { return _id; }
    const std::optional<std::string>& filename() const { return _filename; }
    // None when the reply does not speak of warnings (the earlier ones then stand).
    const std::optional<std::vector<std::string>>& warnings() const { return _warnings; }
    const std::optional<std::string>& previewText() const { return _previewText; }

private:
    SheetResultFile() = default;

    std::string _id;
    std::optional<std::string> _filename;
    std::optional<std::vector<std::string>> _warnings;
    std::optional<std::string> _previewText;
};

}  // namespace quillon
