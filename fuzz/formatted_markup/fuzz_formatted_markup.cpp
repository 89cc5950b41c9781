// The mark-up parser on arbitrary text: it accepts everything, its blocks keep the shape the
// view relies on, CR LF line ends parse like LF, a text streamed in pieces gives the same
// blocks as the whole text at every step, and the inline marks of every block text are found
// without failing.
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup_stream.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using quillon::FormattedBlock;
using quillon::FormattedBlockKind;

// Streaming re-checks the whole text after every piece; beyond this the check costs more than
// it finds.
constexpr qsizetype kMaxStreamCheckChars = 4096;

void require(bool condition) {
    if (!condition) std::abort();
}

void checkSpans(const QString& text) {
    for (const auto& spans : {quillon::inlineSpans(text), quillon::titleAwareSpans(text)}) {
        require(!spans.empty());
        qsizetype total = 0;
        for (const auto& span : spans) total += span.text.size();
        // Markers are dropped and ": " replaces the white space after a title; nothing is added.
        require(total <= text.size());
    }
}

void checkShape(const std::vector<FormattedBlock>& blocks) {
    for (const FormattedBlock& b : blocks) {
        const bool list = b.kind == FormattedBlockKind::bullets || b.kind == FormattedBlockKind::numbered;
        require(b.kind == FormattedBlockKind::heading ? b.level >= 1 && b.level <= 3 : b.level == 1);
        require(list ? !b.items.isEmpty() : b.items.isEmpty());
        require(b.kind == FormattedBlockKind::table ? !b.rows.isEmpty() : b.rows.isEmpty());
        require(!(list || b.kind == FormattedBlockKind::table) || b.text.isEmpty());
        for (const auto& row : b.rows) require(!row.isEmpty());
        checkSpans(b.text);
        for (const auto& item : b.items) checkSpans(item);
        for (const auto& row : b.rows) {
            for (const auto& cell : row) checkSpans(cell);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks how the rest is read (UTF-8, or raw UTF-16 to reach lone surrogates
    // and every code unit) and seeds where the stream is cut.
    const std::uint8_t mode = data[0];
    const auto* body = reinterpret_cast<const char*>(data + 1);
    const auto length = static_cast<qsizetype>(size - 1);
    const QString text = (mode & 1) ? QString(reinterpret_cast<const QChar*>(body), length / 2)
                                    : QString::fromUtf8(body, length);

    const std::vector<FormattedBlock> blocks = quillon::parseFormattedBlocks(text);
    checkShape(blocks);

    if (!text.contains(u'\r')) {
        QString crlf = text;
        crlf.replace(u'\n', QStringLiteral("\r\n"));
        require(quillon::parseFormattedBlocks(crlf) == blocks);
    }

    quillon::FormattedMarkupStream stream;
    const bool everyStep = text.size() <= kMaxStreamCheckChars;
    std::uint32_t cut = mode | 1u;
    for (qsizetype at = 0; at < text.size();) {
        cut = cut * 1103515245u + 12345u;
        const qsizetype piece = 1 + static_cast<qsizetype>((cut >> 16) % 17);
        const qsizetype take = std::min(piece, text.size() - at);
        const std::vector<FormattedBlock> before = stream.blocks();
        const qsizetype firstChanged = stream.append(QStringView(text).sliced(at, take));
        at += take;
        require(firstChanged <= static_cast<qsizetype>(before.size()));
        for (qsizetype i = 0; i < firstChanged; ++i) require(stream.blocks()[static_cast<std::size_t>(i)] == before[static_cast<std::size_t>(i)]);
        if (everyStep) require(stream.blocks() == quillon::parseFormattedBlocks(stream.text()));
    }
    require(stream.blocks() == blocks);
    return 0;
}
