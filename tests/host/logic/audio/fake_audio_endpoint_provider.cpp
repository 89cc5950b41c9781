/*
 * Plays the part of audio hardware for tests: packets pushed into a FakeEndpoint come out, in the
 * order pushed, through the stream that open() creates. A reader asks that stream for the next
 * packet's frame count, takes the packet and then releases it, and the release is what removes it
 * from the queue. Provider, test and streams share the endpoint, so its queue is guarded by a lock
 * and its counters are atomic. Small helpers build formats and sample bytes.
 */
#include "fake_audio_endpoint_provider.h"

#include <thread>

namespace quillon::host::testing {

std::vector<std::uint8_t> int24Bytes(const std::vector<std::int32_t>& samples) {
    std::vector<std::uint8_t> bytes;
    for (const std::int32_t s : samples) {
        // The unsigned copy keeps the two's complement bits, so -2 becomes 0xFFFFFFFE and packs as
        // FE FF FF. Dropping the top byte loses nothing within the 24-bit range.
        const auto u = static_cast<std::uint32_t>(s);
        bytes.push_back(std::uint8_t(u & 0xFF));
        bytes.push_back(std::uint8_t((u >> 8) & 0xFF));
        bytes.push_back(std::uint8_t((u >> 16) & 0xFF));
    }
    return bytes;
}

WaveFormat pcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = channels;
    f.sampleRate = rate;
    f.bitsPerSample = bits;
    f.blockAlign = std::uint16_t(channels * bits / 8);
    return f;
}

WaveFormat floatFormat(std::uint16_t channels, std::uint32_t rate) {
    WaveFormat f = pcmFormat(channels, rate, 32);
    f.formatTag = kWaveFormatIeeeFloat;
    return f;
}

std::vector<std::int16_t> samplesOf(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(std::uint16_t(bytes[2 * i]) | std::uint16_t(bytes[2 * i + 1]) << 8);
    }
    return samples;
}

void FakeEndpoint::push(std::vector<std::uint8_t> bytes, std::optional<std::int64_t> timestamp, bool silent,
                        std::optional<std::uint32_t> frames) {
    Packet packet;
    // Must come before bytes is moved from below. The division drops a partial frame: 10 bytes at
    // a blockAlign of 4 count as 2 frames.
    packet.frames = frames ? *frames : std::uint32_t(bytes.size() / format.blockAlign);
    packet.bytes = std::move(bytes);
    packet.silent = silent;
    packet.timestamp = timestamp;
    std::lock_guard lock(_lock);
    _packets.push_back(std::move(packet));
}

std::size_t FakeEndpoint::queued() const {
    std::lock_guard lock(_lock);
    return _packets.size();
}

bool FakeEndpoint::waitUntilDrained(int polls, std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (queued() > 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Read after the queue was seen empty, so earlier polls don't count. Both waits share one
    // deadline, and packets held in the queue keep the first one going until it passes.
    const int target = _emptyPolls.load() + polls;
    while (_emptyPolls.load() < target) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One opened stream of a FakeEndpoint, as the capture thread sees it.
class FakeSource : public AudioEndpointSource {
public:
    explicit FakeSource(std::shared_ptr<FakeEndpoint> endpoint) : _endpoint(std::move(endpoint)) { ++_endpoint->_live; }
    ~FakeSource() override { --_endpoint->_live; }

    const WaveFormat& format() const override { return _endpoint->format; }
    bool start() override {
        if (_endpoint->failStart) return false;
        _endpoint->_started = true;
        return true;
    }
    void stop() override { _endpoint->_stopped = true; }
    std::optional<std::uint32_t> nextPacketFrames() override {
        std::lock_guard lock(_endpoint->_lock);
        // Held packets look just like an empty queue: 0 frames, and one more empty poll.
        if (_endpoint->_packets.empty() || _endpoint->_held.load()) {
            ++_endpoint->_emptyPolls;
            return 0u;
        }
        return _endpoint->_packets.front().frames;
    }
    bool getPacket(AudioPacket& packet) override {
        std::lock_guard lock(_endpoint->_lock);
        if (_endpoint->_packets.empty()) return false;
        const FakeEndpoint::Packet& front = _endpoint->_packets.front();
        // Points into the queued packet without a copy, so it holds until releasePacket() pops
        // that packet. A push() meanwhile is harmless, as appending to a deque keeps references to
        // its elements valid.
        packet.data = front.bytes.data();
        packet.frames = front.frames;
        packet.silent = front.silent;
        packet.timestamp = front.timestamp;
        return true;
    }
    // The count is ignored: the whole front packet goes.
    void releasePacket(std::uint32_t) override {
        std::lock_guard lock(_endpoint->_lock);
        if (!_endpoint->_packets.empty()) _endpoint->_packets.pop_front();
    }

private:
    std::shared_ptr<FakeEndpoint> _endpoint;
};

std::shared_ptr<FakeEndpoint> FakeAudioEndpointProvider::addEndpoint(std::string id, bool loopback, WaveFormat format) {
    auto endpoint = std::make_shared<FakeEndpoint>(std::move(id), loopback, format);
    std::lock_guard lock(_lock);
    _endpoints.push_back(endpoint);
    return endpoint;
}

void FakeAudioEndpointProvider::setDevices(std::vector<AudioDeviceInfo> devices) {
    std::lock_guard lock(_lock);
    _devices = std::move(devices);
}

std::vector<AudioDeviceInfo> FakeAudioEndpointProvider::listDevices() {
    std::lock_guard lock(_lock);
    return _devices;
}

std::unique_ptr<AudioEndpointSource> FakeAudioEndpointProvider::open(const std::string& endpointId, bool loopback) {
    std::shared_ptr<FakeEndpoint> found;
    std::shared_ptr<FakeEndpoint> fallback;
    {
        std::lock_guard lock(_lock);
        // Recorded before the lookup, so calls that end in nullptr are listed too.
        _openCalls.push_back({endpointId, loopback});
        for (const auto& endpoint : _endpoints) {
            if (endpoint->loopback != loopback) continue;
            // The loop doesn't stop at a match, so of two endpoints with the same id and flow the
            // one added last wins.
            if (!endpointId.empty() && endpoint->id == endpointId) found = endpoint;
            if (endpoint->id.empty()) fallback = endpoint;
        }
    }
    if (!found) found = fallback;  // like the system: an unknown id takes the default endpoint
    if (!found) return nullptr;
    // The provider's lock is already released, so a slow open doesn't block other callers. The
    // open counts even when failOpen refuses it after the delay.
    ++found->_opens;
    if (found->openDelay.count() > 0) std::this_thread::sleep_for(found->openDelay);
    if (found->failOpen) return nullptr;
    return std::make_unique<FakeSource>(found);
}

std::vector<FakeAudioEndpointProvider::OpenCall> FakeAudioEndpointProvider::openCalls() const {
    std::lock_guard lock(_lock);
    return _openCalls;
}

}  // namespace quillon::host::testing
