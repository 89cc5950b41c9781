// SheetPlan: the backend's plan for a change to a workbook (planSheetChange): whether it can be
// carried out as it stands, the changes it would make and what the user should know first.
//
// Immutable; made only by fromJson; owned by the spreadsheet workspace until the plan is
// carried out or dropped. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <optional>
#include <string>
#include <vector>

namespace quillon {

class SheetPlan {
public:
    // Throws JsonTypeError when a list member is not a list.
    static SheetPlan fromJson(const Json& object);

    // True only for "executable": true.
    bool executable() const { return _executable; }
    const std::vector<std::string>& changes() const { return _changes; }
    const std::vector<std::string>& warnings() const { return _warnings; }
    const std::optional<std::string>& summary() const { return _summary; }
    const std::optional<std::string>& previewText() const { return _previewText; }

private:
    SheetPlan() = default;

    bool _executable = false;
    std::vector<std::string> _changes;
    std::vector<std::string> _warnings;
    std::optional<std::string> _summary;
    std::optional<std::string> _previewText;
};

}  // namespace quillon
