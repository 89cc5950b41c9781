/*
 * Runs the application's block parser over formatted text and returns a count of what it found, as
 * blocks or as inline runs. The fullest path walks the parsed blocks and sends each one's texts
 * through the span parser that fits its kind. With QUILLON_BENCH_MD4C defined, md4c gives a block
 * count too, through callbacks that do almost nothing.
 */
#include "benchmarks/formatted_markup/markup_parse_workloads.h"

#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup.h"

#ifdef QUILLON_BENCH_MD4C
#include <md4c.h>
#endif

namespace quillon::bench {

std::size_t parseBlocks(const QString& text) { return parseFormattedBlocks(text).size(); }

std::size_t parseBlocksFromUtf8(const QByteArray& text) {
    return parseFormattedBlocks(QString::fromUtf8(text)).size();
}

std::size_t parseBlocksAndInlineFromUtf8(const QByteArray& text) {
    std::size_t runs = 0;
    for (const FormattedBlock& b : parseFormattedBlocks(QString::fromUtf8(text))) {
        switch (b.kind) {
        case FormattedBlockKind::paragraph:
            runs += titleAwareSpans(b.text).size();
            break;
        case FormattedBlockKind::heading:
        case FormattedBlockKind::quote:
            runs += inlineSpans(b.text).size();
            break;
        case FormattedBlockKind::bullets:
        case FormattedBlockKind::numbered:
            for (const QString& item : b.items) runs += titleAwareSpans(item).size();
            break;
        case FormattedBlockKind::table:
            // Each cell is parsed on its own, so a table of 2 rows by 3 cells makes six
            // inlineSpans calls.
            for (const QStringList& row : b.rows) {
                for (const QString& cell : row) runs += inlineSpans(cell).size();
            }
            break;
        case FormattedBlockKind::code:
            // Code is not searched for inline marks; the whole block counts as one run.
            ++runs;
            break;
        }
    }
    return runs;
}

#ifdef QUILLON_BENCH_MD4C
namespace {

// `user` is the counter handed to md_parse. Returning 0 lets the parse go on; a non-zero value
// would abort it.
int countBlock(MD_BLOCKTYPE, void*, void* user) {
    ++*static_cast<std::size_t*>(user);
    return 0;
}
int ignoreBlock(MD_BLOCKTYPE, void*, void*) { return 0; }
int ignoreSpan(MD_SPANTYPE, void*, void*) { return 0; }
int ignoreText(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void*) { return 0; }

}  // namespace

std::size_t parseMd4c(const QByteArray& text) {
    MD_PARSER parser{};
    parser.abi_version = 0;
    parser.flags = MD_FLAG_TABLES;
    parser.enter_block = countBlock;
    parser.leave_block = ignoreBlock;
    parser.enter_span = ignoreSpan;
    parser.leave_span = ignoreSpan;
    parser.text = ignoreText;
    std::size_t blocks = 0;
    md_parse(text.constData(), static_cast<MD_SIZE>(text.size()), &parser, &blocks);
    return blocks;
}
#endif

}  // namespace quillon::bench
