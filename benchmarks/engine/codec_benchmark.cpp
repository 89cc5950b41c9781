/*
 * Measures how fast StandardMessageCodec encodes and decodes two contrasting values: one large
 * byte list, where bulk copying dominates, and a map of many small entries, where the work is per
 * entry. The value is built first and passed to a shared encode or decode loop, so building it is
 * not timed. Throughput is counted in encoded wire bytes in both directions, which keeps the
 * figures for one value comparable.
 */
#include "engine/core/standard_codec.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace quillon::engine;

constexpr std::size_t kByteListSize = 1 << 20;  // 1 MiB
constexpr int kMapEntries = 10000;

EncodableValue byteList() {
    ByteList bytes(kByteListSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The cast keeps the product modulo 256, so i = 9 gives 279 and stores 23. As 31 is odd,
        // all 256 byte values occur before the pattern repeats.
        bytes[i] = static_cast<std::uint8_t>(i * 31);
    }
    return bytes;
}

// String keys with a mix of value kinds, as a selection context or an option table has.
EncodableValue wideMap() {
    EncodableMap map;
    for (int i = 0; i < kMapEntries; ++i) {
        std::string key = "key-" + std::to_string(i);
        switch (i % 4) {
        case 0:
            map.emplace(key, std::int32_t{i});
            break;
        case 1:
            map.emplace(key, "value " + std::to_string(i));
            break;
        case 2:
            map.emplace(key, i * 0.5);
            break;
        default:
            // Only i % 4 == 3 gets here, so i % 8 is 3 or 7 and the flag alternates: true for 3,
            // false for 7, true for 11.
            map.emplace(key, i % 8 == 3);
            break;
        }
    }
    return map;
}

void encode(benchmark::State& state, const EncodableValue& value) {
    std::size_t encodedSize = 0;
    for (auto _ : state) {
        ByteList wire = StandardMessageCodec::encode(value);
        // Kept outside the loop because wire is gone after each pass; every pass encodes the same
        // value, so the last size stands for all.
        encodedSize = wire.size();
        benchmark::DoNotOptimize(wire.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encodedSize));
}

void decode(benchmark::State& state, const EncodableValue& value) {
    const ByteList wire = StandardMessageCodec::encode(value);
    for (auto _ : state) {
        auto decoded = StandardMessageCodec::decode(wire);
        if (!decoded) {
            // Leaving the loop early is allowed only after SkipWithError; the run is then reported
            // as an error without a throughput.
            state.SkipWithError(decoded.error.c_str());
            return;
        }
        benchmark::DoNotOptimize(decoded.value->index());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * wire.size()));
}

// The floor for decoding bulk bytes: one new buffer made from the wire's range. A decode far
// slower than this does more than one pass over the bytes.
void BM_CopyByteList1MiB(benchmark::State& state) {
    // Copies the encoded form, not the bare list, so it handles exactly as many bytes as the
    // decode it is compared with.
    const ByteList wire = StandardMessageCodec::encode(byteList());
    for (auto _ : state) {
        std::vector<std::uint8_t> copy(wire.begin(), wire.end());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * wire.size()));
}

void BM_EncodeByteList1MiB(benchmark::State& state) { encode(state, byteList()); }
void BM_DecodeByteList1MiB(benchmark::State& state) { decode(state, byteList()); }
void BM_EncodeMap10000(benchmark::State& state) { encode(state, wideMap()); }
void BM_DecodeMap10000(benchmark::State& state) { decode(state, wideMap()); }

BENCHMARK(BM_EncodeByteList1MiB);
BENCHMARK(BM_DecodeByteList1MiB);
BENCHMARK(BM_CopyByteList1MiB);
BENCHMARK(BM_EncodeMap10000);
BENCHMARK(BM_DecodeMap10000);

}  // namespace
