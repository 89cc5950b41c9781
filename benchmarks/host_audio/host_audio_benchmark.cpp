// Real-time factor of the capture path's portable work for an hour of audio: the
// "realtime_factor" counter is seconds of audio handled per second of CPU, so 1 means it just
// keeps up and the capture threads need 1/RTF of a core.
#include "host/logic/audio/packet_converter.h"
#include "host/logic/audio/pcm_buffer.h"
#include "host/logic/audio/pcm_level.h"
#include "host/logic/audio/pcm_mixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace quillon::host;

constexpr int kPacketMs = 10;
constexpr std::int64_t kPacketsPerMinute = 60'000 / kPacketMs;
constexpr std::uint32_t kFramesPer10ms48k = 480;
constexpr std::size_t kSamplesPer10ms16k = 160;

WaveFormat float48kStereo() {
    WaveFormat f;
    f.formatTag = kWaveFormatIeeeFloat;
    f.channels = 2;
    f.sampleRate = 48000;
    f.bitsPerSample = 32;
    f.blockAlign = 8;
    return f;
}

// One 10 ms packet of a 440 Hz tone in both channels.
std::vector<std::uint8_t> tonePacket48kStereoFloat() {
    std::vector<float> samples;
    for (std::uint32_t i = 0; i < kFramesPer10ms48k; ++i) {
        const float v = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * float(i) / 48000.0f);
        samples.push_back(v);
        samples.push_back(-v);
    }
    std::vector<std::uint8_t> bytes(samples.size() * sizeof(float));
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

void reportRealTime(benchmark::State& state, std::int64_t minutes) {
    state.counters["realtime_factor"] =
        benchmark::Counter(double(minutes) * 60.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// What one loopback thread does per packet: convert, then the level.
void BM_ConvertFloat48kStereo(benchmark::State& state) {
    const std::int64_t minutes = state.range(0);
    const auto packet = tonePacket48kStereoFloat();
    std::vector<std::int16_t> out;
    out.reserve(kSamplesPer10ms16k * 2);
    for (auto _ : state) {
        auto converter = PacketConverter::create(float48kStereo());
        int level = 0;
        for (std::int64_t p = 0; p < minutes * kPacketsPerMinute; ++p) {
            out.clear();
            converter->convert(packet, kFramesPer10ms48k, out);
            level = pcmLevel(out);
        }
        benchmark::DoNotOptimize(level);
    }
    reportRealTime(state, minutes);
}
BENCHMARK(BM_ConvertFloat48kStereo)->Arg(60)->Unit(benchmark::kMillisecond);

// Two sources of 16 kHz samples, interleaved packet by packet, mixed and emitted.
void BM_MixTwoSources(benchmark::State& state) {
    const std::int64_t minutes = state.range(0);
    const std::vector<std::int16_t> a(kSamplesPer10ms16k, 12000);
    const std::vector<std::int16_t> b(kSamplesPer10ms16k, -7000);
    std::vector<std::int16_t> out;
    for (auto _ : state) {
        PcmMixer mixer(2, 480, 3200);
        std::int64_t position = 0;
        std::size_t emitted = 0;
        for (std::int64_t p = 0; p < minutes * kPacketsPerMinute; ++p) {
            mixer.write(0, a, position);
            mixer.write(1, b, position);
            position += std::int64_t(kSamplesPer10ms16k);
            out.clear();
            mixer.take(position, out);
            emitted += out.size();
        }
        benchmark::DoNotOptimize(emitted);
    }
    reportRealTime(state, minutes);
}
BENCHMARK(BM_MixTwoSources)->Arg(60)->Unit(benchmark::kMillisecond);

// "both" end to end: the loopback converted from 48 kHz stereo float, a 16 kHz microphone, the
// mix, and the bytes appended to the delivery buffer (taken every 100 ms, as flushes would).
void BM_ConvertMixAndBufferBoth(benchmark::State& state) {
    const std::int64_t minutes = state.range(0);
    const auto loopbackPacket = tonePacket48kStereoFloat();
    WaveFormat mic;
    const std::vector<std::int16_t> micSamples(kSamplesPer10ms16k, 900);
    std::vector<std::uint8_t> micPacket(micSamples.size() * 2);
    std::memcpy(micPacket.data(), micSamples.data(), micPacket.size());
    std::vector<std::int16_t> converted;
    std::vector<std::int16_t> mixed;
    for (auto _ : state) {
        auto loopback = PacketConverter::create(float48kStereo());
        auto microphone = PacketConverter::create(mic);
        PcmMixer mixer(2, 480, 3200);
        PcmBuffer buffer([] { return true; });
        std::int64_t position = 0;
        std::size_t delivered = 0;
        for (std::int64_t p = 0; p < minutes * kPacketsPerMinute; ++p) {
            converted.clear();
            loopback->convert(loopbackPacket, kFramesPer10ms48k, converted);
            mixer.write(0, converted, position);
            converted.clear();
            microphone->convert(micPacket, std::uint32_t(kSamplesPer10ms16k), converted);
            mixer.write(1, converted, position);
            position += std::int64_t(kSamplesPer10ms16k);
            mixed.clear();
            mixer.take(position, mixed);
            buffer.append(mixed);
            if (p % 10 == 9) delivered += buffer.take().size();
        }
        benchmark::DoNotOptimize(delivered);
    }
    reportRealTime(state, minutes);
}
BENCHMARK(BM_ConvertMixAndBufferBoth)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace
