// Mixes the 16 kHz mono samples of several capture sources into one stream, sample by sample.
//
// Every source is buffered on its own on a shared timeline (sample indices at 16 kHz); the mix
// sums the sources with saturation and is emitted as far as every live source has reached.
// Packets come with the timeline position of their first sample: a source whose position
// drifts more than the tolerance from where its previous samples ended is realigned (a gap is
// filled with silence, an overlap overwrites what it covers), so the sources stay together in
// time however differently their endpoints cut and deliver packets. A source that has delivered
// nothing for longer than the latency (loopback delivers no packets while nothing plays) counts
// as silent up to that point, so it never holds the others back for long. With a single live
// source the mixer only passes its samples through, in order.
//
// Not thread-safe: the capture session guards it with its own lock.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quillon::host {

class PcmMixer {
public:
    PcmMixer(std::size_t sourceCount, std::int64_t toleranceSamples, std::int64_t latencySamples);

    // Buffers a source's samples whose first one belongs at `position` on the timeline (nothing:
    // right after its previous samples). A removed source's samples are ignored.
    void write(std::size_t source, std::span<const std::int16_t> samples, std::optional<std::int64_t> position);

    // The source delivers nothing more (it failed, or ended); what it buffered is still mixed.
    void removeSource(std::size_t source);

    // Appends to `out` the mix of every sample that all live sources have reached; with two or
    // more, a live source that lags behind `now` by more than the latency is padded with silence
    // first.
    void take(std::int64_t now, std::vector<std::int16_t>& out);

    // Appends everything buffered, the shorter sources padded with silence.
    void drain(std::vector<std::int16_t>& out);

    // The timeline position of the next sample to be emitted.
    std::int64_t emitted() const { return _emitted; }
    std::size_t liveSources() const;

private:
    struct Source {
        std::vector<std::int16_t> samples;  // samples[head] belongs at _emitted
        std::size_t head = 0;
        bool live = true;

        std::size_t pending() const { return samples.size() - head; }
    };

    std::int64_t endOf(const Source& source) const { return _emitted + std::int64_t(source.pending()); }
    void padTo(Source& source, std::int64_t position);
    void emit(std::size_t count, std::vector<std::int16_t>& out);

    std::vector<Source> _sources;
    std::int64_t _tolerance;
    std::int64_t _latency;
    std::int64_t _emitted = 0;
    std::vector<std::int32_t> _sum;  // reused between emits
};

}  // namespace quillon::host
