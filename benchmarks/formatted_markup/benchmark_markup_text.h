// Mark-up texts shaped like backend answers (headings, paragraphs with inline marks, lists,
// tables, code, quotes), built deterministically so every run and every parser sees the same.
#pragma once

#include <QString>

namespace quillon::bench {

// At least `minimumUtf8Bytes` of mark-up, whole sections only.
QString markupText(qsizetype minimumUtf8Bytes);

}  // namespace quillon::bench
