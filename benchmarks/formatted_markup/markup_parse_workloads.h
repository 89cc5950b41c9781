// The parses the mark-up benchmark times, shared with the instruction-count driver so both
// measure exactly the same work on the same text.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace quillon::bench {

// The blocks of `text`; returns how many, so the work cannot be dropped.
std::size_t parseBlocks(const QString& text);

// The blocks of UTF-8 `text`, decoded first.
std::size_t parseBlocksFromUtf8(const QByteArray& text);

// What the view computes before it draws: the blocks of UTF-8 `text` and the runs of every text
// in them. Returns the number of runs.
std::size_t parseBlocksAndInlineFromUtf8(const QByteArray& text);

#ifdef QUILLON_BENCH_MD4C
// md4c with tables, every block, span and text callback called and ignored. Returns the blocks.
std::size_t parseMd4c(const QByteArray& text);
#endif

}  // namespace quillon::bench
