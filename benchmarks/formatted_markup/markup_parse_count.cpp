// One parse of the benchmark's 5 MB text, for counting instructions rather than timing them: on
// a shared machine wall-clock figures swing twofold between runs, instruction counts do not.
//
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='quillon::bench::parse*'
//   markup_parse_count blocks|blocks-utf8|inline|md4c [passes]
//
// Only the parse functions are counted, so making the text is left out; the count covers all
// `passes` (default 2), each parsing the whole text once.
#include "benchmarks/formatted_markup/benchmark_markup_text.h"
#include "benchmarks/formatted_markup/markup_parse_workloads.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv) {
    constexpr qsizetype kTextBytes = 5 * 1024 * 1024;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s blocks|blocks-utf8|inline|md4c [passes]\n", argv[0]);
        return 2;
    }
#ifdef __GLIBC__
    // As in the benchmark: the heap keeps its pages between passes, as a long-running
    // application's does, instead of handing them back and faulting them in again.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
    const char* mode = argv[1];
    const int passes = argc > 2 ? std::atoi(argv[2]) : 2;
    const QString text = quillon::bench::markupText(kTextBytes);
    const QByteArray utf8 = text.toUtf8();
    std::size_t result = 0;
    for (int i = 0; i < passes; ++i) {
        if (std::strcmp(mode, "blocks") == 0) {
            result += quillon::bench::parseBlocks(text);
        } else if (std::strcmp(mode, "blocks-utf8") == 0) {
            result += quillon::bench::parseBlocksFromUtf8(utf8);
        } else if (std::strcmp(mode, "inline") == 0) {
            result += quillon::bench::parseBlocksAndInlineFromUtf8(utf8);
#ifdef QUILLON_BENCH_MD4C
        } else if (std::strcmp(mode, "md4c") == 0) {
            result += quillon::bench::parseMd4c(utf8);
#endif
        } else {
            std::fprintf(stderr, "unknown mode %s\n", mode);
            return 2;
        }
    }
    std::printf("%s: %zu over %d passes of %lld bytes\n", mode, result, passes, static_cast<long long>(utf8.size()));
    return 0;
}
