// Parse throughput on the same 5 MB of answer-shaped mark-up, in MB/s: our block parser alone,
// with the UTF-8 decoding the text arrives in, and with the inline marks the view applies to
// every text; beside md4c (with tables) and cmark (CommonMark core, no tables), which parse
// blocks and inlines from UTF-8.
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup.h"
#include "benchmarks/formatted_markup/benchmark_markup_text.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef QUILLON_BENCH_MD4C
#include <md4c.h>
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
    for (auto _ : state) benchmark::DoNotOptimize(quillon::parseFormattedBlocks(input));
    report(state);
}
BENCHMARK(BM_QuillonBlocks)->Unit(benchmark::kMillisecond)->MinWarmUpTime(kWarmUpSeconds);

void BM_QuillonBlocksFromUtf8(benchmark::State& state) {
    keepHeapPages();
    const QByteArray& input = utf8();
    for (auto _ : state) benchmark::DoNotOptimize(quillon::parseFormattedBlocks(QString::fromUtf8(input)));
    report(state);
}
BENCHMARK(BM_QuillonBlocksFromUtf8)->Unit(benchmark::kMillisecond)->MinWarmUpTime(kWarmUpSeconds);

// What the view computes before it draws: the blocks and the runs of every text in them.
void BM_QuillonBlocksAndInlineFromUtf8(benchmark::State& state) {
    keepHeapPages();
    using quillon::FormattedBlockKind;
    const QByteArray& input = utf8();
    for (auto _ : state) {
        std::size_t runs = 0;
        for (const quillon::FormattedBlock& b : quillon::parseFormattedBlocks(QString::fromUtf8(input))) {
            switch (b.kind) {
            case FormattedBlockKind::paragraph:
                runs += quillon::titleAwareSpans(b.text).size();
                break;
            case FormattedBlockKind::heading:
            case FormattedBlockKind::quote:
                runs += quillon::inlineSpans(b.text).size();
                break;
            case FormattedBlockKind::bullets:
            case FormattedBlockKind::numbered:
                for (const QString& item : b.items) runs += quillon::titleAwareSpans(item).size();
                break;
            case FormattedBlockKind::table:
                for (const QStringList& row : b.rows) {
                    for (const QString& cell : row) runs += quillon::inlineSpans(cell).size();
                }
                break;
            case FormattedBlockKind::code:
                ++runs;
                break;
            }
        }
        benchmark::DoNotOptimize(runs);
    }
    report(state);
}
BENCHMARK(BM_QuillonBlocksAndInlineFromUtf8)->Unit(benchmark::kMillisecond)->MinWarmUpTime(kWarmUpSeconds);

#ifdef QUILLON_BENCH_MD4C
int countBlock(MD_BLOCKTYPE, void*, void* user) {
    ++*static_cast<std::size_t*>(user);
    return 0;
}
int ignoreBlock(MD_BLOCKTYPE, void*, void*) { return 0; }
int ignoreSpan(MD_SPANTYPE, void*, void*) { return 0; }
int ignoreText(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void*) { return 0; }

void BM_Md4c(benchmark::State& state) {
    keepHeapPages();
    const QByteArray& input = utf8();
    MD_PARSER parser{};
    parser.abi_version = 0;
    parser.flags = MD_FLAG_TABLES;
    parser.enter_block = countBlock;
    parser.leave_block = ignoreBlock;
    parser.enter_span = ignoreSpan;
    parser.leave_span = ignoreSpan;
    parser.text = ignoreText;
    for (auto _ : state) {
        std::size_t blocks = 0;
        md_parse(input.constData(), static_cast<MD_SIZE>(input.size()), &parser, &blocks);
        benchmark::DoNotOptimize(blocks);
    }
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
