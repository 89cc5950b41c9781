// The blocks of the formatted output view, stacked top to bottom: only the blocks in and near
// what the view's scroll area (and any pane that scrolls around it) shows are block views; the
// others are a height, estimated from their text until a view has measured it. A result of any
// length thus lays out and holds only about a few screens of text, while a short one, which
// fits in that window, is drawn whole exactly as a column of its blocks would be.
//
// A block too long to lay out whole (a paragraph, a code block, a list or a table of a few
// megabytes) is several rows, each a piece of it of bounded length: a stretch of its text cut at a
// white space (code at a line end), or a run of its items or rows; its marks are found in the
// whole text, so a piece draws what the whole block would. Only the pieces near what is shown are
// laid out. A selection is then one piece's; owners copy and export the whole text they passed.
//
// The space above each block is part of its view, so the rows have no gap of their own. Block
// views go back to a small pool when they leave the window and are filled anew for the blocks
// scrolled in; the one holding the selection or the keyboard focus stays with its block.
//
// Owned by the formatted output view's column; the blocks belong to the view and must outlive
// every call here. UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/base/virtual_row_list.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_block_view.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_style.h"

#include <unordered_map>
#include <vector>

namespace quillon {

class FormattedBlockList : public VirtualRowList {
    Q_OBJECT

public:
    FormattedBlockList(const std::vector<FormattedBlock>& blocks, QWidget* parent = nullptr);

    // The blocks from `first` on changed (the others are the values they were); the views of
    // changed blocks are drawn again from their new blocks.
    void blocksChangedFrom(qsizetype first);
    // The blocks were replaced; those equal to the block at their index in `before` keep their
    // views and heights.
    void blocksReplaced(const std::vector<FormattedBlock>& before);
    // Draws every block in `style`; with `coloursOnly`, the texts keep their layouts.
    void setStyle(const FormattedOutputStyle& style, bool coloursOnly);

    // The views that exist, in block order, and the view of block `index` (of its first piece)
    // while it has one.
    qsizetype viewCount() const;
    FormattedBlockView* viewAt(qsizetype index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    std::unique_ptr<Row> makeRow(int index) override;
    void fillRow(Row& row, int index) override;
    int estimatedHeight(int index) const override;
    int keptIndex() const override;
    void rowSpared(Row& row) override;

private:
    // One row: the part of a block from `from` to `to` (characters of its text, or of the text
    // its runs show; items; rows), or the whole block when `to` is negative.
    struct Piece {
        int block = 0;
        int from = 0;
        int to = -1;
        // Of code: its lines and the longest one's length, so that an estimate at a width where
        // every line fits costs no pass over the text.
        int lines = 0;
        int longestLine = 0;

        bool operator==(const Piece&) const = default;
    };
    struct BlockRow : Row {
        FormattedBlockView* block = nullptr;
        // The entry the view was last filled for: filled for another, it is drawn anew, as a
        // new view would be, rather than as that entry's text changed.
        int filledFor = -1;
    };
    // Sizes of the style's fonts, for estimates.
    struct FontMeasure {
        double charWidth = 7.0;
        int lineHeight = 16;
    };

    // Cuts the blocks from `first` on into pieces, after the pieces of the blocks before it.
    void cutFrom(qsizetype first);
    void cut(int index);
    // The part of its block that piece `index` shows, and what the view needs to know of it.
    FormattedBlock pieceBlock(const Piece& piece, FormattedBlockView::Piece& about) const;
    int gapBefore(int index) const;
    int estimateAt(int index, int width) const;
    void measureFonts();

    const std::vector<FormattedBlock>& _blocks;
    // The rows, in order, and the first row of each block (and one past the last).
    std::vector<Piece> _pieces;
    std::vector<int> _firstPiece{0};
    // The runs of the whole text of each heading, paragraph and quote shown in pieces, and where
    // each run begins in the text they show (and one past the last).
    struct CutText {
        InlineSpans spans;
        std::vector<int> starts;
    };
    std::unordered_map<int, CutText> _cutTexts;
    FormattedOutputStyle _style;
    // The sum of every block's estimate at a width other than the list's, for the last two
    // widths asked: while the width settles the area asks at its full width and at the width
    // beside its scroll bar in turn, and each sum costs a pass over every block.
    struct EstimatedHeight {
        int width = -1;
        int height = 0;
    };
    void forgetEstimatedSums();
    mutable EstimatedHeight _estimated[2];
    mutable int _nextEstimated = 0;
    FontMeasure _base;
    FontMeasure _code;
    FontMeasure _headings[3];
};

}  // namespace quillon
