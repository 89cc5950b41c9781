// DragGesture: tells a tap from a drag for a view that moves the window. A press that travels
// `threshold` pixels or more (in screen positions: the window follows the drag, so positions
// inside it do not) becomes a drag; the start fires once, then an update per move. Owned by the
// view whose mouse events feed it. UI thread only.
#pragma once

#include <QPointF>

#include <cmath>
#include <functional>
#include <optional>

namespace quillon {

class DragGesture {
public:
    explicit DragGesture(double threshold) : _threshold(threshold) {}

    void press(QPointF globalPosition) {
        _downPosition = globalPosition;
        _dragging = false;
    }

    void move(QPointF globalPosition, const std::function<void()>& onStart, const std::function<void()>& onUpdate) {
        if (!_downPosition) return;
        if (!_dragging) {
            const QPointF moved = globalPosition - *_downPosition;
            if (std::hypot(moved.x(), moved.y()) >= _threshold) {
                _dragging = true;
                if (onStart) onStart();
            }
        }
        if (_dragging && onUpdate) onUpdate();
    }

    // Ends the press; answers whether it had become a drag.
    bool finish() {
        const bool wasDragging = _dragging;
        _downPosition.reset();
        _dragging = false;
        return wasDragging;
    }

    bool pressed() const { return _downPosition.has_value(); }
    bool dragging() const { return _dragging; }

private:
    double _threshold;
    std::optional<QPointF> _downPosition;
    bool _dragging = false;
};

}  // namespace quillon
