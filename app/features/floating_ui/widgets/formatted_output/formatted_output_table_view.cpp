/*
 * Shows a parsed table as a grid of rich text labels that scrolls sideways, with thin rules
 * painted between the rows. setRows compares the wanted texts with those last drawn and redraws
 * the cells that differ, so a table growing at its end keeps its labels; recolour applies new
 * colours to the cells already there. The lists of labels, code flags and drawn texts run in
 * parallel, one entry per drawn row, and must grow and shrink together.
 */
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_table_view.h"

#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_rich_text.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace quillon {

namespace {

// The grid inside the sideways scroll: draws the rules between rows.
class TableGrid : public QWidget {
public:
    explicit TableGrid(QWidget* parent) : QWidget(parent) {}

    void setRuleColor(const QColor& color) {
        _rule = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        auto* grid = static_cast<QGridLayout*>(layout());
        if (!grid || grid->rowCount() < 2) return;
        QPainter painter(this);
        for (int row = 0; row + 1 < grid->rowCount(); ++row) {
            const QRect cell = grid->cellRect(row, 0);
            // The layout's row count does not fall when labels are deleted, so rows emptied by a
            // shorter table are still visited here.
            if (!cell.isValid()) continue;
            // bottom() is the cell's last pixel row, so the rule fills the gap below it: a row at
            // y 0 that is 24 high has its rule at y 24.
            painter.fillRect(QRect(0, cell.bottom() + 1, width(), 1), _rule);
        }
    }

private:
    QColor _rule;
};

}  // namespace

FormattedTableView::FormattedTableView(QWidget* parent) : SidewaysScrollArea(parent) {
    auto* grid = new TableGrid(this);
    _layout = new QGridLayout(grid);
    _layout->setContentsMargins(kHorizontalMargin, 0, kHorizontalMargin, 0);
    _layout->setHorizontalSpacing(kColumnSpacing);
    _layout->setVerticalSpacing(1);  // room for the rule between rows
    // Holds the grid at its size hint, so wide columns run past the view instead of being
    // squeezed.
    _layout->setSizeConstraint(QLayout::SetFixedSize);
    _grid = grid;
    setContent(grid);
}

// Rows are counted as drawn: with the header left out, row 0 is the second source row.
QLabel* FormattedTableView::cell(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= _columns) return nullptr;
    return _cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// Deleting a label also takes it out of the grid layout. The column count is left to the caller.
void FormattedTableView::clearCells() {
    for (auto& row : _cells) {
        for (QLabel* label : row) delete label;
    }
    _cells.clear();
    _coded.clear();
    _shown.clear();
}

QLabel* FormattedTableView::makeCell(int row, int column) {
    auto* label = new QLabel(_grid);
    label->setObjectName(QStringLiteral("formatted-table-cell"));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(false);
    label->setContentsMargins(0, kCellPaddingY, 0, kCellPaddingY);
    _style.colourText(label);
    _layout->addWidget(label, row, column, Qt::AlignLeft | Qt::AlignVCenter);
    // Shown at once, so the grid counts it in the size it reports (see FormattedBlockView).
    label->show();
    return label;
}

// The first source row sets the column count even when it is not drawn; longer rows are cut to it
// and shorter ones padded with empty cells.
void FormattedTableView::setRows(const QList<QStringList>& rows, const FormattedOutputStyle& style, bool restyle,
                                 bool header) {
    const int columns = rows.isEmpty() ? 0 : static_cast<int>(rows.front().size());
    // Three rows without the header give a count of 2, starting at rows[1]. An empty table skips
    // nothing, or the count would be -1 and wrap to a huge unsigned number.
    const qsizetype skipped = header || rows.isEmpty() ? 0 : 1;
    if (columns != _columns) {
        clearCells();
        _columns = columns;
    }
    if (restyle || !(style == _style)) {
        _style = style;
        static_cast<TableGrid*>(_grid)->setRuleColor(style.tableRule);
        _shown.assign(_shown.size(), QStringList());  // every cell is drawn again
        for (const auto& row : _cells) {
            for (QLabel* label : row) _style.colourText(label);
        }
    }
    const auto count = static_cast<std::size_t>(rows.size() - skipped);
    while (_cells.size() > count) {
        for (QLabel* label : _cells.back()) delete label;
        _cells.pop_back();
        _coded.pop_back();
        _shown.pop_back();
    }
    for (std::size_t r = 0; r < count; ++r) {
        QStringList wanted;
        wanted.reserve(columns);
        const QStringList& row = rows[static_cast<qsizetype>(r) + skipped];
        for (int c = 0; c < columns; ++c) wanted.append(c < row.size() ? row[c] : QString());
        if (r < _cells.size() && _shown[r] == wanted) continue;
        // Rows are added one per pass, so r is never beyond the end here.
        if (r == _cells.size()) {
            std::vector<QLabel*> row;
            for (int c = 0; c < columns; ++c) row.push_back(makeCell(static_cast<int>(r), c));
            _cells.push_back(std::move(row));
            _coded.emplace_back(static_cast<std::size_t>(columns), false);
            _shown.emplace_back();
        }
        const TextStyle& cellStyle = r == 0 && header ? _style.base.withWeight(700) : _style.base;
        const QFont font = cellStyle.font();
        for (int c = 0; c < columns; ++c) {
            // An empty list means the row is new or was reset by a restyle, so each of its cells
            // is drawn.
            if (!_shown[r].isEmpty() && _shown[r][c] == wanted[c]) continue;
            QLabel* label = _cells[r][static_cast<std::size_t>(c)];
            label->setFont(font);
            const InlineSpans spans = inlineSpans(wanted[c]);
            _coded[r][static_cast<std::size_t>(c)] =
                std::any_of(spans.begin(), spans.end(), [](const InlineSpan& s) { return s.mark == InlineMark::code; });
            label->setText(formattedRichText(spans, _style));
        }
        _shown[r] = std::move(wanted);
    }
    fitGrid();
}

// Sets no fonts yet stores the whole style, so a later setRows with that style sees no difference;
// a change of fonts has to go through setRows.
void FormattedTableView::recolour(const FormattedOutputStyle& style) {
    if (style == _style) return;
    const bool codeChanged = style.codeMarkBackground != _style.codeMarkBackground;
    _style = style;
    static_cast<TableGrid*>(_grid)->setRuleColor(style.tableRule);
    for (std::size_t r = 0; r < _cells.size(); ++r) {
        for (std::size_t c = 0; c < _cells[r].size(); ++c) {
            QLabel* label = _cells[r][c];
            _style.colourText(label);
            // The code background is written into the rich text, where the label's palette cannot
            // reach it, so these cells need their text built again.
            if (codeChanged && _coded[r][c] && static_cast<qsizetype>(c) < _shown[r].size()) {
                label->setText(formattedRichText(inlineSpans(_shown[r][static_cast<qsizetype>(c)]), _style));
            }
        }
    }
}

void FormattedTableView::fitGrid() {
    // The layout is brought up to date first, so that the grid takes its new size now and not on a
    // later layout request.
    _layout->activate();
    _grid->adjustSize();
    updateGeometry();
}

}  // namespace quillon
