// An in-process stand-in for the system's audio endpoints: tests declare endpoints (capture
// devices and render devices whose loopback can be captured), push packets into them and set
// the clock; the capture threads open and read them exactly as they would the real ones.
//
// Thread-safe: the test thread pushes and inspects while capture threads open and read.
#pragma once

#include "host/logic/audio/audio_endpoint_provider.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillon::host::testing {

// Bytes of little-endian samples, as an endpoint's buffer holds them.
template <typename T>
std::vector<std::uint8_t> bytesOf(const std::vector<T>& samples) {
    std::vector<std::uint8_t> bytes(samples.size() * sizeof(T));
    if (!samples.empty()) std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// Packed 24-bit samples from values in the 24-bit range.
std::vector<std::uint8_t> int24Bytes(const std::vector<std::int32_t>& samples);

WaveFormat pcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);
WaveFormat floatFormat(std::uint16_t channels, std::uint32_t rate);

// The 16-bit little-endian samples of PCM bytes.
std::vector<std::int16_t> samplesOf(const std::vector<std::uint8_t>& bytes);

inline constexpr std::int64_t kTicksPerMs = 10'000;

class FakeEndpoint {
public:
    struct Packet {
        std::vector<std::uint8_t> bytes;
        std::uint32_t frames = 0;
        bool silent = false;
        std::optional<std::int64_t> timestamp;
    };

    FakeEndpoint(std::string id, bool loopback, WaveFormat format) : id(std::move(id)), loopback(loopback), format(format) {}

    const std::string id;
    const bool loopback;
    const WaveFormat format;
    // Failure points, set before the capture opens the endpoint.
    bool failOpen = false;
    bool failStart = false;
    std::chrono::milliseconds openDelay{0};

    // Queues a packet; frames default to bytes / blockAlign.
    void push(std::vector<std::uint8_t> bytes, std::optional<std::int64_t> timestamp = std::nullopt,
              bool silent = false, std::optional<std::uint32_t> frames = std::nullopt);

    // While held, the reader finds no packets: they stay in the endpoint, as if recorded but not
    // yet read.
    void holdPackets(bool held) { _held.store(held); }

    std::size_t queued() const;
    // How many times a reader found the queue empty: once it has grown by two after a push, the
    // capture thread has consumed what was queued and polled again.
    int emptyPolls() const { return _emptyPolls.load(); }
    // Waits (bounded) until the queue is empty and the reader has polled `polls` more times.
    bool waitUntilDrained(int polls = 2, std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) const;

    bool started() const { return _started.load(); }
    bool stopped() const { return _stopped.load(); }
    int opens() const { return _opens.load(); }
    // True while a stream of this endpoint exists (opened and not yet destroyed).
    bool open() const { return _live.load() > 0; }

private:
    friend class FakeAudioEndpointProvider;
    friend class FakeSource;

    mutable std::mutex _lock;
    std::deque<Packet> _packets;
    std::atomic<int> _emptyPolls{0};
    std::atomic<bool> _held{false};
    std::atomic<bool> _started{false};
    std::atomic<bool> _stopped{false};
    std::atomic<int> _opens{0};
    std::atomic<int> _live{0};
};

class FakeAudioEndpointProvider : public AudioEndpointProvider {
public:
    // A capture endpoint, or (loopback) a render endpoint whose output can be captured; an empty
    // id makes it the default of its flow.
    std::shared_ptr<FakeEndpoint> addEndpoint(std::string id, bool loopback, WaveFormat format);
    void setDevices(std::vector<AudioDeviceInfo> devices);
    void setNow(std::int64_t ticks) { _now.store(ticks); }
    void advanceMs(std::int64_t ms) { _now.fetch_add(ms * kTicksPerMs); }

    std::vector<AudioDeviceInfo> listDevices() override;
    std::unique_ptr<AudioEndpointSource> open(const std::string& endpointId, bool loopback) override;
    std::int64_t nowTicks() const override { return _now.load(); }

    struct OpenCall {
        std::string id;
        bool loopback;
        friend bool operator==(const OpenCall&, const OpenCall&) = default;
    };
    std::vector<OpenCall> openCalls() const;

private:
    mutable std::mutex _lock;
    std::vector<std::shared_ptr<FakeEndpoint>> _endpoints;
    std::vector<AudioDeviceInfo> _devices;
    std::vector<OpenCall> _openCalls;
    std::atomic<std::int64_t> _now{1'000'000'000};
};

}  // namespace quillon::host::testing
