// A table block of the formatted output view: a compact data table that scrolls sideways when
// it is wider than the view. The first row gives the columns (bold); every later row shows
// exactly as many cells, short rows padded with empty cells and long rows cut. Cells are not
// selectable.
//
// Owned by its block view; UI thread only. Updating it with more rows (while a result streams)
// keeps the cells that are already there.
#pragma once

#include "app/features/floating_ui/widgets/base/sideways_scroll_area.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_style.h"

#include <QList>
#include <QStringList>

#include <vector>

class QGridLayout;
class QLabel;

namespace quillon {

class FormattedTableView : public SidewaysScrollArea {
    Q_OBJECT

public:
    // Spacing of the compact table, logical pixels.
    static constexpr int kHorizontalMargin = 12;
    static constexpr int kColumnSpacing = 24;
    static constexpr int kCellPaddingY = 6;

    explicit FormattedTableView(QWidget* parent = nullptr);

    // Shows `rows` (the first being the header); rows must not be empty. Without `header`, the
    // first row only gives the columns and is not shown: the table goes on from a piece above.
    void setRows(const QList<QStringList>& rows, const FormattedOutputStyle& style, bool restyle, bool header = true);
    // Draws the table in `style`, which differs from the one shown in its colours alone. Only the
    // cells with a code mark take new rich text, and only when the code background changed (it
    // does once in a change between light and dark).
    void recolour(const FormattedOutputStyle& style);

    int rowCount() const { return static_cast<int>(_cells.size()); }
    int columnCount() const { return _columns; }
    QLabel* cell(int row, int column) const;

private:
    void clearCells();
    QLabel* makeCell(int row, int column);
    void fitGrid();

    QWidget* _grid = nullptr;
    QGridLayout* _layout = nullptr;
    int _columns = 0;
    // What each cell shows, row by row, so unchanged cells are not set again.
    std::vector<QStringList> _shown;
    std::vector<std::vector<QLabel*>> _cells;
    // Whether each cell's rich text holds a code mark, whose background is part of that text.
    std::vector<std::vector<bool>> _coded;
    FormattedOutputStyle _style;
};

}  // namespace quillon
