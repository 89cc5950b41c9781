// Parse throughput on the same 5 MB of answer-shaped mark-up, in MB/s: our block parser alone,
// with the UTF-8 decoding the text arrives in, and with the inline marks the view applies to
// every text; beside md4c (with tables) and cmark (CommonMark core, no tables), which parse
// blocks and inlines from UTF-8.
#include "benchmarks/formatted_markup/benchmark_markup_text.h"
#include "benchmarks/formatted_markup/markup_parse_workloads.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef QUILLON_BENCH_CMARK
#include <cmark.h>
#endif

namespace {

constexpr qsizetype kTextBytes = 5 * 1024 * 1024;
// The first passes over fresh memory (the text made, the allocator's pages first touched) run
// far slower than the rest; they are left out of the figures.
constexpr double kWarmUpSeconds = 0.2;

const QString& text() {
    static const QString value = quillon::bench::markupText(kTextBytes);
    return value;
}

const QByteArray& utf8() {
    static const QByteArray value = text().toUtf8();
    return value;
}

// Each pass frees its whole result (tens of megabytes of blocks and strings), and glibc either
// keeps those pages for the next pass or hands them back to the system and faults them in again,
// depending on where its last free chunk happens to lie: the same parser measured 18 ms or
// 130 ms a pass from one build to the next. A long-running application's heap keeps its pages,
// so the thresholds are pinned to do that, for every parser measured here.
void keepHeapPages() {
#ifdef __GLIBC__
    static const bool pinned = [] {
        constexpr int kThresholdBytes = 1 << 30;
        constexpr int kLargestMmapThresholdBytes = 32 << 20;
        mallopt(M_TRIM_THRESHOLD, kThresholdBytes);
        mallopt(M_MMAP_THRESHOLD, kLargestMmapThresholdBytes);
        return true;
    }();
    benchmark::DoNotOptimize(pinned);
#endif
}

void report(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * utf8().size());
}

void BM_QuillonBlocks(benchmark::State& state) {
    keepHeapPages();
    const QString& input = text();
    for (auto _ : state) benchmark::DoNotOptimize(quillon::bench::parseBlocks(input));
    report(state);
}
BENCHMARK(BM_QuillonBlocks)->Unit(benchmark::kMillisecond)->MinWarmUpTime(kWarmUpSeconds);

void BM_QuillonBlocksFromUtf8(benchmark::State& state) {
    keepHeapPages();
    const QByteArray& input = utf8();
    for (auto _ : state) benchmark::DoNotOptimize(quillon::bench::parseBlocksFromUtf8(input));
    report(state);
}
BENCHMARK(BM_QuillonBlocksFromUtf8)->Unit(benchmark::kMillisecond)->MinWarmUpTime(kWarmUpSeconds);

// What the view computes before it draws: the blocks and the runs of every text in them.
void BM_QuillonBlocksAndInlineFromUtf8(benchmark::State& state) {
    keepHeapPages();
    const QByteArray& input = utf8();
    for (auto _ : state) benchmark::DoNotOptimize(quillon::bench::parseBlocksAndInlineFromUtf8(input));
    report(state);
}
BENCHMARK(BM_QuillonBlocksAndInlineFromUtf8)->Unit(benchmark::kMillisecond)->MinWarmUpTime(kWarmUpSeconds);

#ifdef QUILLON_BENCH_MD4C
void BM_Md4c(benchmark::State& state) {
    keepHeapPages();
    const QByteArray& input = utf8();
    for (auto _ : state) benchmark::DoNotOptimize(quillon::bench::parseMd4c(input));
    report(state);
}
BENCHMARK(BM_Md4c)->Unit(benchmark::kMillisecond)->MinWarmUpTime(kWarmUpSeconds);
#endif

#ifdef QUILLON_BENCH_CMARK
void BM_Cmark(benchmark::State& state) {
    keepHeapPages();
    const QByteArray& input = utf8();
    for (auto _ : state) {
        cmark_node* document = cmark_parse_document(input.constData(), static_cast<std::size_t>(input.size()), CMARK_OPT_DEFAULT);
        benchmark::DoNotOptimize(document);
        cmark_node_free(document);
    }
    report(state);
}
BENCHMARK(BM_Cmark)->Unit(benchmark::kMillisecond)->MinWarmUpTime(kWarmUpSeconds);
#endif

}  // namespace
