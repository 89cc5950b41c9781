// DragGesture: tells a tap from a drag for a view that moves the window. One gesture runs from
// the first button down to the last button up (Qt sends a press and a release per button; any
// button counts, and a second button joins the gesture instead of starting another). A press that
// travels `threshold` pixels or more (in screen positions: the window follows the drag, so
// positions inside it do not) becomes a drag: the start fires once, then an update per move, and
// the end when the last button comes up; a gesture that never became a drag is a tap. A press the
// view loses (hidden, grab taken away, window deactivated) is a cancel: a drag ends, no tap.
//
// Owned by the view whose mouse events feed it. The state is reset before an action runs, so an
// action may hide or delete the view. UI thread only.
#pragma once

#include <QPointF>

#include <functional>
#include <optional>

class QEvent;

namespace quillon {

class DragGesture {
public:
    struct Actions {
        std::function<void()> onStart = {};
        std::function<void()> onUpdate = {};
        std::function<void()> onEnd = {};
        std::function<void()> onTap = {};
    };

    DragGesture(double threshold, Actions actions);

    // Any button down; only the first of a gesture starts it. Answers whether this one did.
    bool press(QPointF globalPosition);
    void move(QPointF globalPosition);
    // A button came up; `stillDown` are the buttons still held. The last one ends the gesture.
    void release(Qt::MouseButtons stillDown);
    // The press was lost: a drag ends, no tap follows.
    void cancel();

    // Whether `event` takes the press away from the view it reaches.
    static bool losesPress(const QEvent* event);

    bool pressed() const { return _downPosition.has_value(); }
    bool dragging() const { return _dragging; }

private:
    // Ends the gesture; answers whether it had become a drag.
    bool finish();

    double _threshold;
    Actions _actions;
    std::optional<QPointF> _downPosition;
    bool _dragging = false;
};

}  // namespace quillon
