#include "app/features/floating_ui/widgets/formatted_output/formatted_output_block_list.h"

#include "app/features/floating_ui/widgets/formatted_output/formatted_output_block_view.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_table_view.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_text_label.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace quillon {

namespace {

// The window of block views reaches this far past what is shown, either side: a short result
// fits in it whole, and a block view is ready before the wheel or the scroll bar brings it in.
constexpr int kOverscanPx = 2000;
constexpr std::size_t kSpareViews = 8;
// Room the card of a code block and the bar of a quote take from their text, and a list's marker.
constexpr int kCodeInset = 2 * FormattedBlockView::kCodePadding + 2;
constexpr int kQuoteInset = FormattedBlockView::kQuoteBarWidth + FormattedBlockView::kQuotePadding;
constexpr int kMarkerInset = FormattedBlockView::kNumberColumnWidth;
// A block whose text, or whose items' or rows' texts, add up to more than this, or with more items
// or rows than a piece holds, is shown in pieces: laying out a few megabytes in one text took
// seconds and hundreds of megabytes, for the screenful anyone sees of it, while a text up to this
// lays out whole in a few tens of milliseconds.
constexpr int kCutLength = 131'072;
// The length a piece of text aims at, how far back from there a cut looks for a white space (a
// line end in code) to cut at, and the most items or rows in a piece.
constexpr int kPieceLength = 4'096;
constexpr int kBreakLook = 512;
constexpr int kMostPieceParts = 64;
// The most items or rows a list or table shows whole.
constexpr int kMostWholeParts = 512;

// Where the piece of a text of `length` characters that begins at `from` ends: after a break
// (`isBreak` of the character before) near kPieceLength on, else at kPieceLength, never between
// the two halves of a surrogate pair.
template <typename CharAt, typename IsBreak>
int pieceEnd(int from, int length, const CharAt& charAt, const IsBreak& isBreak) {
    const int target = from + kPieceLength;
    if (target >= length) return length;
    for (int at = target; at > from + 1 && at > target - kBreakLook; --at) {
        if (isBreak(charAt(at - 1))) return at;
    }
    return charAt(target - 1).isHighSurrogate() ? target - 1 : target;
}

// Pieces of the parts of a list or table: up to kMostPieceParts of them, or fewer when their
// texts reach kPieceLength. Returns where each piece ends, or nothing for a block small enough
// to show whole.
template <typename Parts, typename LengthOf>
std::vector<int> partPieceEnds(const Parts& parts, const LengthOf& lengthOf) {
    qsizetype total = 0;
    for (const auto& part : parts) total += lengthOf(part);
    const auto count = static_cast<int>(parts.size());
    if (count <= kMostWholeParts && total <= kCutLength) return {};
    std::vector<int> ends;
    int inPiece = 0;
    qsizetype length = 0;
    for (int i = 0; i < count; ++i) {
        ++inPiece;
        length += lengthOf(parts[i]);
        if (inPiece == kMostPieceParts || length >= kPieceLength || i + 1 == count) {
            ends.push_back(i + 1);
            inPiece = 0;
            length = 0;
        }
    }
    return ends;
}

// Counts the lines of a piece of code and finds its longest.
void measureLines(QStringView code, int& lines, int& longestLine) {
    lines = 0;
    longestLine = 0;
    for (const QStringView line : code.tokenize(u'\n')) {
        ++lines;
        longestLine = std::max(longestLine, static_cast<int>(line.size()));
    }
}

qsizetype rowLength(const QStringList& row) {
    qsizetype length = 0;
    for (const QString& cell : row) length += cell.size();
    return length;
}

// Lines a text of `length` characters takes at `width`, at least one.
int linesFor(qsizetype length, double charWidth, int width) {
    const double perLine = std::max(1.0, std::floor(std::max(1, width) / std::max(1.0, charWidth)));
    return std::max(1, static_cast<int>(std::ceil(static_cast<double>(length) / perLine)));
}

}  // namespace

FormattedBlockList::FormattedBlockList(const std::vector<FormattedBlock>& blocks, QWidget* parent)
    : VirtualRowList({.maxSpareRows = kSpareViews,
                      .rowGap = 0,
                      .minOverscan = kOverscanPx,
                      .clipToEnclosingAreas = true},
                     parent),
      _blocks(blocks) {
    // The list only grows at its bottom while a result streams: a resize repaints only what is new.
    setAttribute(Qt::WA_StaticContents);
}

void FormattedBlockList::blocksChangedFrom(qsizetype first) {
    forgetEstimatedSums();
    first = std::clamp<qsizetype>(first, 0, static_cast<qsizetype>(_firstPiece.size()) - 1);
    cutFrom(first);
    replaceEntriesFrom(_firstPiece[static_cast<std::size_t>(first)], static_cast<int>(_pieces.size()));
}

void FormattedBlockList::blocksReplaced(const std::vector<FormattedBlock>& before) {
    forgetEstimatedSums();
    const std::vector<Piece> pieces = _pieces;
    cutFrom(0);
    const auto count = static_cast<int>(_pieces.size());
    replaceEntries(
        count, [count](int old) { return old < count ? old : -1; },
        [&](int old, int now) {
            const Piece& was = pieces[static_cast<std::size_t>(old)];
            const auto block = static_cast<std::size_t>(was.block);
            return was == _pieces[static_cast<std::size_t>(now)] && block < before.size() &&
                   before[block] == _blocks[block];
        });
}

void FormattedBlockList::cutFrom(qsizetype first) {
    const auto kept = static_cast<std::size_t>(first);
    _pieces.resize(static_cast<std::size_t>(_firstPiece[kept]));
    _firstPiece.resize(kept + 1);
    std::erase_if(_cutTexts, [first](const auto& entry) { return entry.first >= first; });
    // Most blocks are one piece. Only a new text reserves: while a result streams, the rows grow
    // by the vector's own steps.
    if (first == 0) {
        _pieces.reserve(_blocks.size());
        _firstPiece.reserve(_blocks.size() + 1);
    }
    for (auto i = static_cast<int>(first); i < static_cast<int>(_blocks.size()); ++i) {
        cut(i);
        _firstPiece.push_back(static_cast<int>(_pieces.size()));
    }
}

void FormattedBlockList::cut(int index) {
    const FormattedBlock& block = _blocks[static_cast<std::size_t>(index)];
    const auto addPieces = [&](const std::vector<int>& ends) {
        if (ends.empty()) {
            _pieces.push_back({.block = index});
            return;
        }
        int from = 0;
        for (const int end : ends) {
            _pieces.push_back({.block = index, .from = from, .to = end});
            from = end;
        }
    };
    switch (block.kind) {
    case FormattedBlockKind::heading:
    case FormattedBlockKind::paragraph:
    case FormattedBlockKind::quote: {
        if (block.text.size() <= kCutLength) {
            _pieces.push_back({.block = index});
            return;
        }
        // The marks of the whole text, so one that begins in a piece and ends in a later one is
        // drawn as it would be in one text; the pieces cut the text the runs show.
        InlineSpans spans =
            block.kind == FormattedBlockKind::paragraph ? titleAwareSpans(block.text) : inlineSpans(block.text);
        std::vector<int> starts{0};
        for (const InlineSpan& span : spans) starts.push_back(starts.back() + static_cast<int>(span.text.size()));
        const auto charAt = [&](int at) {
            const auto span = std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1;
            return spans[span].text[at - starts[static_cast<std::size_t>(span)]];
        };
        std::vector<int> ends;
        for (int from = 0; from < starts.back(); from = ends.back()) {
            ends.push_back(pieceEnd(from, starts.back(), charAt, [](QChar c) { return c.isSpace(); }));
        }
        addPieces(ends);
        _cutTexts.emplace(index, CutText{.spans = std::move(spans), .starts = std::move(starts)});
        return;
    }
    case FormattedBlockKind::code: {
        if (block.text.size() <= kCutLength) {
            Piece& whole = _pieces.emplace_back(Piece{.block = index});
            measureLines(block.text, whole.lines, whole.longestLine);
            return;
        }
        // Cut at line ends, which the pieces leave out: each piece is whole lines.
        const auto length = static_cast<int>(block.text.size());
        const auto charAt = [&](int at) { return block.text[at]; };
        for (int from = 0; from < length;) {
            const int end = pieceEnd(from, length, charAt, [](QChar c) { return c == u'\n'; });
            const bool atLineEnd = end < length && block.text[end - 1] == u'\n';
            Piece& piece = _pieces.emplace_back(Piece{.block = index, .from = from, .to = atLineEnd ? end - 1 : end});
            measureLines(QStringView(block.text).sliced(from, piece.to - from), piece.lines, piece.longestLine);
            from = end;
        }
        return;
    }
    case FormattedBlockKind::bullets:
    case FormattedBlockKind::numbered:
        addPieces(partPieceEnds(block.items, [](const QString& item) { return item.size(); }));
        return;
    case FormattedBlockKind::table:
        addPieces(partPieceEnds(block.rows, rowLength));
        return;
    }
}

FormattedBlock FormattedBlockList::pieceBlock(const Piece& piece, FormattedBlockView::Piece& about) const {
    const FormattedBlock& whole = _blocks[static_cast<std::size_t>(piece.block)];
    about = {};
    if (piece.to < 0) return whole;
    FormattedBlock part{.kind = whole.kind, .level = whole.level};
    const int length = piece.to - piece.from;
    switch (whole.kind) {
    case FormattedBlockKind::heading:
    case FormattedBlockKind::paragraph:
    case FormattedBlockKind::quote: {
        // The runs of the stretch, and as its text what they show.
        const CutText& cut = _cutTexts.at(piece.block);
        InlineSpans spans;
        auto k = static_cast<std::size_t>(std::upper_bound(cut.starts.begin(), cut.starts.end(), piece.from) -
                                          cut.starts.begin() - 1);
        for (; k + 1 < cut.starts.size() && cut.starts[k] < piece.to; ++k) {
            const int start = cut.starts[k];
            const int from = std::max(start, piece.from);
            const int to = std::min(cut.starts[k + 1], piece.to);
            if (from >= to) continue;
            const InlineSpan& span = cut.spans[static_cast<qsizetype>(k)];
            spans.append({.text = span.text.mid(from - start, to - from), .mark = span.mark});
            part.text += spans.back().text;
        }
        about.spans = std::move(spans);
        break;
    }
    case FormattedBlockKind::code:
        part.text = whole.text.mid(piece.from, length);
        break;
    case FormattedBlockKind::bullets:
    case FormattedBlockKind::numbered:
        part.items = whole.items.mid(piece.from, length);
        about.firstItem = piece.from;
        break;
    case FormattedBlockKind::table:
        // A piece further down keeps the header row for the columns it gives.
        if (piece.from > 0) part.rows.append(whole.rows.front());
        part.rows += whole.rows.mid(piece.from, length);
        about.header = piece.from == 0;
        break;
    }
    return part;
}

void FormattedBlockList::setStyle(const FormattedOutputStyle& style, bool coloursOnly) {
    _style = style;
    measureFonts();
    forgetEstimatedSums();
    for (Row* row : boundRows()) {
        FormattedBlockView* view = static_cast<BlockRow*>(row)->block;
        if (coloursOnly) {
            view->recolour(style);
        } else {
            FormattedBlockView::Piece about;
            const FormattedBlock part = pieceBlock(_pieces[static_cast<std::size_t>(row->index)], about);
            view->apply(part, style, true, about);
        }
    }
    if (coloursOnly) return;
    forgetHeights();
    layoutRows();
}

qsizetype FormattedBlockList::viewCount() const { return static_cast<qsizetype>(boundRows().size()); }

FormattedBlockView* FormattedBlockList::viewAt(qsizetype index) const {
    if (index < 0 || index + 1 >= static_cast<qsizetype>(_firstPiece.size())) return nullptr;
    const Row* row = rowAt(_firstPiece[static_cast<std::size_t>(index)]);
    return row ? static_cast<const BlockRow*>(row)->block : nullptr;
}

// The views measure themselves at `width`, as they will be placed (a view not measured yet may
// differ from its estimate by far); the other blocks count as known at the width the heights
// were taken at, and as estimated at another one (the width beside the scroll bar, while the
// area decides whether it needs it). The sum of the estimates at that width is kept until the
// blocks or the style change, so asking again costs the views only.
int FormattedBlockList::heightForWidth(int width) const {
    const std::vector<Row*> rows = boundRows();
    if (width == heightsWidth() || rowCount() == 0) {
        int height = contentHeight();
        for (const Row* row : rows) height += measuredHeight(*row, width) - heightOf(row->index);
        return std::min(height, kMostHeightPx);
    }
    EstimatedHeight* sum = std::find_if(std::begin(_estimated), std::end(_estimated),
                                        [width](const EstimatedHeight& e) { return e.width == width; });
    if (sum == std::end(_estimated)) {
        sum = &_estimated[_nextEstimated];
        _nextEstimated = 1 - _nextEstimated;
        *sum = {.width = width, .height = 0};
        for (int i = 0; i < rowCount(); ++i) sum->height += estimateAt(i, width);
    }
    int height = sum->height;
    for (const Row* row : rows) height += measuredHeight(*row, width) - estimateAt(row->index, width);
    return std::min(height, kMostHeightPx);
}

void FormattedBlockList::forgetEstimatedSums() {
    for (EstimatedHeight& sum : _estimated) sum = {};
}

std::unique_ptr<VirtualRowList::Row> FormattedBlockList::makeRow(int) {
    auto row = std::make_unique<BlockRow>();
    row->block = new FormattedBlockView(this);
    row->view = row->block;
    return row;
}

void FormattedBlockList::fillRow(Row& row, int index) {
    auto& blockRow = static_cast<BlockRow&>(row);
    FormattedBlockView::Piece about;
    const FormattedBlock block = pieceBlock(_pieces[static_cast<std::size_t>(index)], about);
    // A view that already shows this very block (scrolled back in) keeps what it drew.
    const bool anew = blockRow.filledFor != index && !(blockRow.block->block() == block);
    blockRow.block->apply(block, _style, anew, about);
    blockRow.filledFor = index;
    blockRow.block->setTopGap(gapBefore(index));
}

void FormattedBlockList::rowSpared(Row& row) { static_cast<BlockRow&>(row).filledFor = -1; }

int FormattedBlockList::gapBefore(int index) const {
    const Piece& piece = _pieces[static_cast<std::size_t>(index)];
    // The pieces of a block follow each other with no gap.
    if (piece.block == 0 || piece.from > 0) return 0;
    return _blocks[static_cast<std::size_t>(piece.block)].kind == FormattedBlockKind::heading
               ? FormattedOutputView::kHeadingGap
               : FormattedOutputView::kBlockGap;
}

int FormattedBlockList::estimatedHeight(int index) const { return estimateAt(index, width()); }

int FormattedBlockList::estimateAt(int index, int width) const {
    const Piece& piece = _pieces[static_cast<std::size_t>(index)];
    const FormattedBlock& block = _blocks[static_cast<std::size_t>(piece.block)];
    const auto lines = [](qsizetype length, const FontMeasure& font, int room) {
        return linesFor(length, font.charWidth, room) * font.lineHeight;
    };
    // The part of the block's text, items or rows the piece shows.
    const auto part = [&](qsizetype size) {
        return piece.to < 0 ? std::pair<qsizetype, qsizetype>{0, size}
                            : std::pair<qsizetype, qsizetype>{piece.from, piece.to - piece.from};
    };
    int height = gapBefore(index);
    switch (block.kind) {
    case FormattedBlockKind::heading:
        height += lines(part(block.text.size()).second, _headings[std::clamp(block.level, 1, 3) - 1], width);
        break;
    case FormattedBlockKind::paragraph:
        height += lines(part(block.text.size()).second, _base, width);
        break;
    case FormattedBlockKind::quote:
        height += lines(part(block.text.size()).second, _base, width - kQuoteInset);
        break;
    case FormattedBlockKind::code: {
        const int lineHeight = _code.lineHeight * FormattedBlockView::kCodeLineHeightPercent / 100;
        height += 2 * FormattedBlockView::kCodePadding;
        if (linesFor(piece.longestLine, _code.charWidth, width - kCodeInset) == 1) {
            height += std::max(1, piece.lines) * lineHeight;
            break;
        }
        const auto [from, length] = part(block.text.size());
        for (const QStringView line : QStringView(block.text).sliced(from, length).tokenize(u'\n')) {
            height += linesFor(line.size(), _code.charWidth, width - kCodeInset) * lineHeight;
        }
        break;
    }
    case FormattedBlockKind::bullets:
    case FormattedBlockKind::numbered: {
        const auto [from, length] = part(block.items.size());
        for (qsizetype i = from; i < from + length; ++i) {
            height += lines(block.items[i].size(), _base, width - kMarkerInset) + FormattedBlockView::kListItemGap;
        }
        height += FormattedBlockView::kListItemGap;
        break;
    }
    case FormattedBlockKind::table:
        height += static_cast<int>(part(block.rows.size()).second) *
                  (_base.lineHeight + 2 * FormattedTableView::kCellPaddingY);
        break;
    }
    return height;
}

int FormattedBlockList::keptIndex() const {
    for (const Row* row : boundRows()) {
        for (const FormattedTextLabel* text : static_cast<const BlockRow*>(row)->block->selectableTexts()) {
            if (text->hasSelectedText() || text->hasFocus()) return row->index;
        }
    }
    return -1;
}

void FormattedBlockList::measureFonts() {
    const auto measure = [](const QFont& font) {
        const QFontMetricsF metrics(font);
        return FontMeasure{.charWidth = metrics.averageCharWidth(),
                           .lineHeight = static_cast<int>(std::ceil(metrics.lineSpacing()))};
    };
    _base = measure(_style.base.font());
    _code = measure(_style.monospaceFont());
    for (int level = 1; level <= 3; ++level) _headings[level - 1] = measure(_style.heading(level).font());
}

}  // namespace quillon
