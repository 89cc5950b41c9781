#include "host/logic/audio/linear_resampler.h"

#include "host/logic/audio/wave_format.h"

namespace quillon::host {

LinearResampler::LinearResampler(std::uint32_t inRate) : _inRate(inRate == 0 ? kCaptureSampleRate : inRate) {}

std::size_t LinearResampler::process(std::span<const std::int16_t> input, std::vector<std::int16_t>& out) {
    const std::size_t before = out.size();
    const auto n = static_cast<std::int64_t>(input.size());
    if (n == 0) return 0;
    if (_inRate == kCaptureSampleRate) {
        out.insert(out.end(), input.begin(), input.end());
        return input.size();
    }

    // Index -1 is the previous packet's last sample, so an output that falls between two packets
    // interpolates across the boundary.
    auto at = [&](std::int64_t index) -> double {
        return index < 0 ? double(_previous) : double(input[std::size_t(index)]);
    };
    for (;;) {
        const std::int64_t scaled = _nextOutput * std::int64_t(_inRate);  // position × 16000
        const std::int64_t k = scaled / kCaptureSampleRate - _consumed;
        const std::int64_t remainder = scaled % kCaptureSampleRate;
        if (k >= n || (k == n - 1 && remainder != 0)) break;
        const double fraction = double(remainder) / double(kCaptureSampleRate);
        // a + (b − a) × f rather than a × (1 − f) + b × f: the same line, but exact where a = b, so a
        // steady signal never loses one to rounding before the truncation.
        const double value = remainder == 0 ? at(k) : at(k) + (at(k + 1) - at(k)) * fraction;
        out.push_back(static_cast<std::int16_t>(value));
        ++_nextOutput;
    }
    _consumed += n;
    _previous = input.back();
    return out.size() - before;
}

}  // namespace quillon::host
