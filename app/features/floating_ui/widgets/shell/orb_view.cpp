/*
 * Draws a round button on a separate layer and turns mouse events into taps and drags. Looks,
 * hover, press and two repeating animations set the values that frameInput gathers; the layer's
 * paint callback builds a frame from them and paints it. _applyAnimationControl decides which
 * animations run, from the looks, the animation switch and visibility, so it is called after
 * setLooks, show and hide. Press, move and release go to the gesture, which calls the actions
 * given at construction.
 */
#include "app/features/floating_ui/widgets/shell/orb_view.h"

#include "app/features/floating_ui/widgets/base/animation_switch.h"
#include "app/features/floating_ui/widgets/shell/orb_painter.h"
#include "app/features/floating_ui/widgets/shell/outset_paint_layer.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace quillon {

namespace {

// Runs `animation` from 0 to 1 over `period`, again and again.
void makeRepeating(QVariantAnimation* animation, std::chrono::milliseconds period) {
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(static_cast<int>(period.count()));
    animation->setLoopCount(-1);
}

double easeInOutSine(double t) { return -(std::cos(std::numbers::pi * t) - 1) / 2; }

}  // namespace

OrbView::OrbView(Actions actions, QWidget* parent)
    : QWidget(parent),
      _actions(std::move(actions)),
      _gesture(kDragThresholdPx, {.onStart = [this] { if (_actions.onDragStart) _actions.onDragStart(); },
                                  .onUpdate = [this] { if (_actions.onDragUpdate) _actions.onDragUpdate(); },
                                  .onEnd = [this] { if (_actions.onDragEnd) _actions.onDragEnd(); },
                                  .onTap = [this] { if (_actions.onTap) _actions.onTap(); }}) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::PointingHandCursor);
    _layer = new OutsetPaintLayer(this, orbPaintMargin(width()), [this](QPainter& painter, QRect box) {
        const OrbFrameInput input = frameInput();
        // Recorded when the frame is drawn, not when a repaint is asked for, so the breath's ticks
        // are measured against the last drawn phase.
        _paintedBreath = input.breath;
        const OrbFrame frame = orbFrame(input, Theme::current().colors());
        paintOrb(painter, frame, Theme::current().colors(), QRectF(box).center(), std::min(box.width(), box.height()),
                 _layer->devicePixelRatioF());
    });

    // The breath runs there and back: one loop of the animation is both ways.
    _breath = new QVariantAnimation(this);
    makeRepeating(_breath, 2 * kBreathHalfPeriod);
    connect(_breath, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        // Folds one loop into a rise and a fall: t = 0.25 and t = 0.75 both give 0.5, and both
        // ends of the loop give 0.
        _breathValue = t < 0.5 ? 2 * t : 2 - 2 * t;
        if (std::abs(breathPhase() - _paintedBreath) >= kBreathRepaintStep) _repaint();
    });
    _busySpin = new QVariantAnimation(this);
    makeRepeating(_busySpin, kSpinPeriod);
    connect(_busySpin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _spinValue = value.toDouble();
        if (_looks.busy && !_looks.recording) _repaint();
    });
    _applyAnimationControl();
}

OrbView::~OrbView() {
    // The animations go with this object; their last value change must not reach the layer.
    _breath->disconnect(this);
    _busySpin->disconnect(this);
    // The layer is a child of the orb's parent, and its paint callback holds this object, so it
    // must not outlive the orb. If the parent has already deleted it, the QPointer is null and the
    // delete does nothing.
    delete _layer;
}

void OrbView::setLooks(Looks looks) {
    const bool changed = looks != _looks;
    _looks = looks;
    // Runs even when the looks are the same, so a changed animation switch takes effect here too.
    _applyAnimationControl();
    if (changed) _repaint();
}

double OrbView::breathPhase() const { return easeInOutSine(_breathValue); }

bool OrbView::breathRunning() const { return _breath->state() == QAbstractAnimation::Running; }

bool OrbView::spinRunning() const { return _busySpin->state() == QAbstractAnimation::Running; }

OrbFrameInput OrbView::frameInput() const {
    const bool ambient = AnimationSwitch::repeatingEnabled();
    return {.looks = _looks,
            .breath = ambient ? breathPhase() : kStillBreath,
            .spin = ambient ? _spinValue : kStillSpin,
            .hovered = _hovered,
            .pressed = _pressed};
}

QWidget* OrbView::paintBox() const { return _layer; }

void OrbView::_applyAnimationControl() {
    if (!AnimationSwitch::repeatingEnabled()) {
        _breath->stop();
        _busySpin->stop();
        return;
    }
    if (_looks.busy && !_looks.recording) {
        // A paused spin is not Stopped, so a hidden busy orb keeps its place in the turn.
        if (_busySpin->state() == QAbstractAnimation::Stopped) _busySpin->start();
    } else if (_busySpin->state() != QAbstractAnimation::Stopped) {
        _busySpin->stop();
        _spinValue = 0;
    }
    if (!_looks.expanded || _looks.recording) {
        if (_breath->state() == QAbstractAnimation::Stopped) {
            // Goes on from where it rests, upwards.
            const double from = _breathValue;
            // The value is read first because start() goes back to time 0 and may overwrite
            // _breathValue through valueChanged. A rest at 0.55 resumes at 0.55 × 3200 = 1760 ms
            // of the 6400 ms loop, which folds back to 0.55.
            _breath->start();
            _breath->setCurrentTime(static_cast<int>(std::lround(from * kBreathHalfPeriod.count())));
        }
    } else if (_breath->state() != QAbstractAnimation::Stopped) {
        _breath->stop();
        _breathValue = kBreathRestValue;
    }
    // Nobody sees a hidden window breathe: its timers wait for it to show.
    for (QVariantAnimation* animation : {_breath, _busySpin}) {
        if (isVisible() && animation->state() == QAbstractAnimation::Paused) animation->resume();
        if (!isVisible() && animation->state() == QAbstractAnimation::Running) animation->pause();
    }
}

void OrbView::_repaint() {
    if (_layer) _layer->update();
}

bool OrbView::event(QEvent* event) {
    if (DragGesture::losesPress(event)) {
        _cancel();
        if (event->type() == QEvent::Hide) _applyAnimationControl();
    }
    return QWidget::event(event);
}

void OrbView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_layer) _layer->setMargin(orbPaintMargin(std::min(width(), height())));
}

void OrbView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _applyAnimationControl();
}

void OrbView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Global positions keep the measured distance right when the orb itself moves with the drag. A
    // press the gesture refuses changes neither the grab point nor the pressed look.
    if (!_gesture.press(mapToGlobal(event->position()))) return;
    _grabOffset = event->position();
    _pressed = true;
    _repaint();
}

void OrbView::mouseMoveEvent(QMouseEvent* event) { _gesture.move(mapToGlobal(event->position())); }

void OrbView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // buttons() holds what is still down after this release, so the pressed look ends with the
    // last button. This is checked before release(), which may end the gesture and run an action.
    if (_gesture.pressed() && event->buttons() == Qt::NoButton) {
        _pressed = false;
        _repaint();
    }
    _gesture.release(event->buttons());
}

void OrbView::enterEvent(QEnterEvent* /*event*/) {
    _hovered = true;
    _repaint();
}

void OrbView::leaveEvent(QEvent* /*event*/) {
    _hovered = false;
    _repaint();
}

void OrbView::_cancel() {
    if (!_gesture.pressed()) return;
    _pressed = false;
    _repaint();
    _gesture.cancel();
}

}  // namespace quillon
