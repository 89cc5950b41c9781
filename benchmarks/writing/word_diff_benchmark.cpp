// The word diff at its size cap (500 × 500 words, the largest table it builds) and just above
// it, where it must return at once.
#include "app/features/writing/word_diff.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

QString words(int count, int seed) {
    QStringList list;
    for (int i = 0; i < count; ++i) {
        // A small vocabulary, so the texts share many words and the walk back has work to do.
        list << QStringLiteral("w%1").arg((i * 7 + seed) % 40);
    }
    return list.join(QLatin1Char(' '));
}

void BM_DiffWordsAtTheCap(benchmark::State& state) {
    const QString original = words(500, 0);
    const QString revised = words(500, 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(quillon::diffWords(original, revised));
    }
}
BENCHMARK(BM_DiffWordsAtTheCap)->Unit(benchmark::kMillisecond);

void BM_DiffWordsAboveTheCap(benchmark::State& state) {
    const QString original = words(501, 0);
    const QString revised = words(500, 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(quillon::diffWords(original, revised));
    }
}
BENCHMARK(BM_DiffWordsAboveTheCap)->Unit(benchmark::kMicrosecond);

}  // namespace
