/*
 * Draws a circular arc whose start and length are worked out from the time on one clock, so late
 * or dropped frames make the motion coarser but not slower. Showing the widget starts a timer
 * whose ticks only ask for a repaint, and hiding it stops the timer. The paint reads the clock and
 * derives both angles afresh. Sizes are kept unscaled and multiplied by the theme's scale when
 * read.
 */
#include "app/features/floating_ui/widgets/base/spinner.h"

#include "app/features/floating_ui/widgets/base/animation_switch.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace quillon {

namespace {

// The frame drawn when nothing turns: a third of a turn, starting at twelve o'clock.
constexpr double kStillStartTurns = 0.0;
constexpr double kStillSweepTurns = 0.35;
// The moving arc's length stays between these two, 28.8 and 270 degrees, so it neither shrinks to
// nothing nor closes into a circle.
constexpr double kMinSweepTurns = 0.08;
constexpr double kMaxSweepTurns = 0.75;

}  // namespace

Spinner::Spinner(double diameter, double strokeWidth, QWidget* parent)
    : QWidget(parent), _diameter(diameter), _strokeWidth(strokeWidth) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The drawn size follows the UI scale.
    _themeListener = Theme::listen([this](const Theme&) {
        updateGeometry();
        update();
    });
}

void Spinner::setDiameter(double diameter) {
    if (diameter == _diameter) return;
    _diameter = diameter;
    updateGeometry();
    update();
}

void Spinner::setStrokeWidth(double width) {
    // The stroke is drawn inside the diameter, so the size hint does not depend on it and a
    // repaint is enough.
    _strokeWidth = width;
    update();
}

void Spinner::setColor(const std::optional<QColor>& color) {
    _color = color;
    update();
}

bool Spinner::isAnimating() const {
    return _timer && _timer->isActive();
}

double Spinner::drawnDiameter() const {
    return _diameter * Theme::current().uiScale();
}

QSize Spinner::sizeHint() const {
    // Rounded up so that a fractional size is not cut off: 16 at scale 1.1 is 17.6 and takes 18
    // pixels.
    const int side = static_cast<int>(std::ceil(drawnDiameter()));
    return {side, side};
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The switch is read on show, so turning it on while the spinner is visible has no effect
    // until the next show.
    if (!AnimationSwitch::repeatingEnabled()) return;
    // The clock starts once, with the timer, and runs on while hidden: a later show continues the
    // motion rather than beginning it again.
    if (!_timer) {
        _timer = new QTimer(this);
        _timer->setInterval(kFrameMs);
        connect(_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        _clock.start();
    }
    _timer->start();
}

void Spinner::hideEvent(QHideEvent* event) {
    if (_timer) _timer->stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent*) {
    double startTurns = kStillStartTurns;
    double sweepTurns = kStillSweepTurns;
    if (isAnimating()) {
        const double elapsed = static_cast<double>(_clock.elapsed());
        startTurns = std::fmod(elapsed / kTurnMs, 1.0);
        const double phase = std::fmod(elapsed / kSweepCycleMs, 1.0);
        // A raised cosine: 0 at phase 0, 0.5 at a quarter, 1 at a half and back to 0, level at
        // both ends so the wrap shows no jump. A quarter gives a sweep of 0.08 + 0.67 * 0.5 =
        // 0.415 turns.
        const double wave = 0.5 - 0.5 * std::cos(phase * 2.0 * std::numbers::pi);
        sweepTurns = kMinSweepTurns + (kMaxSweepTurns - kMinSweepTurns) * wave;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = Theme::current().uiScale();
    const double stroke = _strokeWidth * scale;
    const double diameter = drawnDiameter();
    QPen pen(_color.value_or(Theme::current().colors().primary), stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // A pen is centred on its path, so half the stroke is taken off each side: diameter 16 with
    // stroke 2 gives a box from 1 to 15.
    const double inset = stroke / 2.0;
    const QRectF box = QRectF(0, 0, diameter, diameter).adjusted(inset, inset, -inset, -inset);
    // Qt's angles run counter-clockwise from three o'clock in 1/16 degree; the arc turns clockwise
    // from twelve o'clock.
    const int start = static_cast<int>(std::lround((90.0 - startTurns * 360.0) * 16.0));
    // Negative for clockwise. The still frame starts at 90 * 16 = 1440 and spans -0.35 * 360 * 16
    // = -2016.
    const int span = static_cast<int>(std::lround(-sweepTurns * 360.0 * 16.0));
    painter.drawArc(box, start, span);
}

}  // namespace quillon
