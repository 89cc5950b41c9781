// Mixing of several sources on one 16 kHz timeline, and the PCM buffer's flush requests.
#include "host/logic/audio/pcm_buffer.h"
#include "host/logic/audio/pcm_mixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quillon::host {
namespace {

constexpr std::int64_t kTolerance = 480;  // 30 ms
constexpr std::int64_t kLatency = 3200;   // 200 ms
constexpr std::int64_t kPerMs = 16;

std::vector<std::int16_t> filled(std::size_t n, std::int16_t value) { return std::vector<std::int16_t>(n, value); }

std::vector<std::int16_t> ramp(std::int64_t from, std::size_t n) {
    std::vector<std::int16_t> samples(n);
    for (std::size_t i = 0; i < n; ++i) samples[i] = static_cast<std::int16_t>((from + std::int64_t(i)) % 1000);
    return samples;
}

// A microphone in 10 ms packets and a loopback in 30 ms packets, delivered in the order they
// would arrive, give one second of audio, each sample the sum of both sources at that instant.
TEST(PcmMixer, SourcesWithDifferentPacketTimingGiveOneAlignedStream) {
    PcmMixer mixer(2, kTolerance, kLatency);
    std::vector<std::int16_t> out;
    for (std::int64_t ms = 10; ms <= 1000; ms += 10) {
        // Timestamps jitter by a few milliseconds, as real ones do; within the tolerance that
        // changes nothing.
        const std::int64_t jitter = (ms / 10) % 3 - 1;
        mixer.write(0, filled(160, 1000), (ms - 10 + jitter) * kPerMs);
        if (ms % 30 == 0) mixer.write(1, ramp((ms - 30) * kPerMs, 480), (ms - 30 - jitter) * kPerMs);
        mixer.take(ms * kPerMs, out);
    }
    mixer.write(1, ramp(990 * kPerMs, 160), 990 * kPerMs);  // the loopback's last 10 ms
    mixer.drain(out);

    ASSERT_EQ(out.size(), 16000u);
    for (std::size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(out[i], 1000 + std::int64_t(i) % 1000) << "sample " << i;
    }
}

TEST(PcmMixer, SumsWithSaturation) {
    PcmMixer mixer(2, kTolerance, kLatency);
    mixer.write(0, std::vector<std::int16_t>{30000, -30000, 30000, 32767}, 0);
    mixer.write(1, std::vector<std::int16_t>{30000, -30000, -30000, 1}, 0);
    std::vector<std::int16_t> out;
    mixer.take(0, out);
    EXPECT_EQ(out, (std::vector<std::int16_t>{32767, -32768, 0, 32767}));
}

TEST(PcmMixer, SourceThatDeliversNothingHoldsTheOtherBackOnlyForTheLatency) {
    PcmMixer mixer(2, kTolerance, kLatency);
    std::vector<std::int16_t> out;
    mixer.write(0, filled(100 * kPerMs, 7), 0);
    mixer.take(100 * kPerMs, out);
    EXPECT_TRUE(out.empty());  // the other source may still be on its way

    mixer.write(0, filled(400 * kPerMs, 7), 100 * kPerMs);
    mixer.take(500 * kPerMs, out);
    EXPECT_EQ(out, filled(300 * kPerMs, 7));  // up to now less the latency, the other as silence

    mixer.drain(out);
    EXPECT_EQ(out, filled(500 * kPerMs, 7));
}

TEST(PcmMixer, SourceThatComesBackLaterIsPlacedAtItsOwnTime) {
    PcmMixer mixer(2, kTolerance, kLatency);
    std::vector<std::int16_t> out;
    mixer.write(0, filled(1000 * kPerMs, 1), 0);
    mixer.take(1000 * kPerMs, out);  // the loopback stays quiet; 800 ms go out with it as silence
    ASSERT_EQ(out.size(), std::size_t(800 * kPerMs));
    mixer.write(1, filled(100 * kPerMs, 10), 900 * kPerMs);  // playback starts at 900 ms
    mixer.drain(out);

    ASSERT_EQ(out.size(), std::size_t(1000 * kPerMs));
    EXPECT_EQ(out[900 * kPerMs - 1], 1);
    EXPECT_EQ(out[900 * kPerMs], 11);
    EXPECT_EQ(out.back(), 11);
}

TEST(PcmMixer, SourceAheadOfItsTimeIsRewound) {
    PcmMixer mixer(2, kTolerance, kLatency);
    std::vector<std::int16_t> out;
    mixer.write(0, filled(200 * kPerMs, 1), 0);
    mixer.write(1, filled(200 * kPerMs, 10), 0);
    // The next packet says it began at 100 ms, not at 200: it replaces what was buffered from there.
    mixer.write(1, filled(100 * kPerMs, 20), 100 * kPerMs);
    mixer.drain(out);

    ASSERT_EQ(out.size(), std::size_t(200 * kPerMs));
    EXPECT_EQ(out[100 * kPerMs - 1], 11);
    EXPECT_EQ(out[100 * kPerMs], 21);
    EXPECT_EQ(out.back(), 21);
}

TEST(PcmMixer, GapBeyondTheToleranceBecomesSilence) {
    PcmMixer mixer(2, kTolerance, kLatency);
    std::vector<std::int16_t> out;
    mixer.write(0, filled(300 * kPerMs, 1), 0);
    mixer.write(1, filled(100 * kPerMs, 10), 0);
    mixer.write(1, filled(100 * kPerMs, 10), 200 * kPerMs);  // 100 ms went missing
    mixer.drain(out);

    ASSERT_EQ(out.size(), std::size_t(300 * kPerMs));
    EXPECT_EQ(out[150 * kPerMs], 1);
    EXPECT_EQ(out[250 * kPerMs], 11);
}

TEST(PcmMixer, OneLiveSourcePassesThroughInOrderWhateverItsPositions) {
    PcmMixer mixer(2, kTolerance, kLatency);
    mixer.removeSource(0);  // "both" whose loopback failed: the microphone alone
    std::vector<std::int16_t> out;
    mixer.write(1, ramp(0, 500), 123456);
    mixer.take(0, out);
    mixer.write(1, ramp(500, 500), std::nullopt);
    mixer.take(0, out);
    EXPECT_EQ(out, ramp(0, 1000));
}

TEST(PcmMixer, RemovedSourceStillGivesWhatItBuffered) {
    PcmMixer mixer(2, kTolerance, kLatency);
    std::vector<std::int16_t> out;
    mixer.write(0, filled(10, 5), 0);
    mixer.write(1, filled(4, 1), 0);
    mixer.removeSource(0);
    mixer.take(0, out);
    EXPECT_EQ(out, (std::vector<std::int16_t>{6, 6, 6, 6}));
    mixer.drain(out);
    EXPECT_EQ(out, (std::vector<std::int16_t>{6, 6, 6, 6, 5, 5, 5, 5, 5, 5}));
    EXPECT_EQ(mixer.emitted(), 10);
}

TEST(PcmBuffer, AsksForOneFlushUntilItIsTaken) {
    int requests = 0;
    PcmBuffer buffer([&] { ++requests; return true; });
    buffer.append(std::vector<std::int16_t>{1, -2});
    buffer.append(std::vector<std::int16_t>{0x1234});
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(buffer.flushPending());

    EXPECT_EQ(buffer.take(), (quillon::engine::ByteList{0x01, 0x00, 0xFE, 0xFF, 0x34, 0x12}));
    EXPECT_FALSE(buffer.flushPending());
    EXPECT_TRUE(buffer.take().empty());

    buffer.append(std::vector<std::int16_t>{3});
    EXPECT_EQ(requests, 2);
}

TEST(PcmBuffer, RequestThatCannotBePostedIsTriedAgainOnTheNextAppend) {
    int requests = 0;
    bool accept = false;
    PcmBuffer buffer([&] { ++requests; return accept; });
    buffer.append(std::vector<std::int16_t>{1});
    EXPECT_FALSE(buffer.flushPending());
    accept = true;
    buffer.append(std::vector<std::int16_t>{2});
    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(buffer.flushPending());
    EXPECT_EQ(buffer.take().size(), 4u);  // nothing was lost meanwhile
}

TEST(PcmBuffer, EmptyAppendAsksNothing) {
    int requests = 0;
    PcmBuffer buffer([&] { ++requests; return true; });
    buffer.append({});
    EXPECT_EQ(requests, 0);
}

}  // namespace
}  // namespace quillon::host
