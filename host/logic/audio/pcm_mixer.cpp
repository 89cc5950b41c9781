/*
 * Keeps one queue per source, with the front of each at the same timeline position, _emitted.
 * write places new samples against the end of their source's queue; take and drain work out how
 * many samples can leave, and emit mixes that many. emit then moves the queues and _emitted
 * forward together, which is what keeps the fronts aligned.
 */
#include "host/logic/audio/pcm_mixer.h"

#include <algorithm>
#include <limits>

namespace quillon::host {

PcmMixer::PcmMixer(std::size_t sourceCount, std::int64_t toleranceSamples, std::int64_t latencySamples)
    : _sources(sourceCount), _tolerance(std::max<std::int64_t>(0, toleranceSamples)),
      _latency(std::max<std::int64_t>(0, latencySamples)) {}

std::size_t PcmMixer::liveSources() const {
    return std::size_t(std::count_if(_sources.begin(), _sources.end(), [](const Source& s) { return s.live; }));
}

// Only lengthens a queue; a position at or before its end changes nothing.
void PcmMixer::padTo(Source& source, std::int64_t position) {
    const std::int64_t end = endOf(source);
    if (position > end) source.samples.insert(source.samples.end(), std::size_t(position - end), 0);
}

void PcmMixer::write(std::size_t index, std::span<const std::int16_t> samples, std::optional<std::int64_t> position) {
    if (index >= _sources.size()) return;
    Source& source = _sources[index];
    if (!source.live || samples.empty()) return;

    // With a single live source there is nothing to align to, so its position is ignored and its
    // samples are simply appended.
    if (position && liveSources() > 1) {
        const std::int64_t end = endOf(source);
        // With an end of 1200 and a tolerance of 50, position 1300 adds 100 zeros first, 1180 is
        // appended as if it were 1200, and 1100 cuts the last 100 buffered samples, as far as they
        // are not yet emitted.
        if (*position > end + _tolerance) {
            padTo(source, *position);
        } else if (*position < end - _tolerance) {
            // The source is ahead of its own time (its clock runs fast, or it was padded while it
            // lagged): what it buffered from `position` on is replaced; what is already emitted
            // cannot be, so that part of the new samples is dropped.
            std::int64_t keep = *position - _emitted;
            // With _emitted at 1000 and a position of 900, the first 100 new samples are skipped.
            if (keep < 0) {
                const auto drop = std::min<std::int64_t>(-keep, std::int64_t(samples.size()));
                samples = samples.subspan(std::size_t(drop));
                keep = 0;
            }
            // This can only shrink the queue, because the position lies before its end.
            source.samples.resize(source.head + std::size_t(keep));
        }
    }
    source.samples.insert(source.samples.end(), samples.begin(), samples.end());
}

void PcmMixer::removeSource(std::size_t index) {
    // The queue stays, so it still adds to the mix but no longer limits take.
    if (index < _sources.size()) _sources[index].live = false;
}

void PcmMixer::take(std::int64_t now, std::vector<std::int16_t>& out) {
    const std::size_t live = liveSources();
    // Without a live source, the minimum below would keep its huge starting value.
    if (live == 0) {
        drain(out);
        return;
    }
    if (live > 1) {
        // With now at 16000 and a latency of 3200, a source that ends at 12000 is padded to 12800.
        const std::int64_t horizon = now - _latency;
        for (Source& source : _sources) {
            if (source.live && endOf(source) < horizon) padTo(source, horizon);
        }
    }
    std::size_t count = std::numeric_limits<std::size_t>::max();
    for (const Source& source : _sources) {
        if (source.live) count = std::min(count, source.pending());
    }
    // The count is 0 while any live source has nothing pending.
    emit(count, out);
}

void PcmMixer::drain(std::vector<std::int16_t>& out) {
    std::size_t count = 0;
    for (const Source& source : _sources) count = std::max(count, source.pending());
    emit(count, out);
}

void PcmMixer::emit(std::size_t count, std::vector<std::int16_t>& out) {
    if (count == 0) return;
    const std::size_t start = out.size();
    out.resize(start + count, 0);
    std::int16_t* mix = out.data() + start;

    std::size_t contributing = 0;
    for (const Source& source : _sources) contributing += source.pending() > 0 ? 1 : 0;

    if (contributing == 1) {
        // One source (the common case): a copy, no arithmetic.
        for (Source& source : _sources) {
            const std::size_t n = std::min(count, source.pending());
            if (n > 0) std::copy_n(source.samples.begin() + std::ptrdiff_t(source.head), n, mix);
        }
    } else {
        // Summed in 32 bits so that saturation happens once, at the end: 30000 + 10000 becomes
        // 32767 instead of wrapping.
        std::vector<std::int32_t>& sum = _sum;
        sum.assign(count, 0);
        for (const Source& source : _sources) {
            const std::size_t n = std::min(count, source.pending());
            const std::int16_t* samples = source.samples.data() + source.head;
            for (std::size_t i = 0; i < n; ++i) sum[i] += samples[i];
        }
        for (std::size_t i = 0; i < count; ++i) {
            mix[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(sum[i], -32768, 32767));
        }
    }

    for (Source& source : _sources) {
        // A queue shorter than count ends up empty; going past its end would make the unsigned
        // pending() wrap.
        source.head += std::min(count, source.pending());
        // Compact once the consumed front outweighs what is left, so memory stays bounded by
        // what is buffered, and the copy stays amortised.
        if (source.head > 0 && source.head >= source.pending()) {
            source.samples.erase(source.samples.begin(), source.samples.begin() + std::ptrdiff_t(source.head));
            source.head = 0;
        }
    }
    // Has to match the advance of the heads, since endOf adds pending() to it.
    _emitted += std::int64_t(count);
}

}  // namespace quillon::host
