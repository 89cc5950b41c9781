/*
 * Decodes interleaved frames sample by sample, averages each frame into one mono value and hands
 * the run to the resampler. Construction goes through create, which refuses formats without a
 * known encoding, so convert can divide by the frame size and channel count without checking them.
 * A source's packets must reach the same converter in order, because the resampler inside it
 * carries its position from call to call.
 */
#include "host/logic/audio/packet_converter.h"

#include <algorithm>
#include <cstring>

namespace quillon::host {
namespace {

constexpr float kFloatToInt16 = 32767.0f;

std::int16_t fromFloat(float value) {
    // NaN would make the conversion undefined; it carries no sound, so it becomes silence.
    if (!(value == value)) return 0;
    // The clamp has to precede the cast, since converting an out-of-range float to an integer is
    // undefined. 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives 16383.
    return static_cast<std::int16_t>(std::clamp(value, -1.0f, 1.0f) * kFloatToInt16);
}

std::int16_t fromDouble(double value) {
    if (!(value == value)) return 0;
    return static_cast<std::int16_t>(std::clamp(value, -1.0, 1.0) * double(kFloatToInt16));
}

template <typename T>
T readLittleEndian(const std::uint8_t* bytes) {
    // Copied rather than read through a cast pointer, because a sample inside a packet need not be
    // aligned for T.
    T value;
    std::memcpy(&value, bytes, sizeof(T));  // every target of the host is little-endian
    return value;
}

std::int16_t sampleAt(const std::uint8_t* p, SampleEncoding encoding) {
    switch (encoding) {
        case SampleEncoding::unsigned8:
            // Byte 0 gives -32768, 128 gives 0 and 255 gives 32512.
            return static_cast<std::int16_t>((int(p[0]) - 128) * 256);
        case SampleEncoding::int16:
            return readLittleEndian<std::int16_t>(p);
        case SampleEncoding::int24: {
            // The top two bytes of the three are the 16-bit value (the sign comes with them).
            const auto high = static_cast<std::int8_t>(p[2]);
            // Only the top byte is signed: p[2] = 0xFF with p[1] = 0x80 gives -256 + 128 = -128.
            return static_cast<std::int16_t>(int(high) * 256 + int(p[1]));
        }
        case SampleEncoding::int32:
            return static_cast<std::int16_t>(readLittleEndian<std::int32_t>(p) >> 16);
        case SampleEncoding::float32:
            return fromFloat(readLittleEndian<float>(p));
        case SampleEncoding::float64:
            return fromDouble(readLittleEndian<double>(p));
    }
    return 0;
}

}  // namespace

std::optional<PacketConverter> PacketConverter::create(const WaveFormat& format) {
    const auto encoding = sampleEncodingOf(format);
    if (!encoding) return std::nullopt;
    return PacketConverter(format, *encoding);
}

PacketConverter::PacketConverter(const WaveFormat& format, SampleEncoding encoding)
    : _format(format), _encoding(encoding), _resampler(format.sampleRate) {}

std::size_t PacketConverter::convert(std::span<const std::uint8_t> data, std::uint32_t frames,
                                     std::vector<std::int16_t>& out) {
    const std::size_t frameBytes = _format.blockAlign;
    // With 4-byte frames, 10 bytes and a claim of 3 frames give 2.
    const std::size_t usable = std::min<std::size_t>(frames, data.size() / frameBytes);
    if (usable == 0) return 0;

    const int channels = _format.channels;
    const std::size_t sampleBytes = _format.bitsPerSample / 8;
    _mono.resize(usable);
    const std::uint8_t* frame = data.data();
    for (std::size_t f = 0; f < usable; ++f, frame += frameBytes) {
        int sum = 0;
        for (int c = 0; c < channels; ++c) sum += sampleAt(frame + std::size_t(c) * sampleBytes, _encoding);
        // Even 65535 channels at full scale fit the int sum. Samples 3 and -4 average to 0, not
        // -1.
        _mono[f] = static_cast<std::int16_t>(sum / channels);
    }
    return _resampler.process(_mono, out);
}

}  // namespace quillon::host
