/*
 * Holds a gesture in two values: the position of the first press, present while the gesture runs,
 * and a flag set once it has become a drag. Moves can set the flag; release() and cancel() both
 * close through finish(), whose answer decides which action follows.
 */
#include "app/features/floating_ui/widgets/shell/drag_gesture.h"

#include <QEvent>

#include <cmath>

namespace quillon {

DragGesture::DragGesture(double threshold, Actions actions) : _threshold(threshold), _actions(std::move(actions)) {}

bool DragGesture::press(QPointF globalPosition) {
    if (_downPosition) return false;
    _downPosition = globalPosition;
    _dragging = false;
    return true;
}

void DragGesture::move(QPointF globalPosition) {
    if (!_downPosition) return;
    if (!_dragging) {
        const QPointF moved = globalPosition - *_downPosition;
        // Straight-line distance from the first press, not the path travelled: with a threshold of
        // 5, an offset of (3, 4) starts the drag and (3, 3), about 4.2, does not.
        if (std::hypot(moved.x(), moved.y()) < _threshold) return;
        _dragging = true;
        if (_actions.onStart) _actions.onStart();
        // The start may have ended the gesture (the view hidden under it).
        if (!_dragging) return;
    }
    // The move that starts a drag also sends its first update.
    if (_actions.onUpdate) _actions.onUpdate();
}

void DragGesture::release(Qt::MouseButtons stillDown) {
    if (!_downPosition || stillDown != Qt::NoButton) return;
    // Copied: the action may delete this gesture's view.
    const Actions actions = _actions;
    if (finish()) {
        if (actions.onEnd) actions.onEnd();
    } else if (actions.onTap) {
        actions.onTap();
    }
}

void DragGesture::cancel() {
    if (!_downPosition) return;
    const std::function<void()> onEnd = _actions.onEnd;
    if (finish() && onEnd) onEnd();
}

bool DragGesture::losesPress(const QEvent* event) {
    switch (event->type()) {
    case QEvent::Hide:
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
        return true;
    default:
        return false;
    }
}

// Clearing the position first means a cancel() set off by the end action returns at once, so the
// end fires once.
bool DragGesture::finish() {
    const bool wasDragging = _dragging;
    _downPosition.reset();
    _dragging = false;
    return wasDragging;
}

}  // namespace quillon
