// PanelMenu: the one menu and drop-down list of every panel (size menu, Create and Export menus,
// context menus, the list of a drop-down field). The floating window must never activate and
// takes input only inside its published regions, so the menu is never a window of its own (no
// QMenu, no QComboBox popup): it is a child widget of the panel that holds its owner, kept inside
// the panel's bounds (below its anchor, or above it when there is no room, as near the bottom
// edge), drawn above the panel's content. While open it stays beside its anchor: a layout that
// moves the anchor, or anything round it, places it again.
//
// Entries are QActions (text, optional icon, check, enabled) owned by the menu. It closes on a
// choice, a press outside it, Escape or the window hiding; the arrow keys move the highlight and
// Enter chooses. A press outside is not swallowed, except one on the owner (which would open the
// menu again). A menu taller than its bounds scrolls (wheel, and the highlight moved by keys stays
// in view); an entry wider than the bounds is cut with an ellipsis. Rows, padding and icons grow
// with the UI scale.
//
// Owned by its owner (the button or field it belongs to): it lives in the owner's panel while
// open and goes when the owner goes. UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/theme/icons.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;

namespace quillon {

class PanelMenu : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 34;
    static constexpr int kSeparatorHeight = 9;
    static constexpr int kMinWidth = 160;
    // Least distance from the bounds' edges, and the gap to the anchor.
    static constexpr int kEdgeMargin = 8;
    static constexpr int kAnchorGap = 4;
    static constexpr int kRadius = 12;
    static constexpr int kPadding = 6;
    static constexpr int kItemPaddingX = 12;
    static constexpr int kIconSize = 18;
    static constexpr int kIconGap = 10;

    explicit PanelMenu(QWidget* owner);
    ~PanelMenu() override;

    // A menu that opens below `button` on each click (the menu-button form).
    static PanelMenu* attachTo(QAbstractButton* button);
    // The widget a menu inside `inside` is kept within: the nearest ancestor marked as bounds,
    // else the window.
    static QWidget* boundsFor(QWidget* inside);
    static void markAsBounds(QWidget* panel);

    QAction* addEntry(const QString& text, std::optional<Icon> icon = std::nullopt);
    QAction* addSeparator();
    void clearEntries();
    // The entries, separators included, in order.
    QList<QAction*> entries() const { return actions(); }
    // The menu is at least this wide (a drop-down matches its field).
    void setMinimumMenuWidth(int width);

    // Opens below (or above) `anchor`, aligned to its left edge, or its right one when there is no
    // room; opening an open menu places it again.
    void openBelow(const QWidget* anchor);
    // Opens with its top-left corner at `globalPosition`, moved inside the bounds (a context menu).
    void openAt(QPoint globalPosition);
    void close();
    bool isOpen() const { return _open; }
    QWidget* owner() const { return _owner.data(); }

    // The highlighted entry (keys, hover), or -1.
    int highlighted() const { return _highlighted; }
    // The rectangle of entry `index`, in the menu's coordinates (scrolled; it may lie outside the
    // menu when the menu scrolls).
    QRect entryRect(int index) const;
    // How far the entries are scrolled, and the most they can be (0 when all fit).
    int scrollOffset() const { return _scroll; }
    int maxScrollOffset() const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void triggered(QAction* action);
    void aboutToClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _show(QWidget* bounds);
    // Below (or above) the anchor of openBelow, where it is now.
    void _placeBesideAnchor();
    void _placeWithin(QWidget* bounds, QRect anchor, bool besideAnchor);
    void _finishClosing();
    int _entryAt(QPoint position) const;
    bool _selectable(int index) const;
    void _moveHighlight(int step);
    void _choose(int index);
    void _scrollTo(int offset);
    void _ensureVisible(int index);
    int _contentHeight() const;

    QPointer<QWidget> _owner;
    // What openBelow opened it beside, while open; none for a menu opened at a point.
    QPointer<const QWidget> _anchor;
    bool _open = false;
    int _highlighted = -1;
    int _minimumMenuWidth = 0;
    bool _pressedInside = false;
    int _scroll = 0;
};

}  // namespace quillon
