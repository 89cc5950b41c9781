// The shared virtual row list on a small fixture list of plain rows whose real heights the test
// sets: rows are reused rather than made again while scrolling, spares stay few, the first row in
// view keeps its place when a row above it grows or the width changes, a list that shrinks
// drops the rows past its end, a list that grows at its end keeps what came before, a list in an
// area as tall as itself makes rows only for what the pane around shows, and a list that has
// settled stops laying itself out.
#include "app/features/floating_ui/widgets/base/virtual_row_list.h"
#include "tests/support/qt_test_support.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <vector>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;

constexpr int kEstimatePx = 30;
constexpr std::size_t kSpares = 3;

// Entries of known real height; once the test says so, narrower rows are taller, as wrapped text is.
class FixtureList : public VirtualRowList {
public:
    explicit FixtureList(bool learnsNothingUseful = false, bool clipToEnclosingAreas = false)
        : VirtualRowList({.maxSpareRows = kSpares, .clipToEnclosingAreas = clipToEnclosingAreas}),
          _learnsNothingUseful(learnsNothingUseful) {}

    void setHeights(std::vector<int> heights) {
        const auto count = static_cast<int>(heights.size());
        _real = std::move(heights);
        replaceEntries(
            count, [count](int old) { return old < count ? old : -1; }, [](int, int) { return true; });
    }
    // Entries from `first` on are new, `more` of them after the old end.
    void changeFrom(int first, std::vector<int> heights) {
        _real.resize(static_cast<std::size_t>(first));
        _real.insert(_real.end(), heights.begin(), heights.end());
        replaceEntriesFrom(first, static_cast<int>(_real.size()));
    }
    void grow(int index, int by) {
        _real[static_cast<std::size_t>(index)] += by;
        // What a row's own layout posts when its contents change.
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
    void reveal(int index) { revealRow(index); }
    QWidget* rowWidget(int index) const {
        const Row* row = rowAt(index);
        return row ? row->view : nullptr;
    }
    static constexpr int kGapPx = kRowGapPx;
    int top(int index) const { return topOf(index); }
    bool measured(int index) const { return isMeasured(index); }
    int shownCount() const { return static_cast<int>(boundRows().size()); }
    // Row widgets that exist, shown or spare.
    int rowWidgets() const { return static_cast<int>(findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size()); }
    // From now on a row's height grows as the list gets narrower than `width`.
    void wrapAt(int width) { _wrapsAt = width; }
    int made = 0;
    int measures = 0;

protected:
    std::unique_ptr<Row> makeRow(int) override {
        ++made;
        auto row = std::make_unique<Row>();
        row->view = new QWidget(this);
        return row;
    }
    void fillRow(Row&, int) override {}
    int estimatedHeight(int) const override { return kEstimatePx; }
    int measuredHeight(const Row& row, int width) const override {
        ++const_cast<FixtureList*>(this)->measures;
        const int real = _real[static_cast<std::size_t>(row.index)];
        return _wrapsAt > 0 ? real * _wrapsAt / std::max(1, width) : real;
    }
    bool learnFromShown(const std::vector<Row*>&, bool) override { return _learnsNothingUseful; }

private:
    std::vector<int> _real;
    bool _learnsNothingUseful;
    int _wrapsAt = 0;
};

// Runs the event loop until the list has stopped measuring rows (its count holds over a round),
// however long a loaded machine takes over the layouts; a list that never settles uses up every
// round, and the caller's check sees it still moving.
void settleList(const FixtureList& list) {
    int measures = -1;
    for (int round = 0; round < 100 && list.measures != measures; ++round) {
        measures = list.measures;
        processEventsFor(30ms);
    }
}

std::vector<int> mixedHeights(int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(20 + (i % 5) * 15);
    return out;
}

class VirtualRowListTest : public ::testing::Test {
protected:
    void SetUp() override {
        area.setWidgetResizable(true);
        area.resize(300, 400);
        list = new FixtureList;
        area.setWidget(list);
        list->setHeights(mixedHeights(500));
        area.show();
        settle();
    }
    void settle() { settleList(*list); }
    QScrollBar* bar() { return area.verticalScrollBar(); }
    // Scrolls until the position holds: corrected heights can move the end while it is reached.
    void scrollTo(int value, bool toEnd = false) {
        for (int i = 0; i < 10; ++i) {
            bar()->setValue(toEnd ? bar()->maximum() : value);
            settle();
            if (!toEnd || bar()->value() == bar()->maximum()) break;
        }
    }
    // The first entry whose row reaches into the viewport.
    int firstInView() const {
        const int y = area.widget()->mapFrom(area.viewport(), QPoint(0, 0)).y();
        for (int i = 0; i < 500; ++i) {
            if (list->top(i + 1) > y) return i;
        }
        return -1;
    }
    int onScreen(int index) const {
        QWidget* row = list->rowWidget(index);
        return row ? row->mapTo(area.viewport(), QPoint(0, 0)).y() : -1;
    }

    QScrollArea area;
    FixtureList* list = nullptr;
};

TEST_F(VirtualRowListTest, ScrollingReusesRowsAndKeepsFewSpares) {
    int mostShown = list->shownCount();
    for (int value = 0; value <= bar()->maximum(); value += 150) {
        scrollTo(value);
        mostShown = std::max(mostShown, list->shownCount());
        EXPECT_LE(list->rowWidgets(), list->shownCount() + static_cast<int>(kSpares)) << value;
    }
    EXPECT_LT(mostShown, 60);
    // A row made for each entry scrolled past would be hundreds; reused rows are a few screens'
    // worth (a spare let go when fewer rows are shown is made again later).
    EXPECT_LT(list->made, 2 * mostShown);
}

TEST_F(VirtualRowListTest, TheFirstRowInViewStaysWhenARowAboveGrows) {
    scrollTo(bar()->maximum() / 2);
    const int first = firstInView();
    ASSERT_GT(first, 0);
    const int y = onScreen(first);
    ASSERT_NE(list->rowWidget(first - 1), nullptr);
    const int above = list->rowWidget(first - 1)->height();

    list->grow(first - 1, 100);
    settle();
    EXPECT_EQ(list->rowWidget(first - 1)->height(), above + 100);
    EXPECT_EQ(onScreen(first), y);
}

TEST_F(VirtualRowListTest, TheFirstRowInViewStaysWhenTheWidthChanges) {
    scrollTo(bar()->maximum() / 2);
    const int first = firstInView();
    ASSERT_GT(first, 0);
    const int y = onScreen(first);

    list->wrapAt(list->width());
    area.resize(220, 400);
    settle();
    EXPECT_EQ(onScreen(first), y);
    QWidget* row = list->rowWidget(first);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->y(), list->top(first));
}

TEST_F(VirtualRowListTest, AListThatShrinksDropsTheRowsPastItsEnd) {
    scrollTo(0, /*toEnd=*/true);
    ASSERT_NE(list->rowWidget(499), nullptr);

    list->setHeights(mixedHeights(3));
    settle();
    EXPECT_EQ(list->shownCount(), 3);
    for (QWidget* row : list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (row->isHidden()) continue;
        EXPECT_LT(row->y(), list->top(3)) << "a row past the end is still shown";
    }
    EXPECT_EQ(list->height(), list->top(3) - FixtureList::kGapPx);
    EXPECT_LE(list->rowWidgets(), 3 + static_cast<int>(kSpares));
}

// A list that grows at its end (a streamed result) keeps the rows, heights and places of the
// entries before the change, and lays out the new ones when they come into view.
TEST_F(VirtualRowListTest, AListChangedFromAnEntryOnKeepsWhatCameBefore) {
    scrollTo(0, /*toEnd=*/true);
    ASSERT_NE(list->rowWidget(499), nullptr);
    std::vector<QWidget*> rows;
    std::vector<int> tops;
    for (int i = 480; i < 498; ++i) {
        rows.push_back(list->rowWidget(i));
        tops.push_back(list->top(i));
    }
    const int made = list->made;

    list->changeFrom(498, std::vector<int>(100, 40));
    settle();
    for (int i = 480; i < 498; ++i) {
        const auto at = static_cast<std::size_t>(i - 480);
        EXPECT_EQ(list->rowWidget(i), rows[at]) << i;
        EXPECT_EQ(list->top(i), tops[at]) << i;
        EXPECT_TRUE(list->measured(i)) << i;
    }
    EXPECT_EQ(list->rowWidget(597), nullptr);
    scrollTo(0, /*toEnd=*/true);
    ASSERT_NE(list->rowWidget(597), nullptr);
    EXPECT_EQ(list->rowWidget(597)->height(), 40);
    EXPECT_LT(list->made, made + 20);
}

// A list in a scroll area as tall as the list itself, inside a pane that scrolls (a view as tall
// as its content), counts only what the pane shows as shown, and follows the pane's scrolling.
TEST(VirtualRowListEnclosed, AListInAnAreaAsTallAsItselfFollowsThePaneAroundIt) {
    QScrollArea pane;
    pane.resize(300, 400);
    pane.setWidgetResizable(true);
    auto* inner = new QScrollArea;
    inner->setWidgetResizable(true);
    inner->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new FixtureList(/*learnsNothingUseful=*/false, /*clipToEnclosingAreas=*/true);
    inner->setWidget(list);
    // Rows as tall as estimated, so the list is as tall from the start as it will be.
    list->setHeights(std::vector<int>(2000, kEstimatePx));
    inner->setMinimumHeight(list->sizeHint().height());
    pane.setWidget(inner);
    pane.show();
    settleList(*list);
    EXPECT_LT(list->shownCount(), 60);
    EXPECT_NE(list->rowWidget(0), nullptr);

    for (int i = 0; i < 10 && pane.verticalScrollBar()->value() != pane.verticalScrollBar()->maximum(); ++i) {
        pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->maximum());
        settleList(*list);
    }
    EXPECT_LT(list->shownCount(), 60);
    ASSERT_NE(list->rowWidget(1999), nullptr);
    const QPoint at = list->rowWidget(1999)->mapTo(pane.viewport(), QPoint(0, 0));
    EXPECT_TRUE(pane.viewport()->rect().contains(at)) << at.y();
    EXPECT_EQ(list->rowWidget(0), nullptr);
}

// A list whose estimates learn nothing new from the rows shown has settled once they are
// measured; it must not go on laying itself out on every turn of the event loop.
// Rows adding up to more than a widget may be tall: the list stays within the limit, and
// revealing a row or scrolling to the end shows that row (the last one, at the bottom).
TEST(VirtualRowListMapped, RowsTallerThanAWidgetMayBeShowEveryRowAndReachTheEnd) {
    constexpr int kRows = 1'000'000;
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(300, 400);
    auto* list = new FixtureList;
    area.setWidget(list);
    list->setHeights(std::vector<int>(kRows, kEstimatePx));
    area.show();
    settleList(*list);
    ASSERT_GT(list->top(kRows), QWIDGETSIZE_MAX);
    EXPECT_LE(list->height(), QWIDGETSIZE_MAX);
    const auto shownAt = [&](int index) {
        QWidget* row = list->rowWidget(index);
        return row && row->isVisible() ? row->mapTo(area.viewport(), QPoint(0, 0)).y() : -1;
    };
    for (const int index : {700'000, 12, 350'123, kRows - 1}) {
        list->reveal(index);
        settleList(*list);
        const int y = shownAt(index);
        EXPECT_GE(y, 0) << index;
        EXPECT_LE(y + kEstimatePx, area.viewport()->height()) << index;
    }
    area.verticalScrollBar()->setValue(0);
    settleList(*list);
    EXPECT_EQ(shownAt(0), 0);
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    settleList(*list);
    EXPECT_EQ(shownAt(kRows - 1) + kEstimatePx, area.viewport()->height());
}

TEST(VirtualRowListSettling, ASettledListStopsMeasuring) {
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(300, 400);
    auto* list = new FixtureList(/*learnsNothingUseful=*/true);
    area.setWidget(list);
    list->setHeights(mixedHeights(50));
    area.show();
    settleList(*list);
    const int measures = list->measures;
    processEventsFor(50ms);
    EXPECT_EQ(list->measures, measures);
}

}  // namespace
}  // namespace quillon::test
