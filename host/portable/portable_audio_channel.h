// PortableAudioChannel: the host's side of "quillon/audio" and "quillon/audio_pcm" where no
// audio capture exists. The application sees a machine without devices: listDevices answers an
// empty list, start answers false (the note-taker then says capture did not start), pause,
// resume and stop answer null, level answers 0, any other method is not implemented. The PCM
// event channel accepts listeners and never sends an event.
//
// Owned by PortableHost; UI thread only.
#pragma once

#include "engine/core/channels.h"

namespace quillon::host {

inline constexpr char kAudioChannel[] = "quillon/audio";
inline constexpr char kAudioPcmChannel[] = "quillon/audio_pcm";

class PortableAudioChannel {
public:
    explicit PortableAudioChannel(engine::BinaryMessenger& messenger);
    PortableAudioChannel(const PortableAudioChannel&) = delete;
    PortableAudioChannel& operator=(const PortableAudioChannel&) = delete;

private:
    engine::MethodChannel _methods;
    engine::EventChannel _pcm;
};

}  // namespace quillon::host
