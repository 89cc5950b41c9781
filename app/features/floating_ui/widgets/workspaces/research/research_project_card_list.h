// ResearchProjectCardList: the cards of one list of the open research project (the History
// tab's analyses, the Saved tab's outputs), in record order, one below the other.
//
// A project can hold hundreds of analyses, each card a formatted view of kilobytes of text, so a
// card is made only when its entry comes into what the enclosing scroll area shows (and half a
// screen either side, so the wheel finds the next card ready); entries not made yet are rows of
// estimated height, the estimate learnt from the cards measured so far (a VirtualRowList whose
// rows stay with their entries). A made card stays until the owner resets the list, so a
// selection in its text and its own scroll position survive scrolling; cards far out of view
// are hidden. When cards above the first one in view get their
// real heights, that card keeps its place on screen. A hidden list makes nothing.
//
// The owner resets the list with the entry count and the function that makes entry i's card (as
// a child of the given parent) when the record changes, and calls fill() when it shows the list,
// so the cards in view exist at once; later passes follow layout, scrolling and resizing.
// Owned by its parent view; UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/base/virtual_row_list.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace quillon {

class ResearchProjectCardList : public VirtualRowList {
    Q_OBJECT

public:
    using MakeCard = std::function<QWidget*(std::size_t index, QWidget* parent)>;

    static constexpr int kCardGapPx = kRowGapPx;

    // `estimatedCardHeightPx`: what an entry counts for until a card of the list is measured.
    explicit ResearchProjectCardList(int estimatedCardHeightPx, QWidget* parent = nullptr);
    ~ResearchProjectCardList() override;

    // Drops every card and holds `count` entries, each made by `make` when it comes into view.
    void reset(std::size_t count, MakeCard make);
    // Makes and places the cards of the entries in view now (nothing while hidden).
    void fill() { layoutRows(); }

    std::size_t count() const { return static_cast<std::size_t>(rowCount()); }
    // Entry `index`'s card, or null while it is not made.
    QWidget* cardAt(std::size_t index) const;
    // The cards made so far, in record order.
    std::vector<QWidget*> madeCards() const;
    // The top of entry `index`'s row in the list.
    int rowTop(std::size_t index) const;

protected:
    std::unique_ptr<Row> makeRow(int index) override;
    void fillRow(Row&, int) override {}
    int estimatedHeight(int) const override { return _estimate; }
    bool learnFromShown(const std::vector<Row*>& shown, bool newlyMeasured) override;

private:
    const int _estimatePx;
    // What an entry not measured counts for: the mean of those measured, else _estimatePx.
    int _estimate;
    MakeCard _make;
};

}  // namespace quillon
