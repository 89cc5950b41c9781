// The WAV form of the meeting audio: 16 kHz, mono, signed 16-bit little-endian PCM behind the
// standard 44-byte RIFF header. Pure functions, any thread.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace quillon {

inline constexpr int kWavHeaderBytes = 44;
inline constexpr int kPcmSampleRate = 16000;
inline constexpr int kPcmBytesPerSecond = kPcmSampleRate * 2;

// The header for `pcmBytes` bytes of PCM: the RIFF size (PCM bytes + 36) and the data size, each
// the low 32 bits of its value, so a caller must keep the PCM below 4 GiB for a true header.
QByteArray pcm16WavHeader(std::uint64_t pcmBytes);

// The header followed by the PCM bytes unchanged.
QByteArray pcm16Wav(const QByteArray& pcm);

}  // namespace quillon
