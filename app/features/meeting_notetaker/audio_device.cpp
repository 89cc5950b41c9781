/*
 * Reads a device from a host map by pairing each key with the member it fills; a map with only id
 * 7 gives "7", "Audio device" and "input".
 */
#include "app/features/meeting_notetaker/audio_device.h"

#include "app/features/text_capture/selection_channel_map.h"

#include <utility>

namespace quillon {

std::optional<AudioDevice> AudioDevice::fromChannelValue(const engine::EncodableValue& value) {
    const auto map = asChannelMap(value);
    if (!map) return std::nullopt;
    AudioDevice device;
    const std::pair<const char*, QString*> fields[] = {
        {"id", &device.id}, {"name", &device.name}, {"kind", &device.kind}};
    for (const auto& [key, field] : fields) {
        // Assigned only when a text exists, which keeps the member's default otherwise.
        if (auto text = channelTextForm(channelValue(*map, key))) *field = std::move(*text);
    }
    return device;
}

}  // namespace quillon
