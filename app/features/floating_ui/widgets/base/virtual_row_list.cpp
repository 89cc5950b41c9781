#include "app/features/floating_ui/widgets/base/virtual_row_list.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace quillon {

namespace {

// Passes of placing and measuring the shown rows before the rest waits for the next layout.
constexpr int kLayoutPasses = 3;

}  // namespace

VirtualRowList::VirtualRowList(Policy policy, QWidget* parent) : QWidget(parent), _policy(policy) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    findScrollArea();
}

VirtualRowList::~VirtualRowList() = default;

int VirtualRowList::spareFit(const Row&, int) const { return 0; }

int VirtualRowList::measuredHeight(const Row& row, int width) const {
    if (row.view->hasHeightForWidth()) return row.view->heightForWidth(width);
    return row.view->sizeHint().height();
}

bool VirtualRowList::learnFromShown(const std::vector<Row*>&, bool) { return false; }

void VirtualRowList::rowsPlaced(const std::vector<Row*>&) {}

void VirtualRowList::rowSpared(Row&) {}

void VirtualRowList::replaceEntries(int count, const std::function<int(int)>& newIndexOf,
                                    const std::function<bool(int, int)>& keepsHeight) {
    const auto size = static_cast<std::size_t>(std::max(0, count));
    // Heights measured at another width say nothing about this one.
    std::vector<int> heights(size, -1);
    std::vector<bool> measured(size, false);
    if (_heightsWidth == width()) {
        for (int old = 0; old < rowCount(); ++old) {
            const int now = newIndexOf(old);
            if (now < 0 || now >= count || !keepsHeight(old, now)) continue;
            heights[static_cast<std::size_t>(now)] = _heights[static_cast<std::size_t>(old)];
            measured[static_cast<std::size_t>(now)] = _measured[static_cast<std::size_t>(old)];
        }
    }
    for (std::size_t i = 0; i < size; ++i) {
        if (heights[i] < 0) heights[i] = estimatedHeight(static_cast<int>(i));
    }

    // A row whose entry stays shows it again (its widgets keep focus and typing); the others go.
    _rowOf.assign(size, nullptr);
    for (auto it = _rows.begin(); it != _rows.end();) {
        Row& row = **it;
        if (row.index < 0) {
            ++it;
            continue;
        }
        const int now = newIndexOf(row.index);
        // Two old entries may name one new entry (a repeated id): only the first keeps a row.
        if (now >= 0 && now < count && !_rowOf[static_cast<std::size_t>(now)] && spareFit(row, now) >= 0) {
            row.index = now;
            _rowOf[static_cast<std::size_t>(now)] = &row;
            fillRow(row, now);
            ++it;
        } else if (_policy.rowsStayWithEntry) {
            // A row may be the sender of the event that led here: it goes once that is handled.
            row.view->hide();
            row.view->deleteLater();
            it = _rows.erase(it);
        } else {
            spareRow(row);
            ++it;
        }
    }
    _heights = std::move(heights);
    _measured = std::move(measured);
    _heightsWidth = width();
    recountTops();
    // The empty list's height may follow the entries' texts even when the total stays.
    updateGeometry();
    layoutRows();
}

void VirtualRowList::replaceEntriesFrom(int first, int count) {
    count = std::max(0, count);
    first = std::clamp(first, 0, std::min(rowCount(), count));
    const auto size = static_cast<std::size_t>(count);
    // Heights measured at another width say nothing about this one.
    if (_heightsWidth != width()) {
        first = 0;
        _heightsWidth = width();
    }
    for (const std::unique_ptr<Row>& row : _rows) {
        if (row->index < first) continue;
        if (row->index < count && spareFit(*row, row->index) >= 0) continue;
        if (_policy.rowsStayWithEntry) {
            _rowOf[static_cast<std::size_t>(row->index)] = nullptr;
            row->view->hide();
            row->view->deleteLater();
            row->index = -1;
        } else {
            spareRow(*row);
        }
    }
    if (_policy.rowsStayWithEntry) {
        std::erase_if(_rows, [](const std::unique_ptr<Row>& row) { return row->index < 0; });
    }
    const auto kept = static_cast<std::size_t>(first);
    _rowOf.resize(size, nullptr);
    _heights.resize(size, -1);
    _measured.resize(size);
    for (std::size_t i = kept; i < size; ++i) {
        // A row that stays keeps its height as the guess, so the rows under it do not jump.
        if (!_rowOf[i] || _heights[i] < 0) _heights[i] = estimatedHeight(static_cast<int>(i));
        _measured[i] = false;
    }
    for (std::size_t i = kept; i < size; ++i) {
        if (_rowOf[i]) fillRow(*_rowOf[i], static_cast<int>(i));
    }
    recountTops(first);
    updateGeometry();
    layoutRows();
}

void VirtualRowList::forgetHeights() {
    forgetEstimates();
    _heightsWidth = width();
    for (int i = 0; i < rowCount(); ++i) {
        _heights[static_cast<std::size_t>(i)] = estimatedHeight(i);
        _measured[static_cast<std::size_t>(i)] = false;
    }
    recountTops();
    updateGeometry();
}

VirtualRowList::Row* VirtualRowList::rowAt(int index) const {
    if (index < 0 || index >= static_cast<int>(_rowOf.size())) return nullptr;
    return _rowOf[static_cast<std::size_t>(index)];
}

std::vector<VirtualRowList::Row*> VirtualRowList::boundRows() const {
    std::vector<Row*> out;
    for (const std::unique_ptr<Row>& row : _rows) {
        if (row->index >= 0) out.push_back(row.get());
    }
    std::sort(out.begin(), out.end(), [](const Row* a, const Row* b) { return a->index < b->index; });
    return out;
}

void VirtualRowList::revealRow(int index) {
    if (index < 0 || index >= rowCount()) return;
    const int top = topOf(index);
    const int height = heightOf(index);
    if (auto* area = qobject_cast<QScrollArea*>(_areaWidget.data());
        area && area->widget() && area->widget()->isAncestorOf(this)) {
        // The row's middle, in the list, and how much around it is to be shown.
        int middle = top + height / 2;
        int margin = height / 2 + _policy.rowGap;
        if (mapsContent()) {
            // The list's place whose showing, by the mapping contentOffset() follows, puts the
            // row in the middle of what is shown; all that is shown around it is asked for, so
            // the area scrolls to exactly there.
            const int shown = std::min(shownArea().height(), area->viewport()->height());
            const qint64 room = std::max(1, this->height() - shown);
            const qint64 reach = std::max(1, contentHeight() - shown);
            const qint64 wanted = std::clamp<qint64>(middle - shown / 2, 0, reach);
            middle = static_cast<int>(wanted * room / reach) + shown / 2;
            margin = shown / 2;
        }
        const QPoint at = mapTo(area->widget(), QPoint(0, middle));
        area->ensureVisible(at.x(), at.y(), 0, margin);
    }
    layoutRows();
}

QSize VirtualRowList::sizeHint() const {
    return {200, std::min(contentHeight(), kMostHeightPx)};
}

QSize VirtualRowList::minimumSizeHint() const { return {0, sizeHint().height()}; }

// ---- the pool ----

void VirtualRowList::spareRow(Row& row) {
    if (row.index >= 0 && row.index < static_cast<int>(_rowOf.size()) &&
        _rowOf[static_cast<std::size_t>(row.index)] == &row) {
        _rowOf[static_cast<std::size_t>(row.index)] = nullptr;
    }
    row.index = -1;
    row.view->hide();
    rowSpared(row);
}

VirtualRowList::Row* VirtualRowList::takeSpare(int index) {
    Row* any = nullptr;
    for (const std::unique_ptr<Row>& spare : _rows) {
        if (spare->index >= 0) continue;
        const int fit = spareFit(*spare, index);
        if (fit > 0) return spare.get();
        if (fit == 0 && !any) any = spare.get();
    }
    return any;
}

// ---- where the rows go ----

QAbstractScrollArea* VirtualRowList::scrollArea() const {
    return qobject_cast<QAbstractScrollArea*>(_areaWidget.data());
}

void VirtualRowList::findScrollArea() {
    QAbstractScrollArea* area = nullptr;
    for (QWidget* up = parentWidget(); up && !area; up = up->parentWidget()) {
        area = qobject_cast<QAbstractScrollArea*>(up);
    }
    watchEnclosingAreas(area);
    QAbstractScrollArea* const previous = scrollArea();
    if (area == previous && area == _areaWidget.data()) return;
    if (previous) previous->viewport()->removeEventFilter(this);
    disconnect(_scrolled);
    _areaWidget = area;
    if (!area) return;
    area->viewport()->installEventFilter(this);
    _scrolled = connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });
}

void VirtualRowList::watchEnclosingAreas(const QAbstractScrollArea* nearest) {
    if (!_policy.clipToEnclosingAreas) return;
    // An owner may put the view holding the list into a pane long after making it.
    std::vector<QScrollBar*> bars;
    for (QWidget* up = nearest ? nearest->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto* outer = qobject_cast<QAbstractScrollArea*>(up)) bars.push_back(outer->verticalScrollBar());
    }
    const bool same = std::equal(bars.begin(), bars.end(), _enclosingBars.begin(), _enclosingBars.end(),
                                 [](const QScrollBar* bar, const QPointer<QScrollBar>& known) { return bar == known; });
    if (same) return;
    for (const QMetaObject::Connection& c : _enclosingScrolled) disconnect(c);
    _enclosingScrolled.clear();
    _enclosingBars.assign(bars.begin(), bars.end());
    for (QScrollBar* bar : bars) {
        _enclosingScrolled.push_back(connect(bar, &QScrollBar::valueChanged, this, [this] { scrolled(); }));
    }
}

QRect VirtualRowList::shownArea() const {
    const QAbstractScrollArea* const area = scrollArea();
    const int screenHeight = screen() ? screen()->size().height() : kMinOverscanPx;
    if (!area || !area->viewport()->isAncestorOf(this)) {
        // No scroll area (yet): what the window can show of the list, and never more than a
        // screen of it (a parent made as tall as the whole list is no window anyone sees).
        const QWidget* top = window();
        QRect shown = top == this ? rect() : QRect(mapFrom(top, QPoint(0, 0)), top->size()).intersected(rect());
        shown.setHeight(std::min(shown.height(), screenHeight));
        return shown;
    }
    const QWidget* viewport = area->viewport();
    QRect shown = QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()).intersected(rect());
    if (!_policy.clipToEnclosingAreas) return shown;
    for (const QWidget* up = area; up; up = up->isWindow() ? nullptr : up->parentWidget()) {
        shown &= QRect(mapFrom(up, QPoint(0, 0)), up->size());
    }
    shown.setHeight(std::min(shown.height(), screenHeight));
    return shown;
}

int VirtualRowList::contentOffset(const QRect& shown) const {
    const int h = height();
    if (!mapsContent() || h <= shown.height()) return 0;
    // The list's scroll range maps linearly onto the rows': at its top the rows' top is shown,
    // at its bottom their end.
    const qint64 room = h - shown.height();
    const qint64 reach = contentHeight() - shown.height();
    const qint64 top = std::clamp<qint64>(shown.top(), 0, room);
    return static_cast<int>(top * reach / room - top);
}

void VirtualRowList::scrolled() {
    // The area has moved the list already; rows that stay at their place in it until the next
    // turn of the event loop would be drawn once at the wrong offset.
    if (mapsContent()) {
        layoutRows();
    } else {
        scheduleLayout();
    }
}

int VirtualRowList::rowIndexAt(int y) const {
    // The first entry whose row (with its gap) ends below y.
    return static_cast<int>(std::upper_bound(_tops.begin() + 1, _tops.end(), y) - _tops.begin()) - 1;
}

void VirtualRowList::recountTops(int from) {
    const int before = _tops.back();
    _tops.resize(_heights.size() + 1, 0);
    for (auto i = static_cast<std::size_t>(std::clamp(from, 0, rowCount())); i < _heights.size(); ++i) {
        _tops[i + 1] = _tops[i] + _heights[i] + _policy.rowGap;
    }
    if (_tops.back() != before) updateGeometry();
}

void VirtualRowList::scheduleLayout() {
    if (_layoutPending) return;
    _layoutPending = true;
    QTimer::singleShot(0, this, [this] {
        _layoutPending = false;
        layoutRows();
    });
}

void VirtualRowList::layoutRows() {
    if (_inLayout) return;
    if (!_policy.layoutWhileHidden && !isVisible()) return;
    _inLayout = true;
    // Owners put the list into its scroll area after making it.
    findScrollArea();
    const bool placed = !_policy.waitForPlacement || testAttribute(Qt::WA_Resized);
    const int w = width();
    const int count = rowCount();
    // What is shown, in the rows' own positions.
    const QRect shownInList = shownArea();
    const int offset = contentOffset(shownInList);
    const QRect shown = shownInList.translated(0, offset);

    // The first entry in view keeps its place on screen when entries above it get their real
    // heights, so scrolling up does not make the view jump. It is taken before a new width
    // estimates every height again, so the entry the user was looking at is the one kept.
    // Rows mapped onto the list have no place of their own on the scroll bar to keep.
    const int anchor = shown.top() > 0 && count > 0 && !mapsContent() ? rowIndexAt(shown.top()) : -1;
    const int anchorTop = anchor >= 0 && anchor < count ? topOf(anchor) : 0;
    bool moved = false;
    if (placed && w != _heightsWidth) {
        forgetHeights();
        moved = true;
    }

    const int overscan = std::max(_policy.minOverscan, shown.height() / std::max(1, _policy.overscanDivisor));
    const int windowTop = shown.top() - overscan;
    const int windowBottom = shown.bottom() + overscan;
    // The first entry whose row ends below the window's top, and the first that starts past it.
    const int first = std::max(0, rowIndexAt(windowTop));
    const int end = std::min(
        count, static_cast<int>(std::lower_bound(_tops.begin(), _tops.end() - 1, windowBottom) - _tops.begin()));
    const int kept = keptIndex();
    const auto wanted = [&](int index) { return (index >= first && index < end) || index == kept; };

    // Rows out of the window go first, so the rows scrolled in can take them.
    std::vector<Row*> shownRows;
    for (const std::unique_ptr<Row>& row : _rows) {
        if (row->index < 0) continue;
        if (row->index < count && wanted(row->index)) {
            if (row->index < first || row->index >= end) shownRows.push_back(row.get());
            continue;
        }
        if (_policy.rowsStayWithEntry) {
            row->view->hide();
        } else {
            spareRow(*row);
        }
    }
    for (int index = first; index < end; ++index) {
        Row* row = _rowOf[static_cast<std::size_t>(index)];
        if (!row) {
            row = takeSpare(index);
            if (!row) {
                _rows.push_back(makeRow(index));
                row = _rows.back().get();
            }
            row->index = index;
            _rowOf[static_cast<std::size_t>(index)] = row;
            fillRow(*row, index);
        }
        shownRows.push_back(row);
    }
    std::sort(shownRows.begin(), shownRows.end(), [](const Row* a, const Row* b) { return a->index < b->index; });
    if (!placed) {
        _inLayout = false;
        return;
    }

    // Place the rows at their known heights, then take the heights they really have; a shown row
    // that differs moves what follows it.
    for (int pass = 0; pass < kLayoutPasses; ++pass) {
        for (Row* row : shownRows) {
            row->view->setGeometry(0, topOf(row->index) - offset, w, heightOf(row->index));
            row->view->show();
        }
        // The first entry whose height changed: the tops above it stay, and a step through a long
        // list near its end counts only the tops after it.
        int changedFrom = count;
        bool newlyMeasured = false;
        for (Row* row : shownRows) {
            const auto i = static_cast<std::size_t>(row->index);
            const int real = measuredHeight(*row, w);
            if (real != _heights[i]) {
                _heights[i] = real;
                changedFrom = std::min(changedFrom, row->index);
            }
            if (!_measured[i]) newlyMeasured = true;
            _measured[i] = true;
        }
        // Only a lesson that changes an estimate counts as a change: one that changes nothing
        // would otherwise lay the list out again on every turn of the event loop.
        if (learnFromShown(shownRows, newlyMeasured)) {
            for (int i = 0; i < count; ++i) {
                if (isMeasured(i)) continue;
                const int estimate = estimatedHeight(i);
                if (estimate == heightOf(i)) continue;
                _heights[static_cast<std::size_t>(i)] = estimate;
                changedFrom = std::min(changedFrom, i);
            }
        }
        if (changedFrom == count) break;
        moved = true;
        recountTops(changedFrom);
    }

    if (QAbstractScrollArea* const area = scrollArea(); moved && anchor >= 0 && anchor < count && area) {
        const int shift = topOf(anchor) - anchorTop;
        if (shift != 0) area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + shift);
    }
    rowsPlaced(shownRows);

    // Spares beyond a few are let go.
    std::size_t spares = 0;
    for (auto it = _rows.begin(); it != _rows.end();) {
        if ((*it)->index < 0 && ++spares > _policy.maxSpareRows) {
            delete (*it)->view;
            it = _rows.erase(it);
        } else {
            ++it;
        }
    }
    _inLayout = false;
    // New heights may bring other entries into the window.
    if (moved) scheduleLayout();
}

bool VirtualRowList::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        // A shown row settles its height after it is placed.
        findScrollArea();
        scheduleLayout();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void VirtualRowList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutRows();
}

bool VirtualRowList::eventFilter(QObject* watched, QEvent* event) {
    if (const QAbstractScrollArea* const area = scrollArea();
        area && watched == area->viewport() && event->type() == QEvent::Resize) {
        scheduleLayout();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillon
