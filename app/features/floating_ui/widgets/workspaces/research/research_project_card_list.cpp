#include "app/features/floating_ui/widgets/workspaces/research/research_project_card_list.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace quillon {

namespace {

// Cards this far beyond the shown part are made too (at least), so the first steps of the
// wheel find them ready.
constexpr int kMinOverscanPx = 200;
// Passes of placing and measuring the cards in view before the rest waits for the next layout.
constexpr int kLayoutPasses = 3;

int cardHeightOf(QWidget* card, int width) {
    if (card->hasHeightForWidth()) return card->heightForWidth(width);
    return card->sizeHint().height();
}

}  // namespace

ResearchProjectCardList::ResearchProjectCardList(int estimatedCardHeightPx, QWidget* parent)
    : QWidget(parent), _estimatePx(std::max(1, estimatedCardHeightPx)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    findScrollArea();
}

ResearchProjectCardList::~ResearchProjectCardList() = default;

void ResearchProjectCardList::reset(std::size_t count, MakeCard make) {
    for (QWidget* card : _cards) {
        if (!card) continue;
        // A card may be the sender of the event that led here: it goes once that is handled.
        card->hide();
        card->deleteLater();
    }
    _make = std::move(make);
    _cards.assign(count, nullptr);
    _measured.assign(count, false);
    _heights.assign(count, _estimatePx);
    reestimate();
    recountTops();
    layoutCards();
}

void ResearchProjectCardList::fill() { layoutCards(); }

QWidget* ResearchProjectCardList::cardAt(std::size_t index) const {
    return index < _cards.size() ? _cards[index] : nullptr;
}

std::vector<QWidget*> ResearchProjectCardList::madeCards() const {
    std::vector<QWidget*> out;
    for (QWidget* card : _cards) {
        if (card) out.push_back(card);
    }
    return out;
}

int ResearchProjectCardList::rowTop(std::size_t index) const {
    return _tops[std::min(index, _tops.size() - 1)];
}

QSize ResearchProjectCardList::sizeHint() const { return {200, std::max(0, _tops.back() - kCardGapPx)}; }

QSize ResearchProjectCardList::minimumSizeHint() const { return {0, sizeHint().height()}; }

// ---- where the cards go ----

QAbstractScrollArea* ResearchProjectCardList::scrollArea() const {
    return qobject_cast<QAbstractScrollArea*>(_areaWidget.data());
}

void ResearchProjectCardList::findScrollArea() {
    QAbstractScrollArea* area = nullptr;
    for (QWidget* up = parentWidget(); up && !area; up = up->parentWidget()) {
        area = qobject_cast<QAbstractScrollArea*>(up);
    }
    QAbstractScrollArea* const previous = scrollArea();
    if (area == previous && area == _areaWidget.data()) return;
    if (previous) previous->viewport()->removeEventFilter(this);
    disconnect(_scrolled);
    _areaWidget = area;
    if (!area) return;
    area->viewport()->installEventFilter(this);
    _scrolled = connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scheduleLayout(); });
}

QRect ResearchProjectCardList::shownArea() const {
    const QAbstractScrollArea* const area = scrollArea();
    if (area && area->viewport()->isAncestorOf(this)) {
        const QWidget* viewport = area->viewport();
        return {0, mapFrom(viewport, QPoint(0, 0)).y(), width(), viewport->height()};
    }
    // No scroll area (yet): what the window can show, and never more than a screen of it.
    const QWidget* top = window();
    const int screenHeight = screen() ? screen()->size().height() : kMinOverscanPx;
    return {0, top == this ? 0 : mapFrom(top, QPoint(0, 0)).y(), width(), std::min(top->height(), screenHeight)};
}

void ResearchProjectCardList::reestimate() {
    int sum = 0;
    int measured = 0;
    for (std::size_t i = 0; i < _heights.size(); ++i) {
        if (!_measured[i]) continue;
        sum += _heights[i];
        ++measured;
    }
    const int estimate = measured > 0 ? sum / measured : _estimatePx;
    for (std::size_t i = 0; i < _heights.size(); ++i) {
        if (!_measured[i]) _heights[i] = estimate;
    }
}

void ResearchProjectCardList::recountTops() {
    const int before = _tops.back();
    _tops.assign(_heights.size() + 1, 0);
    for (std::size_t i = 0; i < _heights.size(); ++i) _tops[i + 1] = _tops[i] + _heights[i] + kCardGapPx;
    if (_tops.back() != before) updateGeometry();
}

void ResearchProjectCardList::scheduleLayout() {
    if (_layoutPending) return;
    _layoutPending = true;
    QTimer::singleShot(0, this, [this] {
        _layoutPending = false;
        layoutCards();
    });
}

void ResearchProjectCardList::layoutCards() {
    if (_inLayout || _cards.empty() || !isVisible() || !_make) return;
    _inLayout = true;
    // The page puts the list into its scroll area after making it.
    findScrollArea();
    // Until its parent has placed it the list's width is no width: the cards in view are made,
    // and placed and measured once it is placed.
    const bool placed = testAttribute(Qt::WA_Resized);
    const int w = width();
    if (placed && w != _measuredWidth) {
        _measuredWidth = w;
        std::fill(_measured.begin(), _measured.end(), false);
    }

    const auto count = static_cast<int>(_cards.size());
    const QRect shown = shownArea();
    const int overscan = std::max(kMinOverscanPx, shown.height() / 2);
    const int windowTop = shown.top() - overscan;
    const int windowBottom = shown.top() + shown.height() + overscan;
    // The first entry whose row ends below the window's top, and the first that starts past it.
    const int first = std::max(
        0, static_cast<int>(std::upper_bound(_tops.begin() + 1, _tops.end(), windowTop) - _tops.begin()) - 1);
    const int end = std::min(
        count, static_cast<int>(std::lower_bound(_tops.begin(), _tops.end() - 1, windowBottom) - _tops.begin()));
    const auto inView = [&](int index) { return index >= first && index < end; };

    for (int i = first; i < end; ++i) {
        QWidget*& card = _cards[static_cast<std::size_t>(i)];
        if (!card) card = _make(static_cast<std::size_t>(i), this);
    }
    for (int i = 0; i < count; ++i) {
        if (QWidget* card = _cards[static_cast<std::size_t>(i)]; card && !inView(i)) card->hide();
    }
    // Shown only once placed: a card shown at no width would lay its text out for nothing.
    if (!placed) {
        _inLayout = false;
        return;
    }

    // The first entry in view keeps its place on screen when entries above it get their real
    // heights, so scrolling up does not make the view jump.
    const int anchor =
        shown.top() > 0
            ? static_cast<int>(std::upper_bound(_tops.begin() + 1, _tops.end(), shown.top()) - _tops.begin()) - 1
            : -1;
    const int anchorTop = anchor >= 0 && anchor < count ? _tops[static_cast<std::size_t>(anchor)] : 0;

    // Place the cards at their known heights, then take the heights they really have; a card
    // that differs moves what follows it.
    bool moved = false;
    for (int pass = 0; pass < kLayoutPasses; ++pass) {
        for (int i = first; i < end; ++i) {
            const auto k = static_cast<std::size_t>(i);
            _cards[k]->setGeometry(0, _tops[k], w, _heights[k]);
            _cards[k]->show();
        }
        bool changed = false;
        bool learnt = false;
        for (int i = first; i < end; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const int real = cardHeightOf(_cards[k], w);
            if (real != _heights[k]) {
                _heights[k] = real;
                changed = true;
            }
            if (!_measured[k]) learnt = true;
            _measured[k] = true;
        }
        // What the measured cards tell about the others.
        if (learnt) {
            const std::vector<int> before = _heights;
            reestimate();
            changed = changed || before != _heights;
        }
        if (!changed) break;
        moved = true;
        recountTops();
    }

    if (QAbstractScrollArea* const area = scrollArea(); moved && anchor >= 0 && anchor < count && area) {
        const int shift = _tops[static_cast<std::size_t>(anchor)] - anchorTop;
        if (shift != 0) area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + shift);
    }
    _inLayout = false;
    // New heights may bring other entries into the window.
    if (moved) scheduleLayout();
}

bool ResearchProjectCardList::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        findScrollArea();
        scheduleLayout();
        break;
    case QEvent::Show:
    case QEvent::LayoutRequest:
        // A card settles its height after it is placed.
        scheduleLayout();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void ResearchProjectCardList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCards();
}

bool ResearchProjectCardList::eventFilter(QObject* watched, QEvent* event) {
    if (const QAbstractScrollArea* const area = scrollArea();
        area && watched == area->viewport() && event->type() == QEvent::Resize) {
        scheduleLayout();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillon
