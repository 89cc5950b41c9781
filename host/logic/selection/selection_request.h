// The argument of "validateSelection" and "replaceSelection" as the host reads it: a capture
// context sent back, plus the replacement. Missing or mistyped keys read as their defaults (a
// string as "", a bool as false); the reader never fails. A plain value; any thread.
#pragma once

#include "engine/core/encodable_value.h"
#include "host/logic/selection/selection_system_api.h"

#include <cstdint>
#include <string>

namespace quillon::host {

struct SelectionRequest {
    WindowHandle window = 0;         // `hwnd`
    WindowHandle controlWindow = 0;  // `controlHwnd`
    std::string text;                // UTF-8, the captured text the selection must still match
    std::uint32_t processId = 0;     // low 32 bits of an int64
    std::string appKind;
    bool canNativeReplace = false;
    std::string replaceStrategy;
    std::string replacement;
    bool allowPaste = false;

    // False when `arguments` is not a map (every field then keeps its default).
    static bool read(const engine::EncodableValue& arguments, SelectionRequest& out);
};

}  // namespace quillon::host
