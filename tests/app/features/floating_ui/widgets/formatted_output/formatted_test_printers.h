// gtest printers for the mark-up records, so a failed comparison shows the blocks and runs.
#pragma once

#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup.h"

#include <ostream>

namespace quillon {

inline void printQuoted(const QString& text, std::ostream* os) {
    *os << '"';
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
            *os << static_cast<char>(c.unicode());
        } else {
            *os << "\\u" << std::hex << static_cast<int>(c.unicode()) << std::dec;
        }
    }
    *os << '"';
}

inline void PrintTo(const FormattedBlock& block, std::ostream* os) {
    // Indexed by the enum's numeric value, so the names must stay in the declaration order of
    // FormattedBlockKind, and a new kind needs its entry here.
    static const char* const kinds[] = {"heading", "paragraph", "bullets", "numbered", "table", "code", "quote"};
    *os << kinds[static_cast<int>(block.kind)];
    if (block.kind == FormattedBlockKind::heading) *os << block.level;
    *os << ' ';
    printQuoted(block.text, os);
    for (const auto& item : block.items) {
        *os << " [";
        printQuoted(item, os);
        *os << ']';
    }
    for (const auto& row : block.rows) {
        *os << " {";
        for (const auto& cell : row) {
            printQuoted(cell, os);
            *os << ' ';
        }
        *os << '}';
    }
}

inline void PrintTo(const InlineSpan& span, std::ostream* os) {
    // Follows the order of the mark enum in the same way.
    static const char* const marks[] = {"none", "bold", "italic", "code", "link"};
    *os << marks[static_cast<int>(span.mark)] << ' ';
    printQuoted(span.text, os);
}

}  // namespace quillon
