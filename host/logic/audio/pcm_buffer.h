// The converted PCM waiting for delivery on "quillon/audio_pcm", as 16-bit little-endian bytes.
//
// Capture threads append; the platform thread takes everything at once when it flushes. The
// first append after a take asks for a flush (the Win32 host posts its flush message); while that
// request is outstanding further appends only add bytes, so requests never pile up. The lock is
// held only to append or to swap the bytes out, never while sending.
//
// Owned by the audio component; shared by reference with the capture session of each start.
#pragma once

#include "engine/core/encodable_value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>

namespace quillon::host {

class PcmBuffer {
public:
    // Asks the platform thread to flush; false when the request could not be made, in which case
    // the next append asks again.
    using FlushRequest = std::function<bool()>;

    explicit PcmBuffer(FlushRequest requestFlush);

    // Any thread.
    void append(std::span<const std::int16_t> samples);
    // Platform thread: clears the pending request first, so an append that races with the take
    // asks for a new flush instead of waiting for a later one.
    quillon::engine::ByteList take();

    bool flushPending() const { return _flushPending.load(); }

private:
    FlushRequest _requestFlush;
    std::mutex _lock;
    quillon::engine::ByteList _bytes;
    std::atomic<bool> _flushPending{false};
};

}  // namespace quillon::host
