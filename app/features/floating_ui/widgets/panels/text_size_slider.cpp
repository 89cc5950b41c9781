/*
 * Maps a UI scale onto an integer slider and lets the user pick only a few stops on it. Two paths
 * stay apart: apply() places the handle at the exact scale with signals blocked, while a user's
 * move first passes _snap(), which shifts the pending position onto a stop, and then _commit(),
 * which reports that stop's scale. The static functions convert between scale, position and stop
 * index for both.
 */
#include "app/features/floating_ui/widgets/panels/text_size_slider.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

constexpr double kSpan = TextSizeSlider::kMaxScale - TextSizeSlider::kMinScale;

// The nearest stop above (or below) `position`; the end itself when there is none.
int stopBeyond(int position, bool up) {
    // The stops lie at 0, 133, 267 and 400. From 100 the next one up is 133 and the next down 0;
    // the strict comparison makes 133 go on to 267 instead of staying put.
    if (up) {
        for (int index = 0; index <= TextSizeSlider::kDivisions; ++index) {
            if (TextSizeSlider::stopPosition(index) > position) return TextSizeSlider::stopPosition(index);
        }
        return TextSizeSlider::stopPosition(TextSizeSlider::kDivisions);
    }
    for (int index = TextSizeSlider::kDivisions; index >= 0; --index) {
        if (TextSizeSlider::stopPosition(index) < position) return TextSizeSlider::stopPosition(index);
    }
    return TextSizeSlider::stopPosition(0);
}

}  // namespace

TextSizeSlider::TextSizeSlider(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kLabelGap);
    _slider = new QSlider(Qt::Horizontal, this);
    _slider->setObjectName(QStringLiteral("text-size-slider"));
    _slider->setAccessibleName(QStringLiteral("Text size"));
    _slider->setRange(0, kPositions);
    _slider->setSingleStep(1);
    _slider->setPageStep(stopPosition(1));
    _slider->setCursor(Qt::PointingHandCursor);
    row->addWidget(_slider, 1);
    _label = new ElidedLabel(QString(), 1, this);
    _label->setObjectName(QStringLiteral("text-size-value"));
    _label->setTextRole(&TextStyles::labelLarge);
    row->addWidget(_label, 0, Qt::AlignVCenter);

    // Qt emits actionTriggered before it takes the slider position as the value, so _snap() can
    // still change it and valueChanged then carries the stop.
    connect(_slider, &QAbstractSlider::actionTriggered, this, [this](int action) { _snap(action); });
    connect(_slider, &QAbstractSlider::valueChanged, this, [this](int position) { _commit(position); });
    // Default fields show 1.00 at position 100 and, having no callback, leave the slider disabled.
    apply({});
}

TextSizeSlider::~TextSizeSlider() = default;

void TextSizeSlider::apply(Fields fields) {
    _fields = std::move(fields);
    // Showing a scale is not choosing one: no change is reported for it.
    const QSignalBlocker quiet(_slider);
    _slider->setValue(positionFor(_fields.scale));
    _label->setText(labelFor(_fields.scale));
    _slider->setEnabled(static_cast<bool>(_fields.onChanged));
}

int TextSizeSlider::positionFor(double scale) {
    // NaN would pass through the clamp below, and rounding it to an integer gives no defined
    // position.
    if (std::isnan(scale)) return stopPosition(0);
    // 1.0 gives 0.1 / 0.4 * 400 = 100. 2.0 gives 1100, which is clamped to 400 before the
    // conversion to int.
    const double exact = (scale - kMinScale) / kSpan * kPositions;
    return static_cast<int>(std::lround(std::clamp(exact, 0.0, static_cast<double>(kPositions))));
}

double TextSizeSlider::stopScale(int index) {
    // Returned directly, so floating-point rounding cannot make the last stop differ from
    // kMaxScale.
    if (index >= kDivisions) return kMaxScale;
    return kMinScale + kSpan * index / kDivisions;
}

int TextSizeSlider::stopPosition(int index) {
    return static_cast<int>(std::lround(static_cast<double>(kPositions) * index / kDivisions));
}

int TextSizeSlider::nearestStop(int position) {
    // Position 66 gives 0.495 and so stop 0, 67 gives 0.5025 and stop 1. The rounded stop 133
    // gives 0.9975 and leads back to stop 1.
    const double exact = static_cast<double>(position) * kDivisions / kPositions;
    return std::clamp(static_cast<int>(std::lround(exact)), 0, kDivisions);
}

QString TextSizeSlider::labelFor(double scale) {
    return QString::number(scale, 'f', 2) + QChar(0x00D7);
}

void TextSizeSlider::_snap(int action) {
    // During this signal value() is still the old position and sliderPosition() the one asked for.
    const int from = _slider->value();
    const int to = _slider->sliderPosition();
    int snapped = to;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderPageStepAdd:
        snapped = stopBeyond(from, true);
        break;
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepSub:
        snapped = stopBeyond(from, false);
        break;
    case QAbstractSlider::SliderMove:
        // A drag follows the pointer to the nearest stop; a wheel turn goes one stop its way
        // (its few steps would round back to the stop it started from).
        if (_slider->isSliderDown() || to == from) {
            snapped = stopPosition(nearestStop(to));
        } else {
            snapped = stopBeyond(from, to > from);
        }
        break;
    default:
        // Covers jumps to either end, which are stops already.
        snapped = stopPosition(nearestStop(to));
        break;
    }
    _slider->setSliderPosition(snapped);
}

void TextSizeSlider::_commit(int position) {
    if (!_fields.onChanged) return;
    // Called with a copy: the owner applies new fields from inside the call.
    const auto onChanged = _fields.onChanged;
    // Goes by the stop, not the rounded position: 267 reports 0.9 + 0.4 * 2 / 3 = 1.1666…, where
    // the position itself would give 1.167.
    onChanged(stopScale(nearestStop(position)));
}

}  // namespace quillon
