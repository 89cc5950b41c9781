// VirtualRowList: the shared part of the lists that hold more entries than anyone could see at
// once (the usage meter's install cards, a meeting's transcript, a research project's cards).
// Entries are rows of known height stacked with a fixed gap; only the rows in the window around
// what the enclosing scroll area shows (an overscan either side, so the wheel, the scroll bar and
// Tab find the next row ready) are widgets. A row's height is estimated until its widget is
// measured, and measuring takes a few passes of placing and reading back; when rows above the
// first one in view change height, the scroll bar moves by as much so that row keeps its place.
//
// A subclass supplies the row widgets and what it knows about its entries through the hooks
// below; it keeps its own entries and calls replaceEntries() when they change. Rows are either
// pooled (a row scrolled away is spare and reused for the next entry scrolled in, a few spares
// kept) or stay with their entry until the entries are replaced (hidden while out of the window),
// for rows whose widget holds state of its own, such as a selection.
//
// A widget can be no taller than Qt allows (a little under 16.8 million pixels), and a result of a
// few million lines is taller than that. The list is then as tall as kMostHeightPx and maps that
// height onto the whole of its rows: the rows around what is shown are placed at their own tops
// less a content offset that grows from 0 at the top to the excess at the bottom, so the rows
// shown are drawn at their own size and the scroll bar's end reaches the last row. Positions the
// hooks and subclasses see (topOf) stay those of the rows themselves.
//
// Without a scroll area around it, what its window shows of it (at most a screen) counts as shown.
// Owned by its parent view; UI thread only.
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QAbstractScrollArea;
class QScrollBar;

namespace quillon {

class VirtualRowList : public QWidget {
    Q_OBJECT

public:
    ~VirtualRowList() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // One row widget and the entry it shows. Subclasses derive their rows from it to keep the
    // row's inner widgets at hand.
    struct Row {
        virtual ~Row() = default;
        // A child of the list; deleting it deletes everything the row holds.
        QWidget* view = nullptr;
        // The entry shown, or -1 while spare.
        int index = -1;
    };

    static constexpr int kRowGapPx = 8;
    static constexpr int kMinOverscanPx = 200;
    // The tallest the list itself gets, whatever its rows add up to; well under Qt's limit, so
    // the padding and frames of the views around it fit as well.
    static constexpr int kMostHeightPx = 8'000'000;

    struct Policy {
        // Rows stay with their entry until replaceEntries() (hidden while out of the window)
        // instead of going back to the pool.
        bool rowsStayWithEntry = false;
        // Spare pooled rows kept for reuse beyond those shown.
        std::size_t maxSpareRows = 4;
        // The overscan either side is the shown height divided by this (and at least
        // minOverscan).
        int overscanDivisor = 1;
        // Whether a hidden list makes its rows too, so what it will show is there (and can be
        // read) before it is shown.
        bool layoutWhileHidden = true;
        // Whether rows wait for the list's first resize before they are placed and measured: a
        // row shown at no width would lay its text out for nothing.
        bool waitForPlacement = false;
        // Space between two rows, logical pixels.
        int rowGap = kRowGapPx;
        // The least overscan either side, logical pixels.
        int minOverscan = kMinOverscanPx;
        // Whether what is shown is also bounded by every widget around the nearest scroll area
        // (a list in an area as tall as its content, inside a pane that scrolls), and the
        // scrolling of any of them lays the rows out again.
        bool clipToEnclosingAreas = false;
    };

    explicit VirtualRowList(Policy policy, QWidget* parent = nullptr);

    // ---- hooks ----
    // A new row, as a child of this list, ready to be filled for `index` (the first entry it shows).
    virtual std::unique_ptr<Row> makeRow(int index) = 0;
    // Makes the row show entry `index`; the base has set row.index already.
    virtual void fillRow(Row& row, int index) = 0;
    // The height of entry `index` until it is measured.
    virtual int estimatedHeight(int index) const = 0;
    // How well a row fits entry `index`: below 0 it cannot show it, above 0 it shows it without
    // a new layout of its own; the first best spare is taken.
    virtual int spareFit(const Row& row, int index) const;
    // The height a placed row really needs at `width`.
    virtual int measuredHeight(const Row& row, int width) const;
    // Called after each pass has measured the shown rows (`newlyMeasured`: some of them for the
    // first time at this width); returns true when what it learnt changes the estimates, and the
    // base estimates the rows not measured yet again.
    virtual bool learnFromShown(const std::vector<Row*>& shown, bool newlyMeasured);
    // Drops what the estimates learnt, before every height is estimated again (a new width or look).
    virtual void forgetEstimates() {}
    // An entry whose row stays a widget wherever it is (the row holding the keyboard focus), or -1.
    virtual int keptIndex() const { return -1; }
    // Called once the shown rows are placed, in entry order.
    virtual void rowsPlaced(const std::vector<Row*>& shown);
    // A pooled row went spare (already hidden and without an entry).
    virtual void rowSpared(Row& row);
    // The list's height without any entry.
    virtual int emptyHeight() const { return 0; }

    // ---- for subclasses ----
    // Replaces the entries with `count` new ones (the subclass holds them already, so the hooks
    // see the new ones). `newIndexOf(old)` is an old entry's new index or -1 when it is gone: its
    // row shows the new entry, and when `keepsHeight(old, new)` its height stays.
    void replaceEntries(int count, const std::function<int(int)>& newIndexOf,
                        const std::function<bool(int, int)>& keepsHeight);
    // Keeps the entries before `first` as they are and replaces the rest with new ones, up to
    // `count` in all: an entry from `first` on that still has a row keeps it (refilled) and its
    // height until measured again. Costs the entries from `first` on, not all of them, as a list
    // that grows at its end wants on every step.
    void replaceEntriesFrom(int first, int count);
    // Estimates every height again, for a new look of the rows.
    void forgetHeights();
    void scheduleLayout();
    // Makes widgets of the rows in the window and places them; spares or hides the others.
    void layoutRows();
    // Scrolls the enclosing scroll area to entry `index`, which is a widget afterwards.
    void revealRow(int index);

    int rowCount() const { return static_cast<int>(_heights.size()); }
    // The height of all rows, which the list's own height is bounded to kMostHeightPx of.
    int contentHeight() const { return _heights.empty() ? emptyHeight() : _tops.back() - _policy.rowGap; }
    // The top of entry `index`'s row; index rowCount() gives the height of all rows and a gap.
    int topOf(int index) const { return _tops[static_cast<std::size_t>(index)]; }
    int heightOf(int index) const { return _heights[static_cast<std::size_t>(index)]; }
    bool isMeasured(int index) const { return _measured[static_cast<std::size_t>(index)]; }
    // The width the heights were measured or estimated at.
    int heightsWidth() const { return _heightsWidth; }
    // Entry `index`'s row while it is a widget, or null.
    Row* rowAt(int index) const;
    // The rows that show an entry, in entry order.
    std::vector<Row*> boundRows() const;

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractScrollArea* scrollArea() const;
    void findScrollArea();
    // Follows the scrolling of the areas around `nearest` (with clipToEnclosingAreas).
    void watchEnclosingAreas(const QAbstractScrollArea* nearest);
    // The part of the list that is shown, in the list's coordinates.
    QRect shownArea() const;
    // How far above its own top a row is placed while `shown` is what is shown: 0 unless the
    // rows are taller than the list.
    int contentOffset(const QRect& shown) const;
    // Whether the rows are taller than the list can be.
    bool mapsContent() const { return contentHeight() > kMostHeightPx; }
    // A scroll bar moved: a list that maps its rows places them again before the next paint.
    void scrolled();
    // Counts the tops again from entry `from` on.
    void recountTops(int from = 0);
    void spareRow(Row& row);
    Row* takeSpare(int index);
    int rowIndexAt(int y) const;

    const Policy _policy;
    std::vector<int> _heights;
    std::vector<bool> _measured;
    // _tops[i] is the top of entry i; the last entry the height of all of them plus one gap.
    std::vector<int> _tops{0};
    // The row of each entry that is a widget, else null.
    std::vector<Row*> _rowOf;
    std::vector<std::unique_ptr<Row>> _rows;
    // The width the heights were measured or estimated at.
    int _heightsWidth = -1;
    // Kept as a plain widget and cast on each use: while the area is being destroyed it is no
    // scroll area any more, and its children still get events that read this.
    QPointer<QWidget> _areaWidget;
    QMetaObject::Connection _scrolled;
    // The scroll bars of the areas around the nearest one (with clipToEnclosingAreas).
    std::vector<QPointer<QScrollBar>> _enclosingBars;
    std::vector<QMetaObject::Connection> _enclosingScrolled;
    bool _layoutPending = false;
    bool _inLayout = false;
};

}  // namespace quillon
