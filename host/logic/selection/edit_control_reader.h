// Reads the selected text of a native edit or rich edit control through its own messages
// (selection bounds, then the whole text). Platform thread; each message is bounded.
#pragma once

#include "host/logic/selection/selection_system_api.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillon::host {

struct EditControlSelection {
    std::u16string text;
    std::int64_t start = 0;  // the control's own positions, as it reported them
    std::int64_t end = 0;
};

class EditControlReader {
public:
    explicit EditControlReader(const SelectionSystemApi& api) : _api(api) {}

    // The selection when the control has one that is not empty and lies inside its text.
    // A rich edit control counts a paragraph break as one position while its text holds
    // CR LF there, so its positions are mapped onto the text before cutting.
    std::optional<EditControlSelection> read(WindowHandle control) const;

private:
    const SelectionSystemApi& _api;
};

}  // namespace quillon::host
