/*
 * Rebuilds a run of widgets inside one layout to match a wanted list. When the list differs, the
 * old run is taken out, dropped widgets are parked, and the new run goes in from the first index.
 * Entries are held as QPointer, so a child deleted elsewhere turns null and is skipped instead of
 * dangling.
 */
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"

#include "app/features/floating_ui/widgets/base/flow_layout.h"

#include <QBoxLayout>

#include <algorithm>

namespace quillon {

namespace {

// isHidden() is also true for a new widget that was never shown; the attribute tells an explicit
// hide() from that.
bool explicitlyHidden(const QWidget* w) {
    return w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

}  // namespace

OverlayChildList::OverlayChildList(QLayout* layout, int firstIndex) : _layout(layout), _firstIndex(firstIndex) {}

QWidget* OverlayChildList::parking() {
    if (!_parking) {
        _parking = new QWidget(_layout->parentWidget());
        _parking->setObjectName(QStringLiteral("overlay-parked-views"));
        _parking->hide();
    }
    return _parking;
}

void OverlayChildList::set(const std::vector<QWidget*>& widgets) {
    std::vector<QWidget*> next;
    for (QWidget* w : widgets) {
        // {A, null, B, A} becomes {A, B}: the first place wins.
        if (w && std::find(next.begin(), next.end(), w) == next.end()) next.push_back(w);
    }
    // Deleted children go first: with B gone, a stored {A, B, C} counts as {A, C}, and the loop
    // below can use the pointers.
    std::erase_if(_widgets, [](const QPointer<QWidget>& w) { return !w; });
    const bool same = next.size() == _widgets.size() &&
                      std::equal(next.begin(), next.end(), _widgets.begin(),
                                 [](QWidget* a, const QPointer<QWidget>& b) { return a == b.data(); });
    if (same) return;

    for (const auto& old : _widgets) {
        // Kept widgets come out as well, since their place may have changed.
        _layout->removeWidget(old);
        if (std::find(next.begin(), next.end(), old.data()) == next.end()) {
            const bool hidden = explicitlyHidden(old);
            old->setParent(parking());
            // setParent hides a visible widget; keep apart the views that asked to be hidden.
            if (hidden) old->hide();
        }
    }

    _widgets.clear();
    int index = _firstIndex;
    for (QWidget* w : next) {
        const bool hidden = explicitlyHidden(w);
        if (auto* box = qobject_cast<QBoxLayout*>(_layout)) {
            box->insertWidget(index, w);
        } else if (auto* flow = qobject_cast<FlowLayout*>(_layout)) {
            flow->insertWidget(index, w);
        } else {
            _layout->addWidget(w);
        }
        ++index;
        // Shown at once (not on the layout's queued show), so sizes are right straight away.
        if (!hidden) w->show();
        _widgets.emplace_back(w);
    }
}

void OverlayChildList::setShown(QWidget* widget, bool shown) {
    if (!widget) return;
    if (!shown) {
        widget->hide();
    } else if (widget->parentWidget()) {
        widget->show();
    } else {
        // With the flag cleared, set() no longer takes the widget for an explicitly hidden one and
        // shows it.
        widget->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    }
}

std::vector<QWidget*> OverlayChildList::widgets() const {
    std::vector<QWidget*> result;
    for (const auto& w : _widgets) {
        if (w) result.push_back(w);
    }
    return result;
}

bool OverlayChildList::empty() const {
    return widgets().empty();
}

}  // namespace quillon
