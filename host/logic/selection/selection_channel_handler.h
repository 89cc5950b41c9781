// The method handler of the channel "quillon/selection": runs "captureSelection",
// "validateSelection", "replaceSelection" and "copyText" and builds their reply maps. Every
// answer is a map with `ok`, `code` and, on failure, `message`; the channel itself never fails.
// Owned by the selection component; platform thread.
#pragma once

#include "engine/core/encodable_value.h"
#include "host/logic/selection/foreground_tracker.h"
#include "host/logic/selection/selection_error.h"
#include "host/logic/selection/selection_system_api.h"

#include <optional>
#include <string>

namespace quillon::host {

inline constexpr const char* kSelectionChannel = "quillon/selection";

class SelectionChannelHandler {
public:
    SelectionChannelHandler(const SelectionSystemApi& api, WindowHandle hostWindow);

    ForegroundTracker& foreground() { return _foreground; }

    // The reply map, or nullopt for a method this channel does not have (names are compared
    // exactly: no trimming, no case folding).
    std::optional<engine::EncodableValue> handle(const std::string& method,
                                                 const engine::EncodableValue& arguments);

    static engine::EncodableValue errorReply(SelectionError error);

private:
    engine::EncodableValue captureSelection();
    engine::EncodableValue validateSelection(const engine::EncodableValue& arguments);
    engine::EncodableValue replaceSelection(const engine::EncodableValue& arguments);
    engine::EncodableValue copyText(const engine::EncodableValue& arguments);

    const SelectionSystemApi& _api;
    ForegroundTracker _foreground;
};

}  // namespace quillon::host
