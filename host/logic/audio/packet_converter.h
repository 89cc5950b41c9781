// Turns one source's endpoint packets into 16 kHz mono signed 16-bit samples.
//
// Every sample is first brought to 16 bits (16-bit as it is; float clamped to [-1, 1], scaled by
// 32767 and truncated toward zero; 8-bit re-centred and shifted up; 24- and 32-bit integers keep
// their top 16 bits), then the channels of a frame are averaged with integer division (truncated
// toward zero), then the mono stream is resampled to 16 kHz without losing its place between
// packets (LinearResampler).
//
// Owned by one capture source; used only on that source's thread.
#pragma once

#include "host/logic/audio/linear_resampler.h"
#include "host/logic/audio/wave_format.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quillon::host {

class PacketConverter {
public:
    // Nothing when the samples of `format` cannot be converted (sampleEncodingOf).
    static std::optional<PacketConverter> create(const WaveFormat& format);

    // Appends the 16 kHz samples of a packet of `frames` frames (`data` holds at least
    // frames × blockAlign bytes; extra bytes are ignored, a short buffer converts only its whole
    // frames). Returns how many samples it appended.
    std::size_t convert(std::span<const std::uint8_t> data, std::uint32_t frames, std::vector<std::int16_t>& out);

    const WaveFormat& format() const { return _format; }

private:
    PacketConverter(const WaveFormat& format, SampleEncoding encoding);

    WaveFormat _format;
    SampleEncoding _encoding;
    LinearResampler _resampler;
    std::vector<std::int16_t> _mono;  // reused between packets
};

}  // namespace quillon::host
