// The input level the application shows: RMS of a packet's 16-bit samples / 32768 × 140,
// truncated and clamped to 0..100 (a full-scale square wave reads 100, an RMS of 11703 reads 50).
#pragma once

#include <cstdint>
#include <span>

namespace quillon::host {

// 0 for no samples.
int pcmLevel(std::span<const std::int16_t> samples);

}  // namespace quillon::host
