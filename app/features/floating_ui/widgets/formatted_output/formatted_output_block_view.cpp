/*
 * Draws one block of formatted output as widgets and updates them in place when the block changes.
 * A call to apply compares the incoming block, style and piece with the stored ones, and a change
 * of kind first goes through rebuild, which replaces the content widget and so forces a full
 * restyle. From there the kind decides which widgets are refilled: a single text, a list's grid of
 * markers and items, or a table. The stored block and piece serve as the previous state during the
 * comparison, so they are replaced last. A change of colours alone takes a separate path through
 * recolour, which leaves fonts and block contents as they are.
 */
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_block_view.h"

#include "app/features/floating_ui/widgets/formatted_output/formatted_output_rich_text.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_table_view.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_text_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillon {

namespace {

FormattedTextLabel* makeSelectableText(QWidget* parent) {
    auto* label = new FormattedTextLabel(parent);
    label->setObjectName(QStringLiteral("formatted-text"));
    return label;
}

// Plain text format keeps Qt from interpreting a marker as markup, and without text interaction
// the marker takes no part in a selection.
QLabel* makeMarker(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("formatted-list-marker"));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The box of a quote: a bar down its left side.
class QuoteBox : public QWidget {
public:
    explicit QuoteBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_StaticContents); }

    // The colour change needs a full update: with static contents, a resize alone repaints just
    // the newly exposed part and would leave the old colour elsewhere.
    void setBarColor(const QColor& color) {
        _bar = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, FormattedBlockView::kQuoteBarWidth, height()), _bar);
    }

private:
    QColor _bar;
};

}  // namespace

FormattedBlockView::FormattedBlockView(QWidget* parent) : QWidget(parent) {
    // A block only grows at its bottom while it streams: a taller block paints only what is new
    // (its texts and card repaint what changed in them).
    setAttribute(Qt::WA_StaticContents);
    _outer = new QVBoxLayout(this);
    _outer->setContentsMargins(0, 0, 0, 0);
    _outer->setSpacing(0);
}

// The gap is the outer layout's top margin, so it counts in the height the view reports. An
// unchanged gap returns early and costs no new layout.
void FormattedBlockView::setTopGap(int gap) {
    const QMargins current = _outer->contentsMargins();
    if (current.top() == gap) return;
    _outer->setContentsMargins(0, gap, 0, 0);
    updateGeometry();
}

// Lists have no single text, so their items are returned; a table has neither and gives an empty
// list.
QList<FormattedTextLabel*> FormattedBlockView::selectableTexts() const {
    if (_text) return {_text};
    return QList<FormattedTextLabel*>(_items.begin(), _items.end());
}

QList<QLabel*> FormattedBlockView::markers() const { return QList<QLabel*>(_markers.begin(), _markers.end()); }

// Deleting the content also deletes its child widgets and takes it out of the outer layout, so
// every pointer into it has to be cleared before the new kind is built. The new widgets have no
// font, colour or text yet; apply must fill them with a restyle.
void FormattedBlockView::rebuild(FormattedBlockKind kind) {
    delete _content;
    _content = nullptr;
    _text = nullptr;
    _list = nullptr;
    _markers.clear();
    _items.clear();
    _table = nullptr;
    _kind = kind;

    switch (kind) {
    case FormattedBlockKind::heading:
    case FormattedBlockKind::paragraph:
        _text = makeSelectableText(this);
        _content = _text;
        break;
    case FormattedBlockKind::code: {
        _text = makeSelectableText(this);
        const QMargins padding(kCodePadding, kCodePadding, kCodePadding, kCodePadding);
        _content = new OverlayCard({.child = _text, .padding = padding, .highlighted = true}, this);
        _text->show();
        break;
    }
    case FormattedBlockKind::quote: {
        auto* box = new QuoteBox(this);
        auto* layout = new QVBoxLayout(box);
        // The left margin clears the painted bar: 3 for the bar plus 8 of padding puts the text 11
        // pixels in.
        layout->setContentsMargins(kQuoteBarWidth + kQuotePadding, 0, 0, 0);
        _text = makeSelectableText(box);
        layout->addWidget(_text);
        _content = box;
        break;
    }
    case FormattedBlockKind::bullets:
    case FormattedBlockKind::numbered: {
        auto* rows = new QWidget(this);
        rows->setAttribute(Qt::WA_StaticContents);
        _list = new QGridLayout(rows);
        // Each item is followed by the gap, the last one too.
        _list->setContentsMargins(0, 0, 0, kListItemGap);
        _list->setHorizontalSpacing(0);
        // With the bottom margin, a list of three items has two gaps between rows and one below, 9
        // pixels in all. A list cut into pieces thus keeps the same spacing across the cut.
        _list->setVerticalSpacing(kListItemGap);
        _list->setColumnStretch(1, 1);
        _content = rows;
        break;
    }
    case FormattedBlockKind::table:
        _table = new FormattedTableView(this);
        _content = _table;
        break;
    }
    _outer->addWidget(_content);
    // Shown now rather than by the layout's queued show: until then the layout counts a new
    // child as hidden and leaves it out of the height it reports.
    _content->show();
}

// The default piece stands for a whole block: runs taken from its own text, items counted from 0
// and the table header shown.
void FormattedBlockView::apply(const FormattedBlock& block, const FormattedOutputStyle& style, bool restyle) {
    apply(block, style, restyle, Piece{});
}

void FormattedBlockView::apply(const FormattedBlock& block, const FormattedOutputStyle& style, bool restyle,
                               const Piece& piece) {
    // A view filled again with the block it shows (scrolled back in) has nothing to do.
    if (!restyle && _kind == block.kind && style == _style && block == _block && piece == _piece) return;
    if (!_kind || *_kind != block.kind) {
        rebuild(block.kind);
        restyle = true;
    }
    if (!(style == _style)) restyle = true;
    // Stored before the switch because applyList reads the style from this member.
    _style = style;
    // Other runs for the same text, or the header row shown or not, draw the text anew.
    const bool samePiece = piece.spans == _piece.spans && piece.header == _piece.header;
    // Runs supplied with the piece win over parsing the block's text, since a mark may have begun
    // in an earlier piece. The parser passed in is used when there are none.
    const auto spansOf = [&piece](InlineSpans (*own)(const QString&), const QString& text) {
        return piece.spans ? *piece.spans : own(text);
    };

    switch (block.kind) {
    case FormattedBlockKind::heading:
        // A new level needs another font even if the text is the same, so the last argument is
        // false then, as it is for a restyle.
        if (restyle || block.level != _block.level || block.text != _block.text || !samePiece) {
            const bool sameLevel = !restyle && block.level == _block.level;
            if (!sameLevel) _text->setFont(style.heading(block.level).font());
            _text->showSpans(spansOf(inlineSpans, block.text), style, sameLevel);
        }
        break;
    case FormattedBlockKind::paragraph:
        if (restyle || block.text != _block.text || !samePiece) {
            if (restyle) _text->setFont(style.base.font());
            _text->showSpans(spansOf(titleAwareSpans, block.text), style, !restyle);
        }
        break;
    case FormattedBlockKind::code:
        if (restyle) _text->setFont(style.monospaceFont());
        // Code is shown verbatim, without runs, so the piece plays no part in this test.
        if (restyle || block.text != _block.text) {
            _text->showVerbatim(block.text, kCodeLineHeightPercent, !restyle);
        }
        break;
    case FormattedBlockKind::quote:
        if (restyle) {
            // The cast holds because rebuild makes the content a QuoteBox for this kind.
            static_cast<QuoteBox*>(_content)->setBarColor(style.quoteBar);
            QFont font = style.base.font();
            font.setItalic(true);
            _text->setFont(font);
        }
        if (restyle || block.text != _block.text || !samePiece) {
            _text->showSpans(spansOf(inlineSpans, block.text), style, !restyle);
        }
        break;
    case FormattedBlockKind::bullets:
    case FormattedBlockKind::numbered:
        // Reads the previous first item from the stored piece, so it must run before that is
        // replaced below.
        applyList(block, piece.firstItem, restyle);
        // The rows' own layout hears of the change first; tell this block's now, so a height
        // asked before the next layout pass is already the new one.
        _content->updateGeometry();
        break;
    case FormattedBlockKind::table:
        _table->setRows(block.rows, style, restyle || !samePiece, piece.header);
        break;
    }
    // Covers the kinds with a single text; list items are coloured in applyList, and the table was
    // handed the style with its rows.
    if (restyle && _text) style.colourText(_text);
    _block = block;
    _piece = piece;
}

// Storing the style matters beyond this call: otherwise the next apply would see a different style
// and draw every text again. Before any block is shown, nothing but the style is set.
void FormattedBlockView::recolour(const FormattedOutputStyle& style) {
    if (style == _style) return;
    _style = style;
    if (_kind == FormattedBlockKind::quote) static_cast<QuoteBox*>(_content)->setBarColor(style.quoteBar);
    if (_table) _table->recolour(style);
    for (FormattedTextLabel* text : selectableTexts()) {
        style.colourText(text);
        text->recolour(style);
    }
    for (QLabel* marker : _markers) style.colourText(marker);
}

void FormattedBlockView::applyList(const FormattedBlock& block, int firstItem, bool restyle) {
    const bool numbered = block.kind == FormattedBlockKind::numbered;
    const bool renumbered = numbered && firstItem != _piece.firstItem;
    const auto count = static_cast<std::size_t>(block.items.size());
    // Surplus rows go from the end, so the remaining items keep their grid rows: going from five
    // items to three removes rows 4 and 3.
    while (_items.size() > count) {
        delete _items.back();
        delete _markers.back();
        _items.pop_back();
        _markers.pop_back();
    }
    const QFont font = _style.base.font();
    for (std::size_t i = 0; i < count; ++i) {
        const bool added = i == _items.size();
        if (added) {
            QLabel* marker = makeMarker(_content);
            if (numbered) {
                // A fixed width lets the item texts line up whatever the number of digits.
                marker->setFixedWidth(kNumberColumnWidth);
            } else {
                marker->setText(QStringLiteral("\u2022  "));
            }
            FormattedTextLabel* item = makeSelectableText(_content);
            const int row = static_cast<int>(i);
            _list->addWidget(marker, row, 0, Qt::AlignLeft | Qt::AlignTop);
            _list->addWidget(item, row, 1);
            marker->show();
            item->show();
            _markers.push_back(marker);
            _items.push_back(item);
        }
        // The numbers are the items' positions in the whole list; whatever the source wrote
        // plays no part.
        if (numbered && (added || renumbered)) {
            // Done before the unchanged items are skipped, so a moved piece gets new numbers
            // without redrawing equal texts. With a first item of 40, the first row here reads
            // "41.".
            _markers[i]->setText(QStringLiteral("%1.").arg(static_cast<qsizetype>(i) + firstItem + 1));
        }
        const auto index = static_cast<qsizetype>(i);
        // The order of the tests matters, as the previous block may have fewer items: when a list
        // grows from three to four, item 3 counts as added and is not looked up there.
        const bool changed = added || restyle || index >= _block.items.size() || _block.items[index] != block.items[index];
        if (!changed) continue;
        if (added || restyle) {
            _markers[i]->setFont(font);
            _items[i]->setFont(font);
            _style.colourText(_markers[i]);
            _style.colourText(_items[i]);
        }
        // A list is cut between items, so the runs come from the item's own text rather than from
        // the piece.
        _items[i]->showSpans(titleAwareSpans(block.items[index]), _style, !added && !restyle);
    }
}

}  // namespace quillon
