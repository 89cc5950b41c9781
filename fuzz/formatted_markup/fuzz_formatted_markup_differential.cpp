// The tuned mark-up parser and inline scanner against the plain reference they replaced, on
// arbitrary text: the same blocks and settled point, and the same runs for every text a block
// holds and for the input itself.
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup.h"
#include "tests/app/features/floating_ui/widgets/formatted_output/formatted_markup_reference.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

void sameSpans(const QString& text) {
    require(quillon::inlineSpans(text) == quillon::reference::inlineSpans(text));
    require(quillon::titleAwareSpans(text) == quillon::reference::titleAwareSpans(text));
    require(quillon::looksLikeTitle(text) == quillon::reference::looksLikeTitle(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks UTF-8 or raw UTF-16 (to reach lone surrogates and every code unit).
    const auto* body = reinterpret_cast<const char*>(data + 1);
    const auto length = static_cast<qsizetype>(size - 1);
    const QString text = (data[0] & 1) ? QString(reinterpret_cast<const QChar*>(body), length / 2)
                                       : QString::fromUtf8(body, length);
    const quillon::FormattedMarkupParse tuned = quillon::parseFormattedMarkup(text);
    const quillon::FormattedMarkupParse plain = quillon::reference::parseFormattedMarkup(text);
    require(tuned.blocks == plain.blocks);
    require(tuned.settledBlockCount == plain.settledBlockCount && tuned.settledLength == plain.settledLength);
    sameSpans(text);
    for (const quillon::FormattedBlock& b : plain.blocks) {
        sameSpans(b.text);
        for (const QString& item : b.items) sameSpans(item);
        for (const QStringList& row : b.rows) {
            for (const QString& cell : row) sameSpans(cell);
        }
    }
    return 0;
}
