// Streaming linear-interpolation resampler from one source's mono rate to 16 kHz.
//
// It keeps its place across packets, so a source's output has the right length however the
// endpoint cuts its packets (a packet of one frame at 48 kHz gives one sample in three, not one
// each). Output sample i lies at input position i × inRate / 16000, computed exactly in integers;
// its value is in[k] + (in[k + 1] − in[k]) × f in double, truncated toward zero. An output whose
// right neighbour has not arrived yet waits for the next packet.
//
// Owned by one capture source; used only on that source's thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quillon::host {

class LinearResampler {
public:
    explicit LinearResampler(std::uint32_t inRate);

    // Appends the outputs that `input` completes to `out`; returns how many it appended.
    std::size_t process(std::span<const std::int16_t> input, std::vector<std::int16_t>& out);

    std::uint32_t inRate() const { return _inRate; }

private:
    std::uint32_t _inRate;
    std::int64_t _nextOutput = 0;  // index of the next output sample
    std::int64_t _consumed = 0;    // input samples before the current packet
    std::int16_t _previous = 0;    // the last input sample of the previous packet
};

}  // namespace quillon::host
