// The fields of an endpoint's stream format (a WAVEFORMATEX, with the WAVEFORMATEXTENSIBLE tail
// when there is one) that the PCM conversion reads, and the sample encodings it can convert.
//
// Plain data, copied freely between threads. The Win32 side fills it from the audio engine's
// format record; the portable side decides from it whether a packet can be converted.
#pragma once

#include <cstdint>
#include <optional>

namespace quillon::host {

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatIeeeFloat = 3;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

// 16 kHz mono 16-bit: what the application receives, and what the capture threads ask the audio
// engine for first.
inline constexpr std::uint32_t kCaptureSampleRate = 16000;

struct WaveFormat {
    std::uint16_t formatTag = kWaveFormatPcm;
    std::uint16_t channels = 1;
    std::uint32_t sampleRate = kCaptureSampleRate;
    std::uint16_t blockAlign = 2;  // bytes per frame, all channels
    std::uint16_t bitsPerSample = 16;  // container size of one sample
    // Extensible formats only: the bits that carry the value (24 in a 32-bit container), and the
    // format tag embedded in the sub-format GUID when it is one of the standard
    // "xxxxxxxx-0000-0010-8000-00aa00389b71" GUIDs (1 PCM, 3 IEEE float); 0 for any other GUID.
    std::uint16_t validBitsPerSample = 0;
    std::uint16_t subFormatTag = 0;

    friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

// The request the capture threads make first (format tag PCM, 32000 bytes per second).
inline constexpr WaveFormat kCaptureFormat{};

enum class SampleEncoding {
    unsigned8,  // 8-bit, offset by 128
    int16,
    int24,      // packed, three bytes per sample
    int32,      // also 24 (or 20) valid bits left-justified in a 32-bit container
    float32,
    float64,
};

// How the samples of `format` are laid out, or nothing when the conversion cannot read them
// (a compressed or unknown sub-format, an odd container size, a frame size that does not match
// the channels, no channels, no sample rate).
std::optional<SampleEncoding> sampleEncodingOf(const WaveFormat& format);

}  // namespace quillon::host
