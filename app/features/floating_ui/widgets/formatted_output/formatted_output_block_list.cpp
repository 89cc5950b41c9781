#include "app/features/floating_ui/widgets/formatted_output/formatted_output_block_list.h"

#include "app/features/floating_ui/widgets/formatted_output/formatted_output_block_view.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_table_view.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_text_label.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <iterator>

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
    replaceEntriesFrom(static_cast<int>(first), static_cast<int>(_blocks.size()));
}

void FormattedBlockList::blocksReplaced(const std::vector<FormattedBlock>& before) {
    forgetEstimatedSums();
    const auto count = static_cast<int>(_blocks.size());
    replaceEntries(
        count, [count](int old) { return old < count ? old : -1; },
        [&](int old, int now) {
            return static_cast<std::size_t>(old) < before.size() &&
                   before[static_cast<std::size_t>(old)] == _blocks[static_cast<std::size_t>(now)];
        });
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
            view->apply(_blocks[static_cast<std::size_t>(row->index)], style, true);
        }
    }
    if (coloursOnly) return;
    forgetHeights();
    layoutRows();
}

qsizetype FormattedBlockList::viewCount() const { return static_cast<qsizetype>(boundRows().size()); }

FormattedBlockView* FormattedBlockList::viewAt(qsizetype index) const {
    if (index < 0 || index >= rowCount()) return nullptr;
    const Row* row = rowAt(static_cast<int>(index));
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
        int height = sizeHint().height();
        for (const Row* row : rows) height += measuredHeight(*row, width) - heightOf(row->index);
        return height;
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
    return height;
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
    const FormattedBlock& block = _blocks[static_cast<std::size_t>(index)];
    // A view that already shows this very block (scrolled back in) keeps what it drew.
    const bool anew = blockRow.filledFor != index && !(blockRow.block->block() == block);
    blockRow.block->apply(block, _style, anew);
    blockRow.filledFor = index;
    blockRow.block->setTopGap(gapBefore(index));
}

void FormattedBlockList::rowSpared(Row& row) { static_cast<BlockRow&>(row).filledFor = -1; }

int FormattedBlockList::gapBefore(int index) const {
    if (index == 0) return 0;
    return _blocks[static_cast<std::size_t>(index)].kind == FormattedBlockKind::heading
               ? FormattedOutputView::kHeadingGap
               : FormattedOutputView::kBlockGap;
}

int FormattedBlockList::estimatedHeight(int index) const { return estimateAt(index, width()); }

int FormattedBlockList::estimateAt(int index, int width) const {
    const FormattedBlock& block = _blocks[static_cast<std::size_t>(index)];
    const auto lines = [](qsizetype length, const FontMeasure& font, int room) {
        return linesFor(length, font.charWidth, room) * font.lineHeight;
    };
    int height = gapBefore(index);
    switch (block.kind) {
    case FormattedBlockKind::heading:
        height += lines(block.text.size(), _headings[std::clamp(block.level, 1, 3) - 1], width);
        break;
    case FormattedBlockKind::paragraph:
        height += lines(block.text.size(), _base, width);
        break;
    case FormattedBlockKind::quote:
        height += lines(block.text.size(), _base, width - kQuoteInset);
        break;
    case FormattedBlockKind::code: {
        const int lineHeight = _code.lineHeight * FormattedBlockView::kCodeLineHeightPercent / 100;
        height += 2 * FormattedBlockView::kCodePadding;
        for (const QStringView line : QStringView(block.text).tokenize(u'\n')) {
            height += linesFor(line.size(), _code.charWidth, width - kCodeInset) * lineHeight;
        }
        break;
    }
    case FormattedBlockKind::bullets:
    case FormattedBlockKind::numbered:
        for (const QString& item : block.items) {
            height += lines(item.size(), _base, width - kMarkerInset) + FormattedBlockView::kListItemGap;
        }
        height += FormattedBlockView::kListItemGap;
        break;
    case FormattedBlockKind::table:
        height += static_cast<int>(block.rows.size()) * (_base.lineHeight + 2 * FormattedTableView::kCellPaddingY);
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
