// An hour of 16 kHz mono PCM (115.2 MB) in 3200-byte chunks, the 100 ms the host sends at a
// time, through the local WAV copy to a temporary folder, and how much the resident memory
// grows meanwhile (counter peak_growth_MiB: VmHWM after resetting it, less VmRSS before). Goal:
// under 4 MiB, since the copy holds no more than its write buffer.
//
// The second benchmark keeps every chunk in memory and writes pcm16Wav of them all at the stop,
// as a recorder holding the whole recording would: its growth, about twice the audio (the
// chunks plus the joined file image), shows what streaming saves.
#include "app/features/meeting_notetaker/local_wav_copy.h"
#include "app/features/meeting_notetaker/pcm16_wav.h"
#include "benchmarks/support/process_status.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace quillon;

constexpr int kChunkBytes = 3200;
constexpr std::int64_t kHourBytes = 3600LL * kPcmBytesPerSecond;
constexpr double kMiB = 1024.0 * 1024.0;

using bench::resetPeak;
using bench::processStatusBytes;

QByteArray chunkOf(int seed) {
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    for (int i = 0; i < kChunkBytes; ++i) chunk[i] = static_cast<char>((i * 31 + seed) & 0xFF);
    return chunk;
}

// Runs `record` once an iteration on a fresh folder and reports the largest peak growth.
template <typename Record>
void measure(benchmark::State& state, Record record) {
    // A few distinct chunks, made before the measurement, stand in for the host's events.
    const std::vector<QByteArray> chunks = {chunkOf(1), chunkOf(2), chunkOf(3), chunkOf(4)};
    double peakGrowth = 0;
    for (auto _ : state) {
        QTemporaryDir folder;
        if (!folder.isValid()) throw std::runtime_error("no temporary folder");
        resetPeak();
        const double before = processStatusBytes("VmRSS");
        const qint64 fileBytes = record(folder.path(), chunks);
        peakGrowth = std::max(peakGrowth, processStatusBytes("VmHWM") - before);
        if (fileBytes != kWavHeaderBytes + kHourBytes) throw std::runtime_error("the copy is incomplete");
    }
    state.counters["peak_growth_MiB"] = peakGrowth / kMiB;
    state.counters["audio_MiB"] = static_cast<double>(kHourBytes) / kMiB;
    state.SetBytesProcessed(state.iterations() * kHourBytes);
}

void BM_HourStreamedToDisk(benchmark::State& state) {
    measure(state, [](const QString& folder, const std::vector<QByteArray>& chunks) {
        LocalWavCopy copy(QStringLiteral("hour"), folder);
        for (std::int64_t i = 0; i < kHourBytes / kChunkBytes; ++i) {
            copy.append(chunks[static_cast<std::size_t>(i) % chunks.size()]);
        }
        const LocalWavCopy::Outcome outcome = copy.finish();
        if (outcome.failed) throw std::runtime_error("the copy failed");
        return QFile(outcome.path).size();
    });
}
BENCHMARK(BM_HourStreamedToDisk)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_HourHeldInMemoryUntilTheStop(benchmark::State& state) {
    measure(state, [](const QString& folder, const std::vector<QByteArray>& chunks) {
        std::vector<QByteArray> held;
        for (std::int64_t i = 0; i < kHourBytes / kChunkBytes; ++i) {
            // A deep copy, as each event arrives in a buffer of its own.
            const QByteArray& chunk = chunks[static_cast<std::size_t>(i) % chunks.size()];
            held.emplace_back(chunk.constData(), chunk.size());
        }
        QByteArray joined;
        joined.reserve(static_cast<qsizetype>(kHourBytes));
        for (const QByteArray& chunk : held) joined.append(chunk);
        QFile file(folder + QStringLiteral("/hour.wav"));
        if (!file.open(QIODevice::WriteOnly) || file.write(pcm16Wav(joined)) < 0) {
            throw std::runtime_error("cannot write the file");
        }
        file.close();
        return file.size();
    });
}
BENCHMARK(BM_HourHeldInMemoryUntilTheStop)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
