/*
 * Checks that a stream format is consistent, then maps its tag and container size to a sample
 * encoding. An extensible format is first reduced to its embedded tag, so both kinds share the
 * same mapping.
 */
#include "host/logic/audio/wave_format.h"

namespace quillon::host {

std::optional<SampleEncoding> sampleEncodingOf(const WaveFormat& format) {
    if (format.channels == 0 || format.sampleRate == 0) return std::nullopt;
    if (format.bitsPerSample == 0 || format.bitsPerSample % 8 != 0) return std::nullopt;
    // Two 16-bit channels need a blockAlign of 4. With the checks above, this also guarantees a
    // non-zero frame size, by which PacketConverter divides.
    if (format.blockAlign != format.channels * (format.bitsPerSample / 8)) return std::nullopt;

    std::uint16_t tag = format.formatTag;
    if (tag == kWaveFormatExtensible) {
        // 24 valid bits in a 32-bit PCM container therefore end up as int32.
        tag = format.subFormatTag;
        // Valid bits beyond the container make no sense; fewer are left-justified, so reading
        // the whole container gives the right value.
        if (format.validBitsPerSample > format.bitsPerSample) return std::nullopt;
    }

    if (tag == kWaveFormatPcm) {
        switch (format.bitsPerSample) {
            case 8: return SampleEncoding::unsigned8;
            case 16: return SampleEncoding::int16;
            case 24: return SampleEncoding::int24;
            case 32: return SampleEncoding::int32;
            default: return std::nullopt;
        }
    }
    if (tag == kWaveFormatIeeeFloat) {
        switch (format.bitsPerSample) {
            case 32: return SampleEncoding::float32;
            case 64: return SampleEncoding::float64;
            default: return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace quillon::host
