#include "host/logic/audio/capture_session.h"

#include "host/logic/audio/packet_converter.h"
#include "host/logic/audio/pcm_level.h"

#include <limits>
#include <utility>

namespace quillon::host {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;  // 100-ns units
// A packet time further off than this from now is not believed (some drivers leave it at 0 or
// count from another origin); the packet is then taken to have ended as it was read.
constexpr std::int64_t kTrustedPastTicks = 3 * kTicksPerSecond;
constexpr std::int64_t kTrustedFutureTicks = kTicksPerSecond / 10;

std::int64_t samplesIn(std::chrono::milliseconds duration) {
    return std::int64_t(duration.count()) * kCaptureSampleRate / 1000;
}

std::int64_t ticksFor(std::uint32_t frames, std::uint32_t rate) {
    return rate == 0 ? 0 : std::int64_t(frames) * kTicksPerSecond / std::int64_t(rate);
}

}  // namespace

CaptureSession::CaptureSession(AudioEndpointProvider& provider, PcmBuffer& buffer, CaptureTimings timings)
    : _provider(provider), _buffer(buffer), _timings(timings) {}

CaptureSession::~CaptureSession() { stop(); }

bool CaptureSession::start(const std::vector<CaptureRequest::Stream>& streams) {
    stop();
    _running = true;
    _paused = false;
    _level = 0;
    _started = 0;
    _failed = 0;
    _expected = int(streams.size());
    {
        std::lock_guard lock(_mixLock);
        _mixer.emplace(streams.size(), samplesIn(_timings.mixTolerance), samplesIn(_timings.mixLatency));
        _originSample = 0;
        _originTicks = _provider.nowTicks();
    }
    _resumeTicks = std::numeric_limits<std::int64_t>::min();

    for (std::size_t i = 0; i < streams.size(); ++i) {
        try {
            _threads.emplace_back(&CaptureSession::captureThread, this, i, streams[i]);
        } catch (...) {
            endStream(i, true);  // no thread for this stream: it simply failed
        }
    }

    for (int check = 0;; ++check) {
        if (_started.load() > 0) return true;
        if (_failed.load() >= _expected.load() || check >= _timings.startChecks) break;
        std::this_thread::sleep_for(_timings.startCheckInterval);
    }
    stop();
    return false;
}

void CaptureSession::pause() {
    if (_paused.exchange(true)) return;
    // What was mixed before the pause goes out now rather than after it.
    std::lock_guard lock(_mixLock);
    if (!_mixer) return;
    _mixed.clear();
    _mixer->drain(_mixed);
    _buffer.append(_mixed);
}

void CaptureSession::resume() {
    if (!_paused.load()) return;
    const std::int64_t now = _provider.nowTicks();
    {
        std::lock_guard lock(_mixLock);
        if (_mixer) {
            _mixed.clear();
            _mixer->drain(_mixed);
            _buffer.append(_mixed);
            // The pause leaves no hole: the timeline goes on where it stopped.
            _originSample = _mixer->emitted();
            _originTicks = now;
        }
    }
    _resumeTicks = now;
    ++_resumeCount;
    _paused = false;
}

void CaptureSession::stop() {
    _running = false;
    for (std::thread& thread : _threads) {
        if (thread.joinable()) thread.join();
    }
    _threads.clear();
    std::lock_guard lock(_mixLock);
    if (_mixer) {
        _mixed.clear();
        _mixer->drain(_mixed);
        _buffer.append(_mixed);
    }
}

void CaptureSession::captureThread(std::size_t index, CaptureRequest::Stream stream) {
    bool counted = false;
    try {
        std::unique_ptr<AudioEndpointSource> source = _provider.open(stream.endpointId, stream.loopback);
        std::optional<PacketConverter> converter;
        // A format the conversion cannot read fails the stream rather than "starting" it and
        // delivering silence.
        if (source) converter = PacketConverter::create(source->format());
        if (!source || !converter || !source->start()) {
            source.reset();  // released on this thread, in its apartment
            endStream(index, true);
            counted = true;
            return;
        }
        ++_started;
        counted = true;
        captureLoop(index, *source, *converter);
        source->stop();
        endStream(index, false);
    } catch (...) {
        // Nothing may escape a thread; a stream that breaks ends, and counts as failed if it had
        // not started.
        endStream(index, !counted);
    }
}

void CaptureSession::captureLoop(std::size_t index, AudioEndpointSource& source, PacketConverter& converter) {
    std::vector<std::int16_t> samples;
    int seenResumes = _resumeCount.load();
    while (_running.load()) {
        std::this_thread::sleep_for(_timings.pollInterval);
        const int resumes = _resumeCount.load();
        const bool discardUntimed = resumes != seenResumes;
        seenResumes = resumes;
        readPackets(index, source, converter, discardUntimed, samples);
        if (!_paused.load()) mixPending();
    }
}

void CaptureSession::readPackets(std::size_t index, AudioEndpointSource& source, PacketConverter& converter,
                                 bool discardUntimed, std::vector<std::int16_t>& samples) {
    const std::uint32_t rate = converter.format().sampleRate;
    const std::size_t frameBytes = converter.format().blockAlign;
    for (auto frames = source.nextPacketFrames(); frames && *frames > 0; frames = source.nextPacketFrames()) {
        AudioPacket packet;
        if (!source.getPacket(packet)) break;

        const std::int64_t now = _provider.nowTicks();
        const std::optional<std::int64_t> recorded = trustedTime(packet, now);
        const std::int64_t start = recorded ? *recorded : now - ticksFor(packet.frames, rate);
        // Read per packet: a packet fetched after pause() returned must not slip through.
        bool keep = !_paused.load();
        // The endpoint went on recording during the pause; none of that is wanted.
        if (keep && (recorded ? start < _resumeTicks.load() : discardUntimed)) keep = false;

        samples.clear();
        if (keep && !packet.silent && packet.data && packet.frames > 0) {
            converter.convert({packet.data, std::size_t(packet.frames) * frameBytes}, packet.frames, samples);
        }
        source.releasePacket(packet.frames);
        if (!samples.empty()) {
            _level = pcmLevel(samples);
            deliver(index, samples, start);
        }
    }
}

std::optional<std::int64_t> CaptureSession::trustedTime(const AudioPacket& packet, std::int64_t now) const {
    if (!packet.timestamp) return std::nullopt;
    const std::int64_t t = *packet.timestamp;
    if (t < now - kTrustedPastTicks || t > now + kTrustedFutureTicks) return std::nullopt;
    return t;
}

std::int64_t CaptureSession::positionOf(std::int64_t ticks) const {
    return _originSample + (ticks - _originTicks) * std::int64_t(kCaptureSampleRate) / kTicksPerSecond;
}

void CaptureSession::deliver(std::size_t index, std::span<const std::int16_t> samples, std::int64_t ticks) {
    const std::int64_t now = _provider.nowTicks();
    std::lock_guard lock(_mixLock);
    if (!_mixer) return;
    _mixer->write(index, samples, positionOf(ticks));
    _mixed.clear();
    _mixer->take(positionOf(now), _mixed);
    _buffer.append(_mixed);
}

void CaptureSession::mixPending() {
    // A source that reads nothing (loopback while nothing plays) must not stall the others.
    const std::int64_t now = _provider.nowTicks();
    std::lock_guard lock(_mixLock);
    if (!_mixer) return;
    _mixed.clear();
    _mixer->take(positionOf(now), _mixed);
    _buffer.append(_mixed);
}

void CaptureSession::endStream(std::size_t index, bool failed) {
    {
        std::lock_guard lock(_mixLock);
        if (_mixer) _mixer->removeSource(index);
    }
    if (failed) ++_failed;
}

}  // namespace quillon::host
