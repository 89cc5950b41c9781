/*
 * Keeps a paint-only widget aligned under another widget. An event filter on the owner catches its
 * moves, resizes, shows, hides, restacking and reparenting, and each leads to _follow, which
 * copies the owner's place, visibility and stacking to the layer. Painting is passed to the
 * callback given at construction, with the owner's box shifted by the margin.
 */
#include "app/features/floating_ui/widgets/shell/outset_paint_layer.h"

#include <QEvent>
#include <QPainter>

namespace quillon {

OutsetPaintLayer::OutsetPaintLayer(QWidget* owner, int margin, Paint paint)
    : QWidget(owner->parentWidget()), _owner(owner), _margin(margin), _paint(std::move(paint)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    owner->installEventFilter(this);
    _follow();
}

OutsetPaintLayer::~OutsetPaintLayer() = default;

void OutsetPaintLayer::setMargin(int margin) {
    if (margin == _margin) return;
    _margin = margin;
    _follow();
}

QRect OutsetPaintLayer::ownerBox() const {
    return _owner ? QRect(QPoint(_margin, _margin), _owner->size()) : QRect();
}

bool OutsetPaintLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _owner) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            _follow();
            break;
        case QEvent::ParentChange:
            // setParent() hides the layer, so _follow() has to come after it to restore the
            // visibility.
            setParent(_owner->parentWidget());
            _follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OutsetPaintLayer::_follow() {
    if (!_owner) return;
    const QRect box = _owner->geometry().adjusted(-_margin, -_margin, _margin, _margin);
    if (geometry() != box) setGeometry(box);
    // Explicitly hidden or not, as the owner is: a hidden parent window hides both alike.
    const bool shown = !_owner->isHidden() && parentWidget() != nullptr;
    if (shown != !isHidden()) setVisible(shown);
    // The ZOrderChange this causes goes to the layer, not to the owner, so the filter does not
    // call _follow() again.
    stackUnder(_owner);
}

void OutsetPaintLayer::paintEvent(QPaintEvent* /*event*/) {
    if (!_owner || !_paint) return;
    QPainter painter(this);
    _paint(painter, ownerBox());
}

}  // namespace quillon
