#include "app/features/floating_ui/widgets/panels/usage_install_list.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFontMetricsF>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

// The gap after each card, as between the panel's other groups.
constexpr int kCardGapPx = 8;
// The form group's padding before the UI scale, and the card's border inside it.
constexpr int kCardPaddingPx = 10;
constexpr int kCardBorderPx = 1;
// Cards this far beyond the shown part are widgets too, so the next card is there for the first
// steps of the wheel.
constexpr int kMinOverscanPx = 200;
// Spare cards kept for reuse beyond those shown.
constexpr std::size_t kMaxSpareRows = 4;
// Tool lines a reused card keeps beyond those it shows, for the next install with more tools.
constexpr std::size_t kMaxSpareLinesPerCard = 16;
// Passes of placing and measuring the shown cards before the rest waits for the next layout.
constexpr int kLayoutPasses = 3;

int lineHeightOf(const TextStyle& style) {
    const QFontMetricsF metrics(style.font());
    return static_cast<int>(std::ceil(std::max(style.lineHeight, metrics.height())));
}

int rowHeightOf(QWidget* view, int width) {
    if (view->hasHeightForWidth()) return view->heightForWidth(width);
    return view->sizeHint().height();
}

ElidedLabel* makeLine() {
    // Made without a parent: a widget that changes windows walks the focus chain of the window
    // it leaves, which for a line of its own is the line alone; the card's layout takes it in.
    auto* label = new ElidedLabel(QString(), 1, nullptr);
    label->setTextRole(&TextStyles::bodyMedium);
    return label;
}

}  // namespace

UsageInstallList::UsageInstallList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("usage-installs"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _themeListener = Theme::listen([this](const Theme&) {
        forgetHeights();
        scheduleLayout();
    });
    learnFonts();
    findScrollArea();
}

UsageInstallList::~UsageInstallList() = default;

void UsageInstallList::apply(std::vector<UsageInstallCard> cards) {
    const std::vector<UsageInstallCard> before = std::move(_cards);
    _cards = std::move(cards);
    const std::size_t count = _cards.size();

    // A card keeps its height while its title and its number of lines stay: every other line is
    // one line high whatever it says. So a refresh of the same report moves nothing.
    std::vector<int> heights(count, -1);
    std::vector<bool> measured(count, false);
    if (_heightsWidth == width()) {
        for (std::size_t i = 0; i < count && i < before.size() && i < _heights.size(); ++i) {
            if (before[i].title != _cards[i].title || before[i].tools.size() != _cards[i].tools.size()) continue;
            heights[i] = _heights[i];
            measured[i] = _measured[i];
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (heights[i] < 0) heights[i] = estimatedHeight(_cards[i]);
    }
    _heights = std::move(heights);
    _measured = std::move(measured);
    _heightsWidth = width();

    // Cards that are widgets show their install's new texts; those past the new end are spared.
    for (const std::unique_ptr<Row>& row : _rows) {
        if (row->index < 0) continue;
        if (row->index < static_cast<int>(count)) {
            fillRow(*row, row->index);
        } else {
            spareRow(*row);
        }
    }
    recountTops();
    layoutRows();
}

std::vector<OverlayFormGroup*> UsageInstallList::shownCards() const {
    std::vector<const Row*> shown;
    for (const std::unique_ptr<Row>& row : _rows) {
        if (row->index >= 0) shown.push_back(row.get());
    }
    std::sort(shown.begin(), shown.end(), [](const Row* a, const Row* b) { return a->index < b->index; });
    std::vector<OverlayFormGroup*> out;
    out.reserve(shown.size());
    for (const Row* row : shown) out.push_back(row->group);
    return out;
}

OverlayFormGroup* UsageInstallList::cardAt(int index) const {
    for (const std::unique_ptr<Row>& row : _rows) {
        if (row->index >= 0 && row->index == index) return row->group;
    }
    return nullptr;
}

int UsageInstallList::cardTop(int index) const {
    if (index < 0 || index >= static_cast<int>(_cards.size())) return -1;
    return _tops[static_cast<std::size_t>(index)];
}

void UsageInstallList::revealCard(int index) {
    if (index < 0 || index >= static_cast<int>(_cards.size())) return;
    const int top = _tops[static_cast<std::size_t>(index)];
    const int height = _heights[static_cast<std::size_t>(index)];
    if (auto* area = qobject_cast<QScrollArea*>(_areaWidget.data());
        area && area->widget() && area->widget()->isAncestorOf(this)) {
        const QPoint at = mapTo(area->widget(), QPoint(0, top + height / 2));
        area->ensureVisible(at.x(), at.y(), 0, height / 2 + kCardGapPx);
    }
    layoutRows();
}

// ---- the cards ----

std::unique_ptr<UsageInstallList::Row> UsageInstallList::makeRow() {
    auto row = std::make_unique<Row>();
    row->totals = makeLine();
    row->group = new OverlayFormGroup({.title = QString(), .children = {row->totals}}, this);
    return row;
}

void UsageInstallList::fillRow(Row& row, int index) {
    const UsageInstallCard& card = _cards[static_cast<std::size_t>(index)];
    row.index = index;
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

void UsageInstallList::spareRow(Row& row) {
    row.index = -1;
    row.group->hide();
}

UsageInstallList::Row* UsageInstallList::spareFor(int index) {
    // A spare that holds as many lines as the card needs takes it without a new layout of its own.
    const std::size_t lines = _cards[static_cast<std::size_t>(index)].tools.size();
    Row* any = nullptr;
    for (const std::unique_ptr<Row>& spare : _rows) {
        if (spare->index >= 0) continue;
        if (spare->toolsShown == lines) return spare.get();
        if (!any) any = spare.get();
    }
    return any;
}

// ---- where the cards go ----

QAbstractScrollArea* UsageInstallList::scrollArea() const {
    return qobject_cast<QAbstractScrollArea*>(_areaWidget.data());
}

void UsageInstallList::findScrollArea() {
    QAbstractScrollArea* area = nullptr;
    for (QWidget* up = parentWidget(); up && !area; up = up->parentWidget()) area = qobject_cast<QAbstractScrollArea*>(up);
    QAbstractScrollArea* const previous = scrollArea();
    if (area == previous && area == _areaWidget.data()) return;
    if (previous) previous->viewport()->removeEventFilter(this);
    disconnect(_scrolled);
    _areaWidget = area;
    if (!area) return;
    area->viewport()->installEventFilter(this);
    _scrolled = connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scheduleLayout(); });
}

QRect UsageInstallList::shownArea() const {
    const QAbstractScrollArea* const area = scrollArea();
    if (!area || !area->viewport()->isAncestorOf(this)) {
        // No scroll area (yet): what the window can show of the list, and never more than a
        // screen of it (a parent made as tall as the whole list is no window anyone sees).
        const QWidget* top = window();
        QRect shown = top == this ? rect() : QRect(mapFrom(top, QPoint(0, 0)), top->size()).intersected(rect());
        const int screenHeight = screen() ? screen()->size().height() : kMinOverscanPx;
        shown.setHeight(std::min(shown.height(), screenHeight));
        return shown;
    }
    const QWidget* viewport = area->viewport();
    return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()).intersected(rect());
}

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

void UsageInstallList::forgetHeights() {
    learnFonts();
    _cardBase = -1;
    _titleInset = -1;
    _heightsWidth = width();
    for (std::size_t i = 0; i < _heights.size(); ++i) {
        _heights[i] = estimatedHeight(_cards[i]);
        _measured[i] = false;
    }
    recountTops();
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

int UsageInstallList::estimatedHeight(const UsageInstallCard& card) const {
    // Until a shown card teaches it: the padding, the title, its gap and the totals line.
    const int base = _cardBase >= 0 ? _cardBase
                                    : 2 * (Theme::current().scaled(kCardPaddingPx) + kCardBorderPx) + _titleLine +
                                          OverlayFormGroup::kGap + _bodyLine;
    const int lines = static_cast<int>(card.tools.size());
    return base + lines * (_bodyLine + OverlayFormGroup::kGap) + (estimatedTitleLines(card.title) - 1) * _titleLine;
}

void UsageInstallList::recountTops() {
    _tops.assign(_heights.size() + 1, 0);
    for (std::size_t i = 0; i < _heights.size(); ++i) _tops[i + 1] = _tops[i] + _heights[i] + kCardGapPx;
    updateGeometry();
}

QSize UsageInstallList::sizeHint() const {
    return {200, _heights.empty() ? 0 : _tops.back() - kCardGapPx};
}

QSize UsageInstallList::minimumSizeHint() const { return {0, sizeHint().height()}; }

void UsageInstallList::scheduleLayout() {
    if (_layoutPending) return;
    _layoutPending = true;
    QTimer::singleShot(0, this, [this] {
        _layoutPending = false;
        layoutRows();
    });
}

void UsageInstallList::layoutRows() {
    if (_inLayout) return;
    _inLayout = true;
    // The panel puts the list into its scroll area after making it.
    findScrollArea();
    const int w = width();
    if (w != _heightsWidth) forgetHeights();

    const auto count = static_cast<int>(_heights.size());
    const QRect shown = shownArea();
    const int overscan = std::max(kMinOverscanPx, shown.height());
    const int windowTop = shown.top() - overscan;
    const int windowBottom = shown.bottom() + overscan;
    // The first card whose row ends below the window's top, and the first that starts past it.
    const int first = static_cast<int>(std::upper_bound(_tops.begin() + 1, _tops.end(), windowTop) - _tops.begin()) - 1;
    const int end = static_cast<int>(std::lower_bound(_tops.begin(), _tops.end() - 1, windowBottom) - _tops.begin());

    std::vector<Row*> shownRows;
    std::vector<bool> has(static_cast<std::size_t>(std::max(0, end - first)), false);
    for (const std::unique_ptr<Row>& row : _rows) {
        if (row->index < 0) continue;
        if (row->index >= count || row->index < first || row->index >= end) {
            spareRow(*row);
            continue;
        }
        has[static_cast<std::size_t>(row->index - first)] = true;
        shownRows.push_back(row.get());
    }
    for (int index = std::max(0, first); index < end && index < count; ++index) {
        if (has[static_cast<std::size_t>(index - first)]) continue;
        Row* row = spareFor(index);
        if (!row) {
            _rows.push_back(makeRow());
            row = _rows.back().get();
        }
        fillRow(*row, index);
        shownRows.push_back(row);
    }
    std::sort(shownRows.begin(), shownRows.end(), [](const Row* a, const Row* b) { return a->index < b->index; });

    bool moved = false;
    // The first card in view keeps its place on screen when cards above it get their real
    // heights, so scrolling up does not make the view jump.
    const int anchor = shown.top() > 0 && count > 0
                           ? static_cast<int>(std::upper_bound(_tops.begin() + 1, _tops.end(), shown.top()) - _tops.begin()) - 1
                           : -1;
    const int anchorTop = anchor >= 0 && anchor < count ? _tops[static_cast<std::size_t>(anchor)] : 0;

    // Place the cards at their known heights, then take the heights they really have; a shown
    // card that differs moves what follows it.
    for (int pass = 0; pass < kLayoutPasses; ++pass) {
        for (Row* row : shownRows) {
            const auto i = static_cast<std::size_t>(row->index);
            row->group->setGeometry(0, _tops[i], w, _heights[i]);
            row->group->show();
        }
        bool changed = false;
        for (Row* row : shownRows) {
            const auto i = static_cast<std::size_t>(row->index);
            const int real = rowHeightOf(row->group, w);
            if (real != _heights[i]) {
                _heights[i] = real;
                changed = true;
            }
            _measured[i] = true;
        }
        // What a shown card tells about every other: what it costs beyond its lines, and how
        // much narrower than the card its title wraps.
        if (!shownRows.empty() && isVisible() && _cardBase < 0) {
            const Row* sample = shownRows.front();
            OverlaySectionLabel* title = sample->group->titleLabel();
            const int titleWidth = title->width();
            if (titleWidth > 0 && w > titleWidth) {
                _titleInset = w - titleWidth;
                const int titleLines = std::max(1, title->heightForWidth(titleWidth) / std::max(1, _titleLine));
                const int lines = static_cast<int>(sample->toolsShown);
                _cardBase = _heights[static_cast<std::size_t>(sample->index)] -
                            lines * (_bodyLine + OverlayFormGroup::kGap) - (titleLines - 1) * _titleLine;
                for (std::size_t i = 0; i < _heights.size(); ++i) {
                    if (!_measured[i]) _heights[i] = estimatedHeight(_cards[i]);
                }
                changed = true;
            }
        }
        if (!changed) break;
        moved = true;
        recountTops();
    }

    if (QAbstractScrollArea* const area = scrollArea(); moved && anchor >= 0 && anchor < count && area) {
        const int shift = _tops[static_cast<std::size_t>(anchor)] - anchorTop;
        if (shift != 0) area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + shift);
    }

    // Spares beyond a few are let go.
    std::size_t spares = 0;
    for (auto it = _rows.begin(); it != _rows.end();) {
        if ((*it)->index < 0 && ++spares > kMaxSpareRows) {
            delete (*it)->group;
            it = _rows.erase(it);
        } else {
            ++it;
        }
    }
    _inLayout = false;
    // New heights may bring other cards into the window.
    if (moved) scheduleLayout();
}

bool UsageInstallList::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        // A shown card's lines settle its height after it is placed.
        findScrollArea();
        scheduleLayout();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void UsageInstallList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutRows();
}

bool UsageInstallList::eventFilter(QObject* watched, QEvent* event) {
    if (const QAbstractScrollArea* const area = scrollArea();
        area && watched == area->viewport() && event->type() == QEvent::Resize) {
        scheduleLayout();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillon
