// SimpleTable: the small data table of the grants workspace's work packages and milestones: one
// column per heading (semi-bold), one row per row, one cell per string, all in the small 11-pixel
// style, inside a sideways scroller when the table is wider than the panel. Cells are plain text:
// what the backend sent shows as it stands, mark-up and tags included. A row with fewer cells than
// columns is padded with empty cells, extra cells are left out.
//
// Stateless view: the owner applies new fields. Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/base/sideways_scroll_area.h"

#include <QStringList>

#include <vector>

class QGridLayout;

namespace quillon {

class ElidedLabel;

class SimpleTable : public SidewaysScrollArea {
    Q_OBJECT

public:
    static constexpr int kHeaderWeight = 600;
    static constexpr int kColumnGap = 16;
    static constexpr int kRowGap = 4;

    struct Fields {
        QStringList columns = {};
        std::vector<QStringList> rows = {};

        bool operator==(const Fields&) const = default;
    };

    explicit SimpleTable(QWidget* parent = nullptr);
    explicit SimpleTable(Fields fields, QWidget* parent = nullptr);
    ~SimpleTable() override;

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    // The heading of a column, and a cell by row (from 0, headings excluded) and column.
    ElidedLabel* heading(int column) const;
    ElidedLabel* cell(int row, int column) const;

private:
    void rebuild();
    void restyle();

    Fields _fields;
    QWidget* _grid = nullptr;
    QGridLayout* _layout = nullptr;
    std::vector<ElidedLabel*> _headings;
    std::vector<std::vector<ElidedLabel*>> _cells;
    ListenerHandle _themeListener;
};

}  // namespace quillon
