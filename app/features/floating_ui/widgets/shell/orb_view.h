// OrbView: the round launcher of the floating window. It shows whether the panel is open, whether
// a capture or tool run is under way and whether a meeting records (orb_frame.h gives each look),
// and turns the pointer into a tap or a drag (DragGesture): a press that moves kDragThresholdPx
// or more is a drag (start, then an update per move, then an end); any other gesture is a tap.
// The actions take no arguments; the shell reads the cursor from the host itself. Where the press
// grabbed the orb is kept from the press on (grabOffset), so a drag can keep that point under
// the pointer from its first update, however far past the threshold the first move lands.
//
// Its box is the s × s square that takes the pointer (and that the root publishes); the halo,
// the glow and the breathing scale paint beyond it, on a paint layer below the orb (paintBox),
// which is all an animation tick repaints. The breath and the busy spin run as the looks allow,
// pause while the window is hidden, and never run with AnimationSwitch off (a fixed frame).
//
// Owned by FloatingAssistant, which places it, sets its looks on every shell state and wires the
// actions to the shell controller. UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/shell/drag_gesture.h"
#include "app/features/floating_ui/widgets/shell/orb_frame.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QVariantAnimation;

namespace quillon {

class OutsetPaintLayer;

class OrbView : public QWidget {
    Q_OBJECT

public:
    // How far a press moves before it is a drag rather than a tap, logical pixels.
    static constexpr double kDragThresholdPx = 8.0;
    // One way of the breath (it runs there and back), and one turn of the busy arc.
    static constexpr std::chrono::milliseconds kBreathHalfPeriod{3200};
    static constexpr std::chrono::milliseconds kSpinPeriod{1400};
    // Where a breath stopped by an open panel rests, and the fixed frame without animations.
    static constexpr double kBreathRestValue = 0.55;
    static constexpr double kStillBreath = 0.5;
    static constexpr double kStillSpin = 0.35;
    // How far the breath's phase moves before the orb is drawn again. The breath is slow: at its
    // steepest a tick of the animation moves the phase by 0.008, and 0.01 changes the scale, the
    // halo and the glow by less than a seventh of a pixel and the glow's opacity by half a level
    // of 255, while drawing every tick kept the idle orb repainting 60 times a second.
    static constexpr double kBreathRepaintStep = 0.01;

    using Looks = OrbLooks;

    struct Actions {
        std::function<void()> onTap = {};
        std::function<void()> onDragStart = {};
        std::function<void()> onDragUpdate = {};
        std::function<void()> onDragEnd = {};
    };

    explicit OrbView(Actions actions, QWidget* parent = nullptr);
    ~OrbView() override;

    // Repaints only when the looks change; starts and stops the animations as the looks allow.
    void setLooks(Looks looks);
    const Looks& looks() const { return _looks; }

    // The breath's value (0 to 1 and back, before easing) and its eased phase v; the spin's value.
    double breathValue() const { return _breathValue; }
    double breathPhase() const;
    double spinValue() const { return _spinValue; }
    bool breathRunning() const;
    bool spinRunning() const;
    // Where the current gesture's first press was, from the orb's top-left corner, logical
    // pixels: the point of the orb that a drag keeps under the pointer. Set at the press, before
    // any action runs, and kept until the next press.
    QPointF grabOffset() const { return _grabOffset; }
    // The frame the orb shows now.
    OrbFrameInput frameInput() const;
    // The layer the orb is drawn on: its box and the margin round it.
    QWidget* paintBox() const;
    // The breath's animation, for driving it in benchmarks (the spin follows the same clock).
    QVariantAnimation* breathAnimation() const { return _breath; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void _applyAnimationControl();
    void _repaint();
    void _cancel();

    Actions _actions;
    Looks _looks;
    DragGesture _gesture;
    QPointer<OutsetPaintLayer> _layer;
    QVariantAnimation* _breath = nullptr;
    QVariantAnimation* _busySpin = nullptr;
    double _breathValue = 0;
    // The phase the orb was last drawn with.
    double _paintedBreath = -1;
    double _spinValue = 0;
    bool _hovered = false;
    bool _pressed = false;
    QPointF _grabOffset;
};

}  // namespace quillon
