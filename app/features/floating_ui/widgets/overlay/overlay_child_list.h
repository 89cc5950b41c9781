// The ordered child views that an overlay view shows in one of its layouts (a header's actions,
// a form group's children, an action bar's buttons).
//
// The owner of a view keeps its child widgets for as long as the view lives and passes them
// again with every new state; the view places them in order. Widgets handed over become
// children of the view. A widget left out of a later state is taken out of the layout and
// parked in a hidden holder inside the view, not deleted: it dies with the view, and an owner
// can bring it back. A view's own wish to be hidden (a banner that is not visible) is kept
// across both moves. Part of the overlay views; UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

class QLayout;

namespace quillon {

class OverlayChildList {
public:
    // `layout` is a QBoxLayout or a FlowLayout set on its widget; the children go from
    // `firstIndex` on, before any items that follow them.
    explicit OverlayChildList(QLayout* layout, int firstIndex = 0);

    void set(const std::vector<QWidget*>& widgets);
    std::vector<QWidget*> widgets() const;
    bool empty() const;

    // Shows or hides a view as its state says. A view without a parent yet is never shown (it
    // would open as a window of its own); it only loses an earlier hide, so it appears once a
    // layout takes it in.
    static void setShown(QWidget* widget, bool shown);

private:
    QWidget* parking();

    QLayout* _layout;
    int _firstIndex;
    std::vector<QPointer<QWidget>> _widgets;
    QPointer<QWidget> _parking;
};

}  // namespace quillon
