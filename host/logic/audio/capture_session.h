// The capture threads of one "start": one thread per stream (the loopback first), each opening
// its endpoint through AudioEndpointProvider, polling it, converting its packets to 16 kHz mono
// and handing them to one PcmMixer, whose output goes to the component's PcmBuffer.
//
// Owned by the audio component for the time between a start and the following stop; its public
// functions run on the platform thread. Shared with the capture threads: the atomic flags,
// counters and level, and the mixer (under the session's mix lock, which a thread holds while it
// writes, mixes and appends, so the buffer gets the mix in timeline order). The platform thread
// takes the mix lock only in pause, resume and stop, and never together with the sink lock.
#pragma once

#include "host/logic/audio/audio_endpoint_provider.h"
#include "host/logic/audio/capture_request.h"
#include "host/logic/audio/pcm_buffer.h"
#include "host/logic/audio/pcm_mixer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace quillon::host {

class PacketConverter;

struct CaptureTimings {
    // How often a thread reads its endpoint; the endpoint buffers one second, so this only sets
    // the delivery latency and how soon a thread notices a stop.
    std::chrono::milliseconds pollInterval{20};
    // start replies true as soon as one stream runs, and false after this many checks (about one
    // second) or once every stream has failed.
    std::chrono::milliseconds startCheckInterval{25};
    int startChecks = 40;
    // Mixing: how far a source may drift from its own timeline position before it is realigned,
    // and how long a source that delivers nothing holds back the others.
    std::chrono::milliseconds mixTolerance{30};
    std::chrono::milliseconds mixLatency{200};
};

class CaptureSession {
public:
    CaptureSession(AudioEndpointProvider& provider, PcmBuffer& buffer, CaptureTimings timings = {});
    ~CaptureSession();  // stops and joins
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // Starts one thread per stream and waits (at most startChecks × startCheckInterval) until
    // one of them runs: true then. False when none did; everything is stopped again by then.
    bool start(const std::vector<CaptureRequest::Stream>& streams);

    // While paused the threads keep their streams open and throw away what they read, so the
    // audio of the pause never reaches the buffer, not even what the endpoint still held at
    // resume. The level keeps its last value.
    void pause();
    void resume();

    // Ends and joins every thread (each reads its endpoint once more first) and appends the rest
    // of the mix to the buffer. Blocks for about one poll interval.
    void stop();

    int level() const { return _level.load(); }
    int startedStreams() const { return _started.load(); }
    int failedStreams() const { return _failed.load(); }

private:
    void captureThread(std::size_t index, CaptureRequest::Stream stream);
    void captureLoop(std::size_t index, AudioEndpointSource& source, PacketConverter& converter);
    void readPackets(std::size_t index, AudioEndpointSource& source, PacketConverter& converter,
                     bool discardUntimed, std::vector<std::int16_t>& samples);
    void deliver(std::size_t index, std::span<const std::int16_t> samples, std::int64_t ticks);
    void mixPending();
    void endStream(std::size_t index, bool failed);
    std::int64_t positionOf(std::int64_t ticks) const;  // under _mixLock
    std::optional<std::int64_t> trustedTime(const AudioPacket& packet, std::int64_t now) const;

    AudioEndpointProvider& _provider;
    PcmBuffer& _buffer;
    const CaptureTimings _timings;

    std::atomic<bool> _running{false};
    std::atomic<bool> _paused{false};
    std::atomic<int> _level{0};
    std::atomic<int> _started{0};
    std::atomic<int> _failed{0};
    std::atomic<int> _expected{0};
    // Packets recorded before the last resume belong to the pause; untimed packets are dropped
    // on the first poll that sees a new resume count.
    std::atomic<std::int64_t> _resumeTicks{0};
    std::atomic<int> _resumeCount{0};

    std::mutex _mixLock;
    std::optional<PcmMixer> _mixer;
    std::int64_t _originSample = 0;  // the timeline position of _originTicks
    std::int64_t _originTicks = 0;
    std::vector<std::int16_t> _mixed;  // reused under _mixLock

    std::vector<std::thread> _threads;
};

}  // namespace quillon::host
