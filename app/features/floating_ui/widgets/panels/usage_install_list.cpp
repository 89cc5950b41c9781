#include "app/features/floating_ui/widgets/panels/usage_install_list.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

// The form group's padding before the UI scale, and the card's border inside it.
constexpr int kCardPaddingPx = 10;
constexpr int kCardBorderPx = 1;
// Spare cards kept for reuse beyond those shown.
constexpr std::size_t kMaxSpareRows = 4;
// Tool lines a reused card keeps beyond those it shows, for the next install with more tools.
constexpr std::size_t kMaxSpareLinesPerCard = 16;

int lineHeightOf(const TextStyle& style) {
    const QFontMetricsF metrics(style.font());
    return static_cast<int>(std::ceil(std::max(style.lineHeight, metrics.height())));
}

ElidedLabel* makeLine() {
    // Made without a parent: a widget that changes windows walks the focus chain of the window
    // it leaves, which for a line of its own is the line alone; the card's layout takes it in.
    auto* label = new ElidedLabel(QString(), 1, nullptr);
    label->setTextRole(&TextStyles::bodyMedium);
    return label;
}

}  // namespace

struct UsageInstallList::CardRow : VirtualRowList::Row {
    OverlayFormGroup* group = nullptr;
    ElidedLabel* totals = nullptr;
    // Tool lines made so far; those past the card's tools are parked by the group.
    std::vector<ElidedLabel*> tools;
    // The number of tool lines the group holds now.
    std::size_t toolsShown = 0;
};

UsageInstallList::UsageInstallList(QWidget* parent) : VirtualRowList({.maxSpareRows = kMaxSpareRows}, parent) {
    setObjectName(QStringLiteral("usage-installs"));
    _themeListener = Theme::listen([this](const Theme&) {
        forgetHeights();
        scheduleLayout();
    });
    learnFonts();
}

UsageInstallList::~UsageInstallList() = default;

void UsageInstallList::apply(std::vector<UsageInstallCard> cards) {
    const std::vector<UsageInstallCard> before = std::move(_cards);
    _cards = std::move(cards);
    const auto count = static_cast<int>(_cards.size());
    // A card keeps its height while its title and its number of lines stay: every other line is
    // one line high whatever it says. So a refresh of the same report moves nothing. Cards that
    // are widgets show their install's new texts; those past the new end are spared.
    replaceEntries(
        count, [count](int old) { return old < count ? old : -1; },
        [&](int old, int now) {
            const auto o = static_cast<std::size_t>(old);
            const auto n = static_cast<std::size_t>(now);
            return o < before.size() && before[o].title == _cards[n].title &&
                   before[o].tools.size() == _cards[n].tools.size();
        });
}

std::vector<OverlayFormGroup*> UsageInstallList::shownCards() const {
    std::vector<OverlayFormGroup*> out;
    for (const Row* row : boundRows()) out.push_back(static_cast<const CardRow*>(row)->group);
    return out;
}

OverlayFormGroup* UsageInstallList::cardAt(int index) const {
    const Row* row = rowAt(index);
    return row ? static_cast<const CardRow*>(row)->group : nullptr;
}

int UsageInstallList::cardTop(int index) const {
    if (index < 0 || index >= static_cast<int>(_cards.size())) return -1;
    return topOf(index);
}

// ---- the cards ----

std::unique_ptr<VirtualRowList::Row> UsageInstallList::makeRow(int) {
    auto row = std::make_unique<CardRow>();
    row->totals = makeLine();
    row->group = new OverlayFormGroup({.title = QString(), .children = {row->totals}}, this);
    row->view = row->group;
    return row;
}

void UsageInstallList::fillRow(Row& base, int index) {
    auto& row = static_cast<CardRow&>(base);
    const UsageInstallCard& card = _cards[static_cast<std::size_t>(index)];
    row.totals->setText(card.totals);
    const std::size_t count = card.tools.size();
    while (row.tools.size() < count) row.tools.push_back(makeLine());
    for (std::size_t i = 0; i < count; ++i) row.tools[i]->setText(card.tools[i]);
    std::vector<QWidget*> children{row.totals};
    children.insert(children.end(), row.tools.begin(), row.tools.begin() + static_cast<std::ptrdiff_t>(count));
    row.group->apply({.title = card.title, .children = std::move(children)});
    row.toolsShown = count;
    // Lines left over by an install with many tools go, past a few kept for the next one.
    while (row.tools.size() > count + kMaxSpareLinesPerCard) {
        delete row.tools.back();
        row.tools.pop_back();
    }
}

int UsageInstallList::spareFit(const Row& row, int index) const {
    // A spare that holds as many lines as the card needs takes it without a new layout of its own.
    const std::size_t lines = _cards[static_cast<std::size_t>(index)].tools.size();
    return static_cast<const CardRow&>(row).toolsShown == lines ? 1 : 0;
}

// ---- the estimates ----

void UsageInstallList::learnFonts() {
    const TextStyles& text = Theme::current().text();
    _titleLine = lineHeightOf(text.labelLarge);
    _bodyLine = lineHeightOf(text.bodyMedium);
    // A typical title's mean advance stands for any title's, as shaping every title of a large
    // report would cost more than the cards shown.
    const QFontMetricsF metrics(text.labelLarge.font());
    const QString sample = QStringLiteral("Install lab-laptop-7f3a");
    _titleCharWidth = metrics.horizontalAdvance(sample) / sample.size();
}

void UsageInstallList::forgetEstimates() {
    learnFonts();
    _cardBase = -1;
    _titleInset = -1;
}

int UsageInstallList::estimatedTitleLines(const QString& title) const {
    // Before the list has a width there is nothing to wrap at; the first resize estimates again.
    if (width() <= 0) return 1;
    const int inset = _titleInset >= 0 ? _titleInset : 2 * (Theme::current().scaled(kCardPaddingPx) + kCardBorderPx);
    const int wrapWidth = std::max(1, width() - inset);
    // Words that do not fit go whole to the next line, which leaves a little of each line empty.
    const double perLine = std::max(1.0, wrapWidth * 0.92 / _titleCharWidth);
    return std::max(1, static_cast<int>(std::ceil(title.size() / perLine)));
}

int UsageInstallList::estimatedHeight(int index) const {
    const UsageInstallCard& card = _cards[static_cast<std::size_t>(index)];
    // Until a shown card teaches it: the padding, the title, its gap and the totals line.
    const int base = _cardBase >= 0 ? _cardBase
                                    : 2 * (Theme::current().scaled(kCardPaddingPx) + kCardBorderPx) + _titleLine +
                                          OverlayFormGroup::kGap + _bodyLine;
    const int lines = static_cast<int>(card.tools.size());
    return base + lines * (_bodyLine + OverlayFormGroup::kGap) + (estimatedTitleLines(card.title) - 1) * _titleLine;
}

bool UsageInstallList::learnFromShown(const std::vector<Row*>& shown, bool) {
    // What a shown card tells about every other: what it costs beyond its lines, and how much
    // narrower than the card its title wraps. Once per look and width is enough.
    if (shown.empty() || !isVisible() || _cardBase >= 0) return false;
    const auto* sample = static_cast<const CardRow*>(shown.front());
    OverlaySectionLabel* title = sample->group->titleLabel();
    const int titleWidth = title->width();
    const int w = width();
    if (titleWidth <= 0 || w <= titleWidth) return false;
    _titleInset = w - titleWidth;
    const int titleLines = std::max(1, title->heightForWidth(titleWidth) / std::max(1, _titleLine));
    const int lines = static_cast<int>(sample->toolsShown);
    _cardBase = heightOf(sample->index) - lines * (_bodyLine + OverlayFormGroup::kGap) - (titleLines - 1) * _titleLine;
    return true;
}

}  // namespace quillon
