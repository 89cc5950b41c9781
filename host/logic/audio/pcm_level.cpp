/*
 * Reduces a packet to one meter value through its root mean square.
 */
#include "host/logic/audio/pcm_level.h"

#include <algorithm>
#include <cmath>

namespace quillon::host {

int pcmLevel(std::span<const std::int16_t> samples) {
    if (samples.empty()) return 0;
    double sumOfSquares = 0.0;
    for (const std::int16_t s : samples) sumOfSquares += double(s) * double(s);
    const double rms = std::sqrt(sumOfSquares / double(samples.size()));
    const double value = rms / 32768.0 * 140.0;
    // An RMS of 23406 already reaches 100, so louder input is capped here.
    return std::clamp(static_cast<int>(value), 0, 100);
}

}  // namespace quillon::host
