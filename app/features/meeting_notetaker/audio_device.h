// AudioDevice: a capture or playback device as the host program lists it: the endpoint id the
// application passes back when it starts a capture, the name to show, and its kind ("input"
// for a microphone or line-in, "output" for a playback device whose sound is captured as the
// system audio).
//
// A plain value; made by ChannelAudioCapture from the host's reply, or by tests. UI thread.
#pragma once

#include "engine/core/encodable_value.h"

#include <QString>

#include <optional>

namespace quillon {

struct AudioDevice {
    QString id = QString();
    QString name = QStringLiteral("Audio device");
    QString kind = QStringLiteral("input");

    // One element of the host's device list: a map whose `id`, `name` and `kind` are taken in
    // their text form (a numeric id as its digits), each defaulting as above when missing or
    // null. Absent for an element that is no map.
    static std::optional<AudioDevice> fromChannelValue(const engine::EncodableValue& value);

    bool operator==(const AudioDevice&) const = default;
};

}  // namespace quillon
