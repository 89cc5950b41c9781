// UsageInstallList: the usage meter's install cards, one per install in the report's order, each
// an OverlayFormGroup titled "Install …" holding the install's totals and one line per tool, 8
// pixels apart.
//
// A report can hold thousands of installs, so only the cards the enclosing scroll area shows (and
// as much again either side, so the wheel and the scroll bar find the next cards ready) are
// widgets (a VirtualRowList); the rest are rows of known height. Widgets of cards scrolled away
// are reused for the cards scrolled in, and a new report is applied to the cards that are widgets
// already. Heights of cards not yet shown are worked out from their number of lines (every line
// but the title is one line high) and corrected once a card is shown, the first card in view
// keeping its place. Without a scroll area around it, what its window shows of it (at most a
// screen) counts as shown.
//
// Owned by its parent view (the usage meter panel); UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/base/virtual_row_list.h"

#include <QString>

#include <memory>
#include <vector>

namespace quillon {

class ElidedLabel;
class OverlayFormGroup;

// The texts of one install card: its title, its totals line and one line per tool.
struct UsageInstallCard {
    QString title;
    QString totals;
    std::vector<QString> tools;

    bool operator==(const UsageInstallCard&) const = default;
};

class UsageInstallList : public VirtualRowList {
    Q_OBJECT

public:
    explicit UsageInstallList(QWidget* parent = nullptr);
    ~UsageInstallList() override;

    void apply(std::vector<UsageInstallCard> cards);
    const std::vector<UsageInstallCard>& cards() const { return _cards; }

    // The cards that are widgets now, in the report's order.
    std::vector<OverlayFormGroup*> shownCards() const;
    // The card of the install at `index` while it is a widget, or null.
    OverlayFormGroup* cardAt(int index) const;
    // The top of a card in the list, or -1 for an index out of range.
    int cardTop(int index) const;
    // Scrolls the enclosing scroll area to the card, which is a widget afterwards.
    void revealCard(int index) { revealRow(index); }

protected:
    std::unique_ptr<Row> makeRow(int index) override;
    void fillRow(Row& row, int index) override;
    int estimatedHeight(int index) const override;
    int spareFit(const Row& row, int index) const override;
    bool learnFromShown(const std::vector<Row*>& shown, bool newlyMeasured) override;
    void forgetEstimates() override;

private:
    struct CardRow;

    void learnFonts();
    int estimatedTitleLines(const QString& title) const;

    std::vector<UsageInstallCard> _cards;
    // The line heights of the title and the body, and the title face's mean advance.
    int _titleLine = 0;
    int _bodyLine = 0;
    double _titleCharWidth = -1;
    // What a card costs beyond its lines and how much narrower than the card its title wraps,
    // learnt from a shown card.
    int _cardBase = -1;
    int _titleInset = -1;
    ListenerHandle _themeListener;
};

}  // namespace quillon
