/*
 * Shows a drop-down or context menu as a child widget of a panel, with its entries held as the
 * widget's own QActions. openBelow and openAt both pass through _show, which moves the menu into
 * the bounds widget and installs an application-wide event filter, and then through _placeWithin,
 * which sizes and positions it. While the menu is open the filter supplies keys and layout
 * changes, and the widget's own handlers supply wheel, hover and release. Hiding ends in
 * _finishClosing, which resets the state and removes the filter. Painting, hit testing and
 * scrolling share entryRect, whose row heights must match those in _contentHeight.
 */
#include "app/features/floating_ui/widgets/base/panel_menu.h"

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace quillon {

namespace {

const char* const kBoundsProperty = "quillonPanelMenuBounds";
constexpr double kHighlightOpacity = 0.08;
constexpr double kDisabledOpacity = 0.38;

// Follows QObject parents upwards, and `ancestor` itself counts as within. A null object or a null
// ancestor gives false, which covers an _owner that has already gone.
bool within(const QObject* object, const QWidget* ancestor) {
    for (; object; object = object->parent()) {
        if (object == ancestor) return true;
    }
    return false;
}

// An entry's text is its label and, after a tab, a shortcut hint; "&" marks a mnemonic, which the
// menu does not show ("&&" is an ampersand).
struct EntryText {
    QString label;
    QString hint;
};

// Splits at the first tab: "&Open\tCtrl+O" gives the label "Open" and the hint "Ctrl+O". sizeHint
// and paintEvent both call this, so the text measured is the text drawn.
EntryText entryText(const QAction* action) {
    const QString text = action->text();
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    QString label = tab < 0 ? text : text.left(tab);
    QString plain;
    for (qsizetype i = 0; i < label.size(); ++i) {
        // Steps over the marker and takes the next character as it is, so "A && B" becomes "A &
        // B". An "&" at the very end marks nothing and is kept.
        if (label[i] == QLatin1Char('&') && i + 1 < label.size()) ++i;
        plain += label[i];
    }
    return {plain, tab < 0 ? QString() : text.mid(tab + 1)};
}

// Not passed through px(). sizeHint and paintEvent both use this raw value and must agree, or a
// label at its full width would be elided.
constexpr int kHintGap = 24;
constexpr int kScrollBarWidth = 3;

int px(int logical) { return Theme::current().scaled(logical); }

}  // namespace

// Mouse tracking makes hover work with no button held. Without focus the menu gets no key events
// of its own, which is why eventFilter handles the keys.
PanelMenu::PanelMenu(QWidget* owner) : QWidget(owner), _owner(owner) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
    // Reparented into the panel while open, so the owner's going must take it along.
    if (owner) connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
}

// Destroying an open menu does not run _finishClosing, so the filter is removed here and
// aboutToClose is not emitted.
PanelMenu::~PanelMenu() {
    if (_open) qApp->removeEventFilter(this);
}

PanelMenu* PanelMenu::attachTo(QAbstractButton* button) {
    auto* menu = new PanelMenu(button);
    // A click that arrives while the menu is open, such as Space on the focused button
    // (eventFilter lets that key through), closes it.
    connect(button, &QAbstractButton::clicked, menu, [menu, button] {
        if (menu->isOpen()) {
            menu->close();
        } else {
            menu->openBelow(button);
        }
    });
    return menu;
}

// The search starts at `inside` itself, so a marked owner is its own bounds. A null `inside`
// returns null, and openBelow and openAt then do nothing.
QWidget* PanelMenu::boundsFor(QWidget* inside) {
    for (QWidget* widget = inside; widget; widget = widget->parentWidget()) {
        if (widget->property(kBoundsProperty).toBool()) return widget;
        if (widget->isWindow()) return widget;
    }
    return inside;
}

void PanelMenu::markAsBounds(QWidget* panel) { panel->setProperty(kBoundsProperty, true); }

// The icon takes the theme colour current at this call. Adding to an open menu repaints it; its
// size is worked out again at the next placement.
QAction* PanelMenu::addEntry(const QString& text, std::optional<Icon> icon) {
    auto* action = new QAction(text, this);
    if (icon) action->setIcon(Icons::icon(*icon, Theme::current().colors().onSurfaceVariant, kIconSize));
    addAction(action);
    if (_open) update();
    return action;
}

QAction* PanelMenu::addSeparator() {
    auto* action = new QAction(this);
    action->setSeparator(true);
    addAction(action);
    return action;
}

void PanelMenu::clearEntries() {
    // actions() returns a copy of the list, so removing entries inside the loop is fine.
    for (QAction* action : actions()) {
        removeAction(action);
        // Actions that were added to the widget but belong to another parent are only taken off
        // the list. deleteLater lets this run from a slot of one of these actions.
        if (action->parent() == this) action->deleteLater();
    }
    _highlighted = -1;
    update();
}

// The width is used as given, without UI scaling, and takes effect at the next placement.
void PanelMenu::setMinimumMenuWidth(int width) { _minimumMenuWidth = width; }

// The icon column counts for the whole menu as soon as one entry has an icon or can be checked. At
// scale 1, a 150 pixel text with that column needs 12 + 24 + 28 + 150 = 214; a text of 40 without
// it needs 76 and is raised to kMinWidth.
QSize PanelMenu::sizeHint() const {
    const QFontMetrics metrics(font());
    bool leading = false;
    int textWidth = 0;
    for (const QAction* action : actions()) {
        if (action->isSeparator()) continue;
        leading = leading || !action->icon().isNull() || action->isCheckable();
        const EntryText text = entryText(action);
        const int hint = text.hint.isEmpty() ? 0 : kHintGap + metrics.horizontalAdvance(text.hint);
        textWidth = std::max(textWidth, metrics.horizontalAdvance(text.label) + hint);
    }
    const int width =
        2 * px(kPadding) + 2 * px(kItemPaddingX) + (leading ? px(kIconSize) + px(kIconGap) : 0) + textWidth;
    return QSize(std::max({width, px(kMinWidth), _minimumMenuWidth}), _contentHeight());
}

// Two rows and a separator at scale 1 make 12 + 34 + 34 + 9 = 89. This is the full height,
// whatever the widget's current one.
int PanelMenu::_contentHeight() const {
    int height = 2 * px(kPadding);
    for (const QAction* action : actions()) height += action->isSeparator() ? px(kSeparatorHeight) : px(kRowHeight);
    return height;
}

int PanelMenu::maxScrollOffset() const {
    return std::max(0, _contentHeight() - height());
}

// Rows are laid out from the top padding, shifted up by _scroll. At scale 1 with _scroll 20, the
// third of three plain rows starts at 6 - 20 + 68 = 54. An index out of range gives a null
// rectangle, which _ensureVisible tests for.
QRect PanelMenu::entryRect(int index) const {
    const QList<QAction*> all = actions();
    int y = px(kPadding) - _scroll;
    for (int i = 0; i < all.size(); ++i) {
        const int h = all[i]->isSeparator() ? px(kSeparatorHeight) : px(kRowHeight);
        if (i == index) return QRect(px(kPadding), y, width() - 2 * px(kPadding), h);
        y += h;
    }
    return {};
}

// The limit depends on the current height(), so the geometry must be set before scrolling.
void PanelMenu::_scrollTo(int offset) {
    const int next = std::clamp(offset, 0, maxScrollOffset());
    if (next == _scroll) return;
    _scroll = next;
    update();
}

// Scrolls by the least amount that shows the row. With a height of 200 and a padding of 6 the band
// ends at 194; a row ending at 210 moves the offset by 16.
void PanelMenu::_ensureVisible(int index) {
    const QRect row = entryRect(index);
    if (row.isNull()) return;
    const int top = px(kPadding);
    const int bottom = height() - px(kPadding);
    if (row.top() < top) {
        _scrollTo(_scroll - (top - row.top()));
    } else if (row.bottom() + 1 > bottom) {
        _scrollTo(_scroll + (row.bottom() + 1 - bottom));
    }
}

void PanelMenu::wheelEvent(QWheelEvent* event) {
    // Accepted even when nothing scrolls, so the wheel does not reach the panel under the menu.
    event->accept();
    const QPoint steps = event->angleDelta();
    if (steps.y() == 0) return;
    // One notch of the wheel moves three rows, as lists do.
    _scrollTo(_scroll - steps.y() * 3 * px(kRowHeight) / 120);
}

void PanelMenu::openBelow(const QWidget* anchor) {
    QWidget* bounds = boundsFor(_owner ? _owner.data() : parentWidget());
    if (!bounds || !anchor) return;
    _show(bounds);
    // Set after _show, because reparenting a menu that is still visible hides it, and
    // _finishClosing then clears _anchor.
    _anchor = anchor;
    _placeBesideAnchor();
    // A drop-down opens with its current value in view.
    const QList<QAction*> all = actions();
    for (int i = 0; i < all.size(); ++i) {
        if (all[i]->isCheckable() && all[i]->isChecked()) {
            _ensureVisible(i);
            break;
        }
    }
}

void PanelMenu::openAt(QPoint globalPosition) {
    QWidget* bounds = boundsFor(_owner ? _owner.data() : parentWidget());
    if (!bounds) return;
    _show(bounds);
    _anchor = nullptr;
    // The point becomes an empty rectangle in the bounds' coordinates. With no gap and no anchor
    // to stay beside, the menu's corner lands on the point itself, and later layout changes leave
    // it there.
    _placeWithin(bounds, QRect(bounds->mapFromGlobal(globalPosition), QSize(0, 0)), false);
}

void PanelMenu::_show(QWidget* bounds) {
    if (parentWidget() != bounds) setParent(bounds);
    // Must come before placement, since sizeHint measures the entries with font().
    setFont(bounds->font());
    _highlighted = -1;
    _scroll = 0;
    if (!_open) {
        _open = true;
        qApp->installEventFilter(this);
    }
    show();
    raise();
}

void PanelMenu::_placeBesideAnchor() {
    QWidget* bounds = parentWidget();
    // mapTo needs `bounds` to be an ancestor of the anchor. If the anchor has gone or moved to
    // another panel, the menu stays where it is.
    if (!_anchor || !bounds || !bounds->isAncestorOf(_anchor)) return;
    _placeWithin(bounds, QRect(_anchor->mapTo(bounds, QPoint(0, 0)), _anchor->size()), true);
    // A new height changes the largest offset, so the old one is clamped again.
    _scrollTo(_scroll);
}

void PanelMenu::_placeWithin(QWidget* bounds, QRect anchor, bool besideAnchor) {
    const QRect inside = bounds->rect().adjusted(kEdgeMargin, kEdgeMargin, -kEdgeMargin, -kEdgeMargin);
    QSize size = sizeHint();
    // Bounds smaller than their two margins would give an empty or negative size; one pixel is the
    // least.
    size = size.boundedTo(inside.size().expandedTo(QSize(1, 1)));
    const int gap = besideAnchor ? kAnchorGap : 0;
    // A menu taller than the room on either side of its anchor gets the larger side and scrolls.
    if (besideAnchor) {
        const int below = inside.bottom() + 1 - (anchor.bottom() + 1 + gap);
        const int above = anchor.top() - gap - inside.top();
        // Example: inside spans 8 to 292 and the anchor 100 to 130, so there is 158 below and 88
        // above. A menu of 400 gets 158 and scrolls. At least one row is kept, even if the clamp
        // below then lets the menu cover the anchor.
        if (size.height() > below && size.height() > above) size.setHeight(std::max({below, above, px(kRowHeight)}));
    }
    int x = anchor.left();
    // right() and bottom() of a QRect are the last pixel inside it, hence each + 1. A menu too
    // wide to the right lines up its right edge with the anchor's, or ends at the point for
    // openAt.
    if (x + size.width() > inside.right() + 1) x = (besideAnchor ? anchor.right() + 1 : anchor.left()) - size.width();
    int y = anchor.bottom() + 1 + gap;
    // No room below (near the bottom edge): above the anchor.
    if (y + size.height() > inside.bottom() + 1) y = anchor.top() - gap - size.height();
    // The inner std::max keeps the upper limit from falling below the lower one, which std::clamp
    // does not allow. A menu that is too large then sticks to the left or top margin.
    x = std::clamp(x, inside.left(), std::max(inside.left(), inside.right() + 1 - size.width()));
    y = std::clamp(y, inside.top(), std::max(inside.top(), inside.bottom() + 1 - size.height()));
    setGeometry(QRect(QPoint(x, y), size));
}

// Only hides the widget: hideEvent does the rest, so this and a hidden window share one path.
void PanelMenu::close() {
    if (!_open) return;
    hide();
}

void PanelMenu::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The window hiding closes it as well.
    _finishClosing();
}

void PanelMenu::_finishClosing() {
    if (!_open) return;
    // Cleared first, so that the hideEvent caused by hide() below returns at once and aboutToClose
    // is emitted once.
    _open = false;
    _anchor = nullptr;
    _highlighted = -1;
    _pressedInside = false;
    qApp->removeEventFilter(this);
    // When the window was hidden, the menu is not hidden in its own right and would come back with
    // the window.
    if (!isHidden()) hide();
    Q_EMIT aboutToClose();
}

bool PanelMenu::eventFilter(QObject* watched, QEvent* event) {
    if (!_open) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (within(watched, this)) return false;
        close();
        // A press on the owner would open the menu again at once.
        return within(watched, _owner);
    }
    // These keys are taken from whichever widget has the focus, also when they change nothing,
    // such as Enter without a highlight. Other keys pass on to it.
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape: close(); return true;
        case Qt::Key_Up: _moveHighlight(-1); return true;
        case Qt::Key_Down: _moveHighlight(1); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (_highlighted >= 0) _choose(_highlighted);
            return true;
        default: return false;
        }
    }
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show: {
        // The anchor moved, or something round it did (a layout placing it at last, a line shown
        // above it, the panel's new size): the menu goes with it rather than stay over it.
        if (watched != this && watched->isWidgetType() && _anchor &&
            (watched == _anchor || static_cast<QWidget*>(watched)->isAncestorOf(_anchor))) {
            _placeBesideAnchor();
        }
        return false;
    }
    default:
        return false;
    }
}

// Accepts any index, so callers can pass the -1 of _entryAt straight in.
bool PanelMenu::_selectable(int index) const {
    const QList<QAction*> all = actions();
    return index >= 0 && index < all.size() && !all[index]->isSeparator() && all[index]->isEnabled();
}

void PanelMenu::_moveHighlight(int step) {
    const int count = static_cast<int>(actions().size());
    if (count == 0) return;
    int index = _highlighted;
    for (int tried = 0; tried < count; ++tried) {
        // Without a highlight, Down starts at the first entry and Up at the last. Adding count
        // keeps the remainder from going negative: from 0 with step -1 and 5 entries, (0 - 1 + 5)
        // % 5 = 4. If no entry can be chosen, the loop ends and the highlight stays as it was.
        index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
        if (_selectable(index)) {
            _highlighted = index;
            _ensureVisible(index);
            update();
            return;
        }
    }
}

void PanelMenu::_choose(int index) {
    if (!_selectable(index)) return;
    // Taken as a guarded pointer before close(), whose aboutToClose may reach code that clears the
    // entries.
    QPointer<QAction> action = actions()[index];
    close();
    // After closing: the choice may open another menu or delete this one.
    if (!action) return;
    QPointer<PanelMenu> self = this;
    action->trigger();
    // The slots get a null action if trigger() deleted the action but not the menu.
    if (self) Q_EMIT triggered(action);
}

int PanelMenu::_entryAt(QPoint position) const {
    const int count = static_cast<int>(actions().size());
    for (int i = 0; i < count; ++i) {
        if (entryRect(i).contains(position)) return i;
    }
    return -1;
}

void PanelMenu::mouseMoveEvent(QMouseEvent* event) {
    const int index = _entryAt(event->position().toPoint());
    // Hover and keys share one highlight, so moving onto a separator, a disabled entry or the
    // padding clears one set by the keys.
    const int next = _selectable(index) ? index : -1;
    if (next != _highlighted) {
        _highlighted = next;
        update();
    }
}

void PanelMenu::mousePressEvent(QMouseEvent* event) {
    _pressedInside = true;
    event->accept();
}

void PanelMenu::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A release counts only after a press on the menu, so a press that began elsewhere chooses
    // nothing.
    if (!_pressedInside) return;
    _pressedInside = false;
    _choose(_entryAt(event->position().toPoint()));
}

void PanelMenu::leaveEvent(QEvent* /*event*/) {
    if (_highlighted < 0) return;
    _highlighted = -1;
    update();
}

void PanelMenu::paintEvent(QPaintEvent* /*event*/) {
    const Theme& theme = Theme::current();
    const ColorScheme& c = theme.colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Theme::paintRoundedBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, c.surfaceContainerHigh,
                           c.outlineVariant);
    const int padding = px(kPadding);
    const int itemPaddingX = px(kItemPaddingX);
    const int iconSize = px(kIconSize);
    const int maxScroll = maxScrollOffset();
    if (maxScroll > 0) {
        // Where the shown rows lie in the whole list: a thin handle at the right edge.
        const double track = height() - 2.0 * padding;
        // With a height of 200, contents of 400 and a padding of 6, the track is 188 and the
        // handle 94. At the largest offset it starts at 100 and ends at 194, the end of the track.
        // Half a row is its least length.
        const double handle = std::max(track * height() / _contentHeight(), double(px(kRowHeight)) / 2);
        const double top = padding + (track - handle) * _scroll / maxScroll;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(c.onSurfaceVariant, 0.45));
        painter.drawRoundedRect(QRectF(width() - padding / 2.0 - kScrollBarWidth, top, kScrollBarWidth, handle), 1.5, 1.5);
    }
    // Rows scrolled past the padding are hidden under it.
    painter.setClipRect(QRect(0, padding, width(), height() - 2 * padding));
    const QList<QAction*> all = actions();
    bool leading = false;
    // The same rule as in sizeHint: one icon or checkable entry indents every label, so they line
    // up.
    for (const QAction* action : all) leading = leading || !action->icon().isNull() || action->isCheckable();
    for (int i = 0; i < all.size(); ++i) {
        const QAction* action = all[i];
        const QRect row = entryRect(i);
        if (row.bottom() < 0 || row.top() >= height()) continue;
        if (action->isSeparator()) {
            painter.setPen(QPen(theme.dividerColor(), 1));
            const double mid = row.center().y() + 0.5;
            painter.drawLine(QPointF(row.left() + itemPaddingX, mid), QPointF(row.right() - itemPaddingX, mid));
            continue;
        }
        if (i == _highlighted) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(c.onSurface, kHighlightOpacity));
            // The box radius less the padding makes the highlight's corners run parallel to the
            // menu's.
            painter.drawRoundedRect(QRectF(row), kRadius - kPadding, kRadius - kPadding);
        }
        const double opacity = action->isEnabled() ? 1.0 : kDisabledOpacity;
        int x = row.left() + itemPaddingX;
        if (leading) {
            // center() rounds down for an even height: a row of 34 at 0 has its centre at 16, so
            // an 18 pixel icon starts at 16 - 9 + 1 = 8, with 8 pixels free on both sides.
            const QRect iconBox(x, row.center().y() - iconSize / 2 + 1, iconSize, iconSize);
            painter.setOpacity(opacity);
            // The check takes the place of the entry's own icon.
            if (action->isCheckable() && action->isChecked()) {
                painter.drawPixmap(iconBox, Icons::pixmap(Icon::check, c.primary, iconSize, devicePixelRatioF()));
            } else if (!action->icon().isNull()) {
                action->icon().paint(&painter, iconBox);
            }
            painter.setOpacity(1.0);
            x += iconSize + px(kIconGap);
        }
        const EntryText text = entryText(action);
        // Clear of the scroll handle when there is one.
        const int right = row.right() - itemPaddingX - (maxScroll > 0 ? kScrollBarWidth : 0);
        QRect textBox(x, row.top(), right - x + 1, row.height());
        if (!text.hint.isEmpty()) {
            painter.setPen(withOpacity(c.onSurfaceVariant, opacity));
            painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignRight, text.hint);
            // The label ends before the hint, with the gap that sizeHint reserved, so a narrow
            // menu cuts the label and not the hint.
            textBox.setRight(textBox.right() - painter.fontMetrics().horizontalAdvance(text.hint) - kHintGap);
        }
        painter.setPen(withOpacity(c.onSurface, opacity));
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(text.label, Qt::ElideRight, textBox.width()));
    }
}

}  // namespace quillon
