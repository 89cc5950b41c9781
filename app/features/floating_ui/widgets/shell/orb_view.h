// OrbView: the round launcher of the floating window. It shows whether the panel is open, whether
// a capture or tool run is under way and whether a meeting records, and turns the pointer into a
// tap or a drag: a press that moves kDragThresholdPx or more is a drag (start, then an update per
// move, then an end); any other release is a tap. The actions take no arguments; the shell reads
// the cursor from the host itself.
//
// Owned by FloatingAssistant, which places it, sets its looks on every shell state and wires the
// actions to the shell controller. UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/shell/drag_gesture.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillon {

class OrbView : public QWidget {
    Q_OBJECT

public:
    // How far a press moves before it is a drag rather than a tap, logical pixels.
    static constexpr double kDragThresholdPx = 8.0;
    // The icon's share of the diameter.
    static constexpr double kIconShare = 0.42;
    // The busy arc: its stroke as a share of the diameter, and how far it sweeps (radians / pi).
    static constexpr double kBusyArcStrokeShare = 0.07;
    static constexpr double kBusyArcSweepTurns = 0.7;

    struct Looks {
        bool expanded = false;
        bool recording = false;
        bool busy = false;
        bool operator==(const Looks&) const = default;
    };

    struct Actions {
        std::function<void()> onTap = {};
        std::function<void()> onDragStart = {};
        std::function<void()> onDragUpdate = {};
        std::function<void()> onDragEnd = {};
    };

    explicit OrbView(Actions actions, QWidget* parent = nullptr);
    ~OrbView() override;

    // Repaints only when the looks change.
    void setLooks(Looks looks);
    const Looks& looks() const { return _looks; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // A press the window loses (hidden mid-gesture) ends like a cancel: a drag ends, no tap.
    void hideEvent(QHideEvent* event) override;

private:
    void _cancel();

    Actions _actions;
    Looks _looks;
    DragGesture _gesture{kDragThresholdPx};
    bool _hovered = false;
    bool _pressed = false;
};

}  // namespace quillon
