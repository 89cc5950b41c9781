/*
 * Decodes the arguments of window calls into plain requests. A wrong outer type gives nullopt,
 * false or an empty list, while a missing or mistyped field inside a map falls back to a default,
 * so callers handle only the outer case. Integers go through readInt32, which accepts both encoded
 * widths.
 */
#include "host/logic/window/window_call_arguments.h"

#include <algorithm>
#include <limits>

namespace quillon::host {

using quillon::engine::EncodableList;
using quillon::engine::EncodableMap;
using quillon::engine::EncodableValue;

namespace {

// An edge far outside any screen stays at the range's end instead of overflowing.
std::int32_t saturatedSum(std::int32_t origin, std::int32_t extent) {
    // Added in 64 bits, where two 32-bit values cannot overflow: 2147483647 plus 10 is then
    // clamped back to 2147483647.
    const std::int64_t sum = std::int64_t{origin} + std::int64_t{extent};
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int32_t readInt32(const EncodableValue* value) {
    if (value == nullptr) {
        return 0;
    }
    if (const auto* small = value->getIf<std::int32_t>()) {
        return *small;
    }
    if (const auto* wide = value->getIf<std::int64_t>()) {
        // Keeps the low 32 bits and reinterprets the sign, so a 64-bit 4294967295 reads as -1. It
        // wraps rather than saturates.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*wide));
    }
    return 0;
}

std::int32_t readIntArgument(const EncodableValue& map, const char* key) {
    return readInt32(quillon::engine::findKey(map, key));
}

bool readBoolArgument(const EncodableValue& map, const char* key) {
    const EncodableValue* value = quillon::engine::findKey(map, key);
    const bool* flag = value != nullptr ? value->getIf<bool>() : nullptr;
    return flag != nullptr && *flag;
}

std::optional<HotkeyRequest> readHotkeyRequest(const EncodableValue& arguments) {
    if (!arguments.is<EncodableMap>()) {
        return std::nullopt;
    }
    HotkeyRequest request;
    const EncodableValue* vk = quillon::engine::findKey(arguments, "vk");
    // The type is checked apart from readInt32, whose 0 cannot tell a missing key from a real
    // zero. The default stands in only for a missing or non-integer key; an explicit 0 is passed
    // on as 0.
    const bool vkIsInteger = vk != nullptr && (vk->is<std::int32_t>() || vk->is<std::int64_t>());
    request.virtualKey = vkIsInteger ? static_cast<std::uint32_t>(readInt32(vk)) : kDefaultHotkeyVirtualKey;
    // Set for every request; the modifiers below are added to it, so a request without them still
    // carries this flag.
    request.modifiers = kHotkeyModNoRepeat;
    if (readBoolArgument(arguments, "control")) {
        request.modifiers |= kHotkeyModControl;
    }
    if (readBoolArgument(arguments, "alt")) {
        request.modifiers |= kHotkeyModAlt;
    }
    if (readBoolArgument(arguments, "shift")) {
        request.modifiers |= kHotkeyModShift;
    }
    if (readBoolArgument(arguments, "win")) {
        request.modifiers |= kHotkeyModWin;
    }
    return request;
}

std::optional<MoveRequest> readMoveRequest(const EncodableValue& arguments) {
    if (!arguments.is<EncodableMap>()) {
        return std::nullopt;
    }
    // Missing numbers become 0 and are not refused here; clampMoveRequest raises a width or height
    // below 48 to 48.
    return MoveRequest{readIntArgument(arguments, "x"), readIntArgument(arguments, "y"),
                       readIntArgument(arguments, "width"), readIntArgument(arguments, "height")};
}

bool readAcceptsActivation(const EncodableValue& arguments) {
    // The argument is the bare bool itself, not a map with a key.
    const bool* flag = arguments.getIf<bool>();
    return flag != nullptr && *flag;
}

std::vector<HostRect> readClickableRegions(const EncodableValue& arguments) {
    std::vector<HostRect> rects;
    const auto* list = arguments.getIf<EncodableList>();
    if (list == nullptr) {
        return rects;
    }
    rects.reserve(list->size());
    for (const EncodableValue& item : *list) {
        if (!item.is<EncodableMap>()) {
            // Items that are not maps are dropped, so the result can be shorter than the list and
            // its indexes need not line up with it.
            continue;
        }
        const std::int32_t x = readIntArgument(item, "x");
        const std::int32_t y = readIntArgument(item, "y");
        const std::int32_t right = saturatedSum(x, readIntArgument(item, "w"));
        const std::int32_t bottom = saturatedSum(y, readIntArgument(item, "h"));
        // Sizes are not checked: a zero or negative "w" still adds a rectangle, one for which
        // HostRect::empty() is true.
        rects.push_back(HostRect{x, y, right, bottom});
    }
    return rects;
}

}  // namespace quillon::host
