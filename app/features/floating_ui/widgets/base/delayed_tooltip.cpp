/*
 * Watches a target widget through an event filter and shows a text bubble over the same window
 * once a single-shot delay timer fires. Entering or pressing the target starts the delay; its
 * timeout runs showNow(), which builds the bubble on first use, styles it, places it and starts a
 * second timer that ends in hideNow(). Leaving or hiding the target goes to hideNow() as well, so
 * both timers and the bubble stop together. The bubble is a child of the window rather than of the
 * target, so it is tracked through a guarded pointer and deleted separately.
 */
#include "app/features/floating_ui/widgets/base/delayed_tooltip.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QWidget>

namespace quillon {

namespace {

constexpr int kGap = 6;
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 4;
constexpr int kRadius = 6;

// The rounded bubble behind the text, in the inverse surface colours.
class Bubble : public QWidget {
public:
    explicit Bubble(QWidget* parent) : QWidget(parent) {
        // The bubble can cover part of the target; if it took the mouse, the target would get a
        // Leave and hide it again.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("delayed-tooltip"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(Theme::current().colors().inverseSurface, 0.94));
        painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }
};

}  // namespace

// Being a child of the target is what lets of() find this object later and ends its life with the
// target.
DelayedTooltip::DelayedTooltip(QWidget* target, const QString& text) : QObject(target), _target(target), _text(text) {
    _delay.setSingleShot(true);
    _duration.setSingleShot(true);
    setTimes(kDefaultDelay, kDefaultDuration);
    connect(&_delay, &QTimer::timeout, this, &DelayedTooltip::showNow);
    connect(&_duration, &QTimer::timeout, this, &DelayedTooltip::hideNow);
    target->installEventFilter(this);
}

DelayedTooltip* DelayedTooltip::attach(QWidget* target, const QString& text, std::chrono::milliseconds delay,
                                       std::chrono::milliseconds duration) {
    if (!target) return nullptr;
    DelayedTooltip* tooltip = of(target);
    if (!tooltip) tooltip = new DelayedTooltip(target, text);
    tooltip->setText(text);
    tooltip->setTimes(delay, duration);
    return tooltip;
}

// Searches direct children only, so a tooltip attached to a widget nested inside the target is not
// mistaken for the target's own.
DelayedTooltip* DelayedTooltip::of(const QWidget* target) {
    if (!target) return nullptr;
    return target->findChild<DelayedTooltip*>(QString(), Qt::FindDirectChildrenOnly);
}

DelayedTooltip::~DelayedTooltip() {
    // The bubble belongs to the window, which outlives the target.
    if (_bubble) _bubble->deleteLater();
}

void DelayedTooltip::setText(const QString& text) {
    _text = text;
    if (_label) {
        _label->setText(text);
        place();
    }
}

void DelayedTooltip::setTimes(std::chrono::milliseconds delay, std::chrono::milliseconds duration) {
    _delay.setInterval(delay);
    _duration.setInterval(duration);
}

// isHidden() tests the bubble's own flag, so it still counts as shown while the window around it
// is not visible.
bool DelayedTooltip::isShown() const {
    return _bubble && !_bubble->isHidden();
}

QWidget* DelayedTooltip::bubble() const {
    return _bubble;
}

void DelayedTooltip::showNow() {
    _delay.stop();
    if (!_target || _text.isEmpty()) return;
    QWidget* host = _target->window();
    // A target moved to another window needs a new bubble there, since the old one is a child of
    // the former window.
    if (!_bubble || _bubble->parentWidget() != host) {
        if (_bubble) _bubble->deleteLater();
        auto* bubble = new Bubble(host);
        auto* layout = new QHBoxLayout(bubble);
        layout->setContentsMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
        _label = new ElidedLabel(_text, ElidedLabel::kUnlimitedLines, bubble);
        layout->addWidget(_label);
        _bubble = bubble;
    }
    // Style and colour are read at each show, so a theme change is picked up the next time. They
    // and the text must be set before place(), which measures the label.
    const Theme& theme = Theme::current();
    _label->setTextStyle(theme.text().bodySmall);
    _label->setColor(theme.colors().onInverseSurface);
    _label->setText(_text);
    place();
    _bubble->show();
    _bubble->raise();
    _duration.start();
}

void DelayedTooltip::hideNow() {
    _delay.stop();
    _duration.stop();
    if (_bubble) _bubble->hide();
}

void DelayedTooltip::place() {
    if (!_bubble || !_target) return;
    QWidget* host = _bubble->parentWidget();
    // A window 200 wide gives min(280, 188) = 188, leaving at most 172 for the label after
    // padding; longer text wraps and makes the bubble taller.
    const int maxWidth = std::min(kMaxWidth, std::max(host->width() - 2 * kGap, 40));
    const int labelWidth = std::min(_label->sizeHint().width(), maxWidth - 2 * kPaddingX);
    const QSize size(labelWidth + 2 * kPaddingX, _label->heightForWidth(labelWidth) + 2 * kPaddingY);
    const QPoint origin = _target->mapTo(host, QPoint(0, 0));
    int x = origin.x() + (_target->width() - size.width()) / 2;
    int y = origin.y() + _target->height() + kGap;
    // With a window 300 high and a target at y 270, 24 high, y starts at 300; a bubble 24 high
    // would end at 324, so it moves to 270 - 6 - 24 = 240.
    if (y + size.height() > host->height()) y = origin.y() - kGap - size.height();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires, when the bubble is larger than the window.
    x = std::clamp(x, kGap, std::max(kGap, host->width() - kGap - size.width()));
    y = std::clamp(y, 0, std::max(0, host->height() - size.height()));
    _bubble->setGeometry(QRect(QPoint(x, y), size));
}

bool DelayedTooltip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _target) {
        switch (event->type()) {
            // Starting a running timer restarts it, so a press during a hover counts the full
            // delay from the press.
            case QEvent::Enter:
            case QEvent::MouseButtonPress:
                // A press that is held is a long press: the same delay applies.
                if (!isShown()) _delay.start();
                break;
            case QEvent::MouseButtonRelease:
                // A short press shows nothing; a tooltip already shown stays for its time.
                _delay.stop();
                break;
            case QEvent::Leave:
            case QEvent::Hide:
                hideNow();
                break;
            case QEvent::ToolTip:
                // The platform's own tooltip window never opens for a target that has ours.
                return true;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillon
