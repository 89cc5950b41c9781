/*
 * Shows a text followed by one to three dots that depend on the time since the first show. The
 * constructor installs a clock and applies the fields; showEvent() fixes the start time and, where
 * repeating animation is enabled, starts a timer that calls refresh(). Each refresh computes the
 * dots from the clock instead of counting ticks, so late ticks cause no drift. hideEvent() stops
 * the timer but keeps the start time.
 */
#include "app/features/floating_ui/widgets/overlay/overlay_busy_label.h"

#include "app/features/floating_ui/widgets/base/animation_switch.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/spinner.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QTimer>

#include <chrono>

namespace quillon {

namespace {

// The label asks for the width of three dots whatever it shows, so the row does not jump
// while the dots cycle.
class DotsLabel : public ElidedLabel {
public:
    using ElidedLabel::ElidedLabel;
    // The text without its dots; apply() keeps it equal to the field so that the width can be
    // computed for three dots.
    QString base;

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        const QSize hint = ElidedLabel::sizeHint();
        const int full = metrics.horizontalAdvance(base + QStringLiteral("...")) + 1;
        return {std::max(hint.width(), full + contentsMargins().left() + contentsMargins().right()), hint.height()};
    }
};

}  // namespace

OverlayBusyLabel::OverlayBusyLabel(QWidget* parent) : OverlayBusyLabel(Fields{}, parent) {}

OverlayBusyLabel::OverlayBusyLabel(Fields fields, QWidget* parent) : QWidget(parent), _clock(steadyClock()) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpinnerGap);
    _spinner = new Spinner(kSpinnerSize, kSpinnerStroke, this);
    row->addWidget(_spinner, 0, Qt::AlignVCenter);
    _label = new DotsLabel(QString(), 1, this);
    _label->setTextRole(&TextStyles::labelLarge);
    row->addWidget(_label, 1, Qt::AlignVCenter);
    apply(std::move(fields));
}

void OverlayBusyLabel::apply(Fields fields) {
    _fields = std::move(fields);
    layout()->setSpacing(Theme::current().scaled(kSpinnerGap));
    _spinner->setVisible(_fields.showSpinner);
    _label->setTextStyle(_fields.style);
    // The cast holds because the constructor creates `_label` as a DotsLabel. The base has to be
    // set before updateGeometry() makes the layout ask for the size hint again.
    static_cast<DotsLabel*>(_label)->base = _fields.text;
    refresh();
    _label->updateGeometry();
}

int OverlayBusyLabel::dotCount(std::chrono::milliseconds elapsed) {
    const auto cycle = kCycle.count();
    auto within = elapsed.count() % cycle;
    // C++ remainders keep the sign, so a time before the start is wrapped: -100 becomes 1100 and
    // gives 3 dots, while 500 gives 2 and 1200 gives 1 again.
    if (within < 0) within += cycle;
    // ⌊value × 3⌋ with value = within / cycle, in integers.
    return static_cast<int>((within * 3 / cycle) % 3) + 1;
}

OverlayBusyLabel::Clock OverlayBusyLabel::steadyClock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    };
}

void OverlayBusyLabel::setClock(Clock clock) {
    // Calling an empty function would throw, so an empty clock is replaced by the steady one.
    _clock = clock ? std::move(clock) : steadyClock();
    // A label not shown yet starts its cycle when it is first shown.
    if (_start) _start = _clock();
    refresh();
}

void OverlayBusyLabel::refresh() {
    const auto now = _clock();
    // Before the first show there is no start time, so one dot is drawn.
    const auto elapsed = _start ? now - *_start : std::chrono::milliseconds(0);
    const QString shown = _fields.text + QString(dotCount(elapsed), QLatin1Char('.'));
    _label->setText(shown);
}

QString OverlayBusyLabel::displayedText() const {
    return _label->text();
}

bool OverlayBusyLabel::isRefreshing() const {
    return _timer && _timer->isActive();
}

void OverlayBusyLabel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Set only once, so hiding the label and showing it again continues the same cycle.
    if (!_start) _start = _clock();
    refresh();
    if (!AnimationSwitch::repeatingEnabled()) return;
    if (!_timer) {
        _timer = new QTimer(this);
        _timer->setInterval(kRefreshInterval);
        connect(_timer, &QTimer::timeout, this, &OverlayBusyLabel::refresh);
    }
    _timer->start();
}

void OverlayBusyLabel::hideEvent(QHideEvent* event) {
    if (_timer) _timer->stop();
    QWidget::hideEvent(event);
}

}  // namespace quillon
