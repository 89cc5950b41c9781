/*
 * Gathers samples from the capture threads as bytes under a lock and gives them all away in one
 * swap, while an atomic flag outside the lock decides which append asks for a flush.
 */
#include "host/logic/audio/pcm_buffer.h"

#include <utility>

namespace quillon::host {

PcmBuffer::PcmBuffer(FlushRequest requestFlush) : _requestFlush(std::move(requestFlush)) {}

void PcmBuffer::append(std::span<const std::int16_t> samples) {
    if (samples.empty()) return;
    {
        std::lock_guard lock(_lock);
        const std::size_t at = _bytes.size();
        _bytes.resize(at + samples.size() * 2);
        std::uint8_t* out = _bytes.data() + at;
        for (const std::int16_t s : samples) {
            const auto u = static_cast<std::uint16_t>(s);
            *out++ = static_cast<std::uint8_t>(u & 0xFF);
            *out++ = static_cast<std::uint8_t>(u >> 8);
        }
    }
    // The exchange lets just one of several racing appends see false. It runs after the bytes are
    // stored, so the requested flush finds them.
    if (!_flushPending.exchange(true)) {
        if (!_requestFlush || !_requestFlush()) _flushPending.store(false);
    }
}

quillon::engine::ByteList PcmBuffer::take() {
    _flushPending.store(false);
    quillon::engine::ByteList taken;
    std::lock_guard lock(_lock);
    taken.swap(_bytes);
    return taken;
}

}  // namespace quillon::host
