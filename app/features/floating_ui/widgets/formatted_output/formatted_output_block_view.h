// The view of one block of formatted output, drawn by its kind: a heading, a paragraph, a
// bulleted or numbered list, a table, a code card or a quote. Every heading, paragraph, list
// item, code block and quote is a selectable text of its own (so a selection never spans two of
// them); list markers and table cells are not selectable.
//
// Owned by the formatted output view's block list, which keeps one per block in view and hands
// it the block again when the text changes, or another block when it is reused for one scrolled
// in: a block of the same kind updates its existing labels in place (a list that grows keeps its
// earlier rows), so focus and selection survive.
//
// A block too long to lay out whole is shown by several views, each one piece of it: a stretch of
// its text, of its items or of its rows (see FormattedBlockList). The piece says what the view
// cannot tell from its part of the block: the runs of its stretch of text, cut from those of the
// whole text (a mark may begin in one piece and end in another), the position of its first item,
// and whether it shows the table's header row. UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_style.h"

#include <QList>
#include <QWidget>

#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace quillon {

class FormattedTableView;
class FormattedTextLabel;

class FormattedBlockView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kListItemGap = 3;
    static constexpr int kNumberColumnWidth = 22;
    static constexpr int kCodePadding = 8;
    static constexpr int kCodeLineHeightPercent = 135;
    static constexpr int kQuoteBarWidth = 3;
    static constexpr int kQuotePadding = 8;

    struct Piece {
        // The runs of a heading, paragraph or quote shown in pieces; absent, the runs of the
        // block's own text.
        std::optional<InlineSpans> spans = {};
        // The position of the block's first item among the whole list's, counted from 0.
        int firstItem = 0;
        // Whether a table shows its first row as the header; otherwise the row only gives the
        // columns, for a piece further down the table.
        bool header = true;

        bool operator==(const Piece&) const = default;
    };

    explicit FormattedBlockView(QWidget* parent = nullptr);

    // Shows `block`, or `piece` of the block `block` holds the part of. With `restyle` every text is drawn again in `style` (after a theme change);
    // otherwise only what differs from the block shown before is.
    void apply(const FormattedBlock& block, const FormattedOutputStyle& style, bool restyle = false);
    void apply(const FormattedBlock& block, const FormattedOutputStyle& style, bool restyle, const Piece& piece);
    const FormattedBlock& block() const { return _block; }
    // Draws the block in `style`, which differs from the one shown in its colours alone: every
    // text keeps its document and its layout.
    void recolour(const FormattedOutputStyle& style);

    // Space above the block, logical pixels.
    void setTopGap(int gap);

    // The selectable texts in reading order (one for most kinds, one per item for lists).
    QList<FormattedTextLabel*> selectableTexts() const;
    // The list markers, in order (empty unless a list).
    QList<QLabel*> markers() const;
    FormattedTableView* table() const { return _table; }

private:
    void rebuild(FormattedBlockKind kind);
    void applyList(const FormattedBlock& block, int firstItem, bool restyle);

    FormattedBlock _block;
    Piece _piece;
    std::optional<FormattedBlockKind> _kind;
    FormattedOutputStyle _style;
    QVBoxLayout* _outer = nullptr;
    QWidget* _content = nullptr;
    // heading, paragraph, code and quote
    FormattedTextLabel* _text = nullptr;
    // bullets and numbered
    QGridLayout* _list = nullptr;
    std::vector<QLabel*> _markers;
    std::vector<FormattedTextLabel*> _items;
    FormattedTableView* _table = nullptr;
};

}  // namespace quillon
