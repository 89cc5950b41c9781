// One opened, initialised audio stream of an endpoint (a microphone, or the loopback of an
// output device): the calls the capture loop makes on it, in the shape of the Windows audio
// engine's capture client, so the loop can run against the real engine or an in-process fake.
//
// Created by AudioEndpointProvider::open on a capture thread, used and destroyed on that same
// thread (the Windows implementation holds that thread's COM apartment).
#pragma once

#include "host/logic/audio/wave_format.h"

#include <cstdint>
#include <optional>

namespace quillon::host {

struct AudioPacket {
    const std::uint8_t* data = nullptr;  // frames × blockAlign bytes, valid until releasePacket
    std::uint32_t frames = 0;
    bool silent = false;  // the endpoint says the packet is silence, whatever the bytes hold
    // When the first frame was recorded, in 100-ns ticks of the provider's clock; nothing when the
    // endpoint gives no usable time.
    std::optional<std::int64_t> timestamp;
};

class AudioEndpointSource {
public:
    virtual ~AudioEndpointSource() = default;

    // The format of the packets (the 16 kHz request, or the endpoint's mix format).
    virtual const WaveFormat& format() const = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;
    // Frames in the next packet (0: none waiting); nothing when the endpoint cannot say.
    virtual std::optional<std::uint32_t> nextPacketFrames() = 0;
    // False when the packet cannot be fetched; the loop then waits for its next poll.
    virtual bool getPacket(AudioPacket& packet) = 0;
    virtual void releasePacket(std::uint32_t frames) = 0;
};

}  // namespace quillon::host
