// ResearchProjectCardList: the cards of one list of the open research project (the History
// tab's analyses, the Saved tab's outputs), in record order, one below the other.
//
// A project can hold hundreds of analyses, each card a formatted view of kilobytes of text, so a
// card is made only when its entry comes into what the enclosing scroll area shows (and half a
// screen either side, so the wheel finds the next card ready); entries not made yet are rows of
// estimated height, the estimate learnt from the cards measured so far. A made card stays until
// the owner resets the list, so a selection in its text and its own scroll position survive
// scrolling; cards far out of view are hidden. When cards above the first one in view get their
// real heights, that card keeps its place on screen. A hidden list makes nothing.
//
// The owner resets the list with the entry count and the function that makes entry i's card (as
// a child of the given parent) when the record changes, and calls fill() when it shows the list,
// so the cards in view exist at once; later passes follow layout, scrolling and resizing.
// Owned by its parent view; UI thread only.
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <vector>

class QAbstractScrollArea;

namespace quillon {

class ResearchProjectCardList : public QWidget {
    Q_OBJECT

public:
    using MakeCard = std::function<QWidget*(std::size_t index, QWidget* parent)>;

    static constexpr int kCardGapPx = 8;

    // `estimatedCardHeightPx`: what an entry counts for until a card of the list is measured.
    explicit ResearchProjectCardList(int estimatedCardHeightPx, QWidget* parent = nullptr);
    ~ResearchProjectCardList() override;

    // Drops every card and holds `count` entries, each made by `make` when it comes into view.
    void reset(std::size_t count, MakeCard make);
    // Makes and places the cards of the entries in view now (nothing while hidden).
    void fill();

    std::size_t count() const { return _cards.size(); }
    // Entry `index`'s card, or null while it is not made.
    QWidget* cardAt(std::size_t index) const;
    // The cards made so far, in record order.
    std::vector<QWidget*> madeCards() const;
    // The top of entry `index`'s row in the list.
    int rowTop(std::size_t index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractScrollArea* scrollArea() const;
    void findScrollArea();
    // The part of the list the scroll area shows, in the list's coordinates.
    QRect shownArea() const;
    void recountTops();
    void reestimate();
    void scheduleLayout();
    void layoutCards();

    const int _estimatePx;
    MakeCard _make;
    std::vector<QWidget*> _cards;
    std::vector<int> _heights;
    std::vector<bool> _measured;
    // _tops[i] is the top of entry i; the last entry the height of all of them and a gap.
    std::vector<int> _tops{0};
    int _measuredWidth = -1;
    // Kept as a plain widget and cast on each use: while the area is being destroyed it is no
    // scroll area any more, and its children still get events that read this.
    QPointer<QWidget> _areaWidget;
    QMetaObject::Connection _scrolled;
    bool _layoutPending = false;
    bool _inLayout = false;
};

}  // namespace quillon
