#include "app/features/floating_ui/widgets/formatted_output/formatted_output_column.h"

#include <QEvent>

#include <algorithm>

namespace quillon {

FormattedOutputColumn::FormattedOutputColumn(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The column only grows at its bottom while a result streams: a resize repaints only what
    // is new.
    setAttribute(Qt::WA_StaticContents);
}

void FormattedOutputColumn::setPadding(const QMargins& padding) {
    if (padding == _padding) return;
    _padding = padding;
    relayout();
    updateGeometry();
}

void FormattedOutputColumn::append(QWidget* child) {
    _stack.push_back({.child = child});
    // A child tells about a change of its size with a layout request to itself.
    child->installEventFilter(this);
    relayout();
    updateGeometry();
}

FormattedOutputColumn::Entry* FormattedOutputColumn::find(const QObject* child) {
    for (Entry& e : _stack) {
        if (e.child == child) return &e;
    }
    return nullptr;
}

void FormattedOutputColumn::childChanged(QWidget* child) {
    if (Entry* e = find(child)) *e = Entry{.child = child};
}

void FormattedOutputColumn::forgetHeights() {
    for (Entry& e : _stack) e = Entry{.child = e.child};
}

int FormattedOutputColumn::measure(const QWidget* child, int width) {
    if (child->isHidden() && !child->sizePolicy().retainSizeWhenHidden()) return 0;
    return child->hasHeightForWidth() ? child->heightForWidth(width) : child->sizeHint().height();
}

int FormattedOutputColumn::childHeight(Entry& entry, int width) const {
    for (int slot = 0; slot < 2; ++slot) {
        if (entry.widths[slot] == width) return entry.heights[slot];
    }
    const int height = measure(entry.child, width);
    entry.widths[entry.next] = width;
    entry.heights[entry.next] = height;
    entry.next = 1 - entry.next;
    return height;
}

int FormattedOutputColumn::heightForWidth(int width) const {
    const int inner = std::max(0, width - _padding.left() - _padding.right());
    int height = _padding.top() + _padding.bottom();
    for (Entry& entry : _stack) height += childHeight(entry, inner);
    return height;
}

// Measured at the width the column has, once it has one, so the hint costs no new layout; only
// the scroll area reads it, and it does not cache it.
QSize FormattedOutputColumn::sizeHint() const {
    return {kNominalWidth, heightForWidth(width() > 0 ? width() : kNominalWidth)};
}

void FormattedOutputColumn::relayout() {
    const int inner = std::max(0, width() - _padding.left() - _padding.right());
    int y = _padding.top();
    for (Entry& entry : _stack) {
        const int h = childHeight(entry, inner);
        const QRect place(_padding.left(), y, inner, h);
        if (entry.child->geometry() != place) entry.child->setGeometry(place);
        y += h;
    }
}

bool FormattedOutputColumn::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // A child's size changed (its text grew, or the list measured blocks it had estimated):
        // place the children again and tell the area.
        forgetHeights();
        relayout();
        updateGeometry();
        return true;
    case QEvent::ChildRemoved: {
        const QObject* child = static_cast<QChildEvent*>(event)->child();
        _stack.erase(std::remove_if(_stack.begin(), _stack.end(), [child](const Entry& e) { return e.child == child; }),
                     _stack.end());
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

bool FormattedOutputColumn::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        if (Entry* e = find(watched)) *e = Entry{.child = e->child};
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FormattedOutputColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

}  // namespace quillon
