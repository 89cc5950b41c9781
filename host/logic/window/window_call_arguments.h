// How the host reads the arguments of "quillon/windows_host" calls. Both sides rely on these
// rules: integers are int32 or int64 (an int64 keeps its low 32 bits), anything else reads as 0;
// a flag counts only when it is the boolean true. Pure functions with no system calls, so the
// rules are tested natively; HostWindowChannel calls them on the platform thread.
#pragma once

#include "engine/core/encodable_value.h"
#include "host/logic/window/host_rect.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillon::host {

// RegisterHotKey modifier bits (values from the public Win32 documentation), so the decision
// logic needs no system header.
inline constexpr std::uint32_t kHotkeyModAlt = 0x0001;
inline constexpr std::uint32_t kHotkeyModControl = 0x0002;
inline constexpr std::uint32_t kHotkeyModShift = 0x0004;
inline constexpr std::uint32_t kHotkeyModWin = 0x0008;
inline constexpr std::uint32_t kHotkeyModNoRepeat = 0x4000;
// The key a shortcut falls back to when "vk" is missing or no integer: Space.
inline constexpr std::uint32_t kDefaultHotkeyVirtualKey = 0x20;

// `value` as a 32-bit integer: int32 as is, int64 cut to its low 32 bits, anything else
// (null included) 0.
std::int32_t readInt32(const quillon::engine::EncodableValue* value);
// The integer under `key` of a map; 0 when the argument is no map or the key is missing.
std::int32_t readIntArgument(const quillon::engine::EncodableValue& map, const char* key);
// True only when `key` holds the boolean true.
bool readBoolArgument(const quillon::engine::EncodableValue& map, const char* key);

struct HotkeyRequest {
    std::uint32_t modifiers = kHotkeyModNoRepeat;
    std::uint32_t virtualKey = kDefaultHotkeyVirtualKey;
    friend bool operator==(const HotkeyRequest&, const HotkeyRequest&) = default;
};
// The shortcut to register; none when the argument is not a map.
std::optional<HotkeyRequest> readHotkeyRequest(const quillon::engine::EncodableValue& arguments);

struct MoveRequest {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const MoveRequest&, const MoveRequest&) = default;
};
// The requested placement; none when the argument is not a map (the channel's "bad_args").
std::optional<MoveRequest> readMoveRequest(const quillon::engine::EncodableValue& arguments);

// `setAcceptsActivation`: anything but the boolean true means false.
bool readAcceptsActivation(const quillon::engine::EncodableValue& arguments);

// `setClickableRegions`: each map {x, y, w, h} of a list becomes (x, y, x + w, y + h); items that
// are not maps are skipped, and an argument that is not a list gives no rectangles.
std::vector<HostRect> readClickableRegions(const quillon::engine::EncodableValue& arguments);

}  // namespace quillon::host
