// The view of one block of formatted output, drawn by its kind: a heading, a paragraph, a
// bulleted or numbered list, a table, a code card or a quote. Every heading, paragraph, list
// item, code block and quote is a selectable text of its own (so a selection never spans two of
// them); list markers and table cells are not selectable.
//
// Owned by the formatted output view's block list, which keeps one per block in view and hands
// it the block again when the text changes, or another block when it is reused for one scrolled
// in: a block of the same kind updates its existing labels in place (a list that grows keeps its
// earlier rows), so focus and selection survive. UI thread only.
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

    explicit FormattedBlockView(QWidget* parent = nullptr);

    // Shows `block`. With `restyle` every text is drawn again in `style` (after a theme change);
    // otherwise only what differs from the block shown before is.
    void apply(const FormattedBlock& block, const FormattedOutputStyle& style, bool restyle = false);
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
    void applyList(const FormattedBlock& block, bool restyle);

    FormattedBlock _block;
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
