#include "app/features/floating_ui/widgets/workspaces/research/research_project_card_list.h"

#include <algorithm>

namespace quillon {

ResearchProjectCardList::ResearchProjectCardList(int estimatedCardHeightPx, QWidget* parent)
    : VirtualRowList(
          {
              // A card holds a selection in its text and its own scroll position, which a card
              // reused for another entry would lose.
              .rowsStayWithEntry = true,
              .overscanDivisor = 2,
              .layoutWhileHidden = false,
              .waitForPlacement = true,
          },
          parent),
      _estimatePx(std::max(1, estimatedCardHeightPx)),
      _estimate(_estimatePx) {}

ResearchProjectCardList::~ResearchProjectCardList() = default;

void ResearchProjectCardList::reset(std::size_t count, MakeCard make) {
    _make = std::move(make);
    // A new record: what the old cards measured says nothing about the new ones.
    _estimate = _estimatePx;
    replaceEntries(
        static_cast<int>(count), [](int) { return -1; }, [](int, int) { return false; });
}

QWidget* ResearchProjectCardList::cardAt(std::size_t index) const {
    if (index >= count()) return nullptr;
    const Row* row = rowAt(static_cast<int>(index));
    return row ? row->view : nullptr;
}

std::vector<QWidget*> ResearchProjectCardList::madeCards() const {
    std::vector<QWidget*> out;
    for (const Row* row : boundRows()) out.push_back(row->view);
    return out;
}

int ResearchProjectCardList::rowTop(std::size_t index) const {
    return topOf(static_cast<int>(std::min(index, count())));
}

std::unique_ptr<VirtualRowList::Row> ResearchProjectCardList::makeRow(int index) {
    auto row = std::make_unique<Row>();
    row->view = _make(static_cast<std::size_t>(index), this);
    return row;
}

bool ResearchProjectCardList::learnFromShown(const std::vector<Row*>&, bool newlyMeasured) {
    // The cards measured so far stand for the others.
    if (!newlyMeasured) return false;
    long long sum = 0;
    int measured = 0;
    for (int i = 0; i < rowCount(); ++i) {
        if (!isMeasured(i)) continue;
        sum += heightOf(i);
        ++measured;
    }
    _estimate = measured > 0 ? static_cast<int>(sum / measured) : _estimatePx;
    return true;
}

}  // namespace quillon
