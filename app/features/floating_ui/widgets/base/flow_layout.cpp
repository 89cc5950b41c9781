/*
 * Arranges items left to right in rows, wrapping when the next one would pass the available width.
 * doLayout() does the work for both callers: heightForWidth() runs it to measure, setGeometry()
 * runs it to move the items, so the height promised and the height used come from the same rules.
 * Items that report themselves empty, such as hidden widgets, take neither room nor spacing. The
 * layout owns its items until takeAt() hands one to the caller, and changes to items or spacing
 * invalidate it.
 */
#include "app/features/floating_ui/widgets/base/flow_layout.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace quillon {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), _hSpacing(horizontalSpacing), _vSpacing(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// takeAt() returns null once the list is empty, which ends the loop. Deleting a widget's item does
// not delete the widget.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::setHorizontalSpacing(int spacing) {
    _hSpacing = spacing;
    invalidate();
}

void FlowLayout::setVerticalSpacing(int spacing) {
    _vSpacing = spacing;
    invalidate();
}

void FlowLayout::setRowAlignment(Qt::Alignment alignment) {
    _rowAlignment = alignment;
    invalidate();
}

void FlowLayout::insertWidget(int index, QWidget* widget) {
    // Gives the widget the layout's parent widget as its parent; the item alone would not do that.
    addChildWidget(widget);
    auto* item = new QWidgetItem(widget);
    if (index < 0 || index > _items.size()) {
        _items.append(item);
    } else {
        _items.insert(index, item);
    }
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) {
    _items.append(item);
    invalidate();
}

int FlowLayout::count() const {
    return static_cast<int>(_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return (index >= 0 && index < _items.size()) ? _items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= _items.size()) return nullptr;
    QLayoutItem* item = _items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    return doLayout(QRect(0, 0, width, 0), false);
}

// Rows can shrink to one item each, so the width needed is that of the widest minimum, not a sum.
// The height covers one row only; the real height comes from heightForWidth().
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : _items) {
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // One row of everything: the width it would like; the height follows heightForWidth.
    int width = 0;
    int height = 0;
    bool first = true;
    for (const QLayoutItem* item : _items) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        width += hint.width() + (first ? 0 : _hSpacing);
        height = std::max(height, hint.height());
        first = false;
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int FlowLayout::doLayout(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    struct Placed {
        QLayoutItem* item;
        QSize size;
    };
    // Starts with one empty row so that rows.back() is always valid; with nothing to place, that
    // row is skipped below and only the margins count.
    std::vector<std::vector<Placed>> rows(1);
    int rowWidth = 0;
    for (QLayoutItem* item : _items) {
        if (item->isEmpty()) continue;
        // The minimum is applied last, so it wins over a smaller maximum.
        QSize size = item->sizeHint().boundedTo(item->maximumSize()).expandedTo(item->minimumSize());
        // An item wider than the area is narrowed to it, even below its minimum width, rather than
        // running past the edge.
        size.setWidth(std::min(size.width(), std::max(area.width(), 1)));
        const int needed = rows.back().empty() ? size.width() : rowWidth + _hSpacing + size.width();
        // With an area of 120, spacing 6 and widths 50, 60 and 40, the second item needs 116 and
        // fits; the third would need 162 and opens a new row. The first item of a row is never
        // wrapped, so no row is left empty.
        if (!rows.back().empty() && needed > area.width()) {
            rows.emplace_back();
            rowWidth = size.width();
        } else {
            rowWidth = needed;
        }
        rows.back().push_back({item, size});
    }

    int y = area.top();
    bool firstRow = true;
    for (const auto& row : rows) {
        if (row.empty()) continue;
        if (!firstRow) y += _vSpacing;
        firstRow = false;
        int width = 0;
        int height = 0;
        for (const Placed& p : row) {
            width += p.size.width();
            height = std::max(height, p.size.height());
        }
        width += _hSpacing * static_cast<int>(row.size() - 1);
        int x = area.left();
        // In an area 120 wide, a row 40 wide starts 80 from the left when aligned right and 40
        // when centred.
        if (_rowAlignment & Qt::AlignRight) x = area.left() + std::max(0, area.width() - width);
        if (_rowAlignment & Qt::AlignHCenter) x = area.left() + std::max(0, (area.width() - width) / 2);
        for (const Placed& p : row) {
            if (apply) {
                // Items of a row share its height and sit centred on it.
                p.item->setGeometry(QRect(QPoint(x, y + (height - p.size.height()) / 2), p.size));
            }
            x += p.size.width() + _hSpacing;
        }
        y += height;
    }
    // Measured from the top of rect, so the result does not depend on where the layout sits; y
    // already includes the top margin.
    return y - rect.top() + m.bottom();
}

}  // namespace quillon
