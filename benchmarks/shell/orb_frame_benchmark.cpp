// The orb's cost per frame: the frame function and the painter for one 56-pixel orb at pixel
// ratio 2, per look (goal: 1 ms or less, so the breath never costs a frame). And a breathing
// minute of animation time, stepped at 60 frames a second: every paint lands on the orb's paint
// box (the counter paints_outside must stay 0).
#include "app/features/floating_ui/widgets/base/animation_switch.h"
#include "app/features/floating_ui/widgets/shell/orb_frame.h"
#include "app/features/floating_ui/widgets/shell/orb_painter.h"
#include "app/features/floating_ui/widgets/shell/orb_view.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {

using namespace quillon;

constexpr double kOrbSize = 56;
constexpr double kRatio = 2;

const std::vector<std::pair<const char*, OrbLooks>>& looks() {
    static const std::vector<std::pair<const char*, OrbLooks>> all = {
        {"idle", {}},
        {"open", {.expanded = true}},
        {"busy", {.busy = true}},
        {"recording", {.recording = true}},
        {"recording_busy", {.recording = true, .busy = true}}};
    return all;
}

void OrbFrame56AtRatio2(benchmark::State& state) {
    const OrbLooks look = looks()[static_cast<std::size_t>(state.range(0))].second;
    state.SetLabel(looks()[static_cast<std::size_t>(state.range(0))].first);
    const ColorScheme scheme = ColorScheme::forBrightness(Brightness::light);
    const int side = static_cast<int>((kOrbSize + 2 * orbPaintMargin(kOrbSize)) * kRatio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kRatio);
    double breath = 0;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // A new phase each frame, as the breath gives.
        breath = breath >= 1 ? 0 : breath + 0.01;
        const OrbFrame frame = orbFrame({.looks = look, .breath = breath, .spin = breath}, scheme);
        paintOrb(painter, frame, scheme, QPointF(side / kRatio / 2, side / kRatio / 2), kOrbSize, kRatio);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(OrbFrame56AtRatio2)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// Counts paints by where they land: inside the orb's paint box (the window under a translucent
// layer and the orb over it repaint with it, clipped to it) or anywhere else.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* box) : _box(box) {}
    int inside = 0;
    int outside = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        const QRect painted = static_cast<QPaintEvent*>(event)->region().boundingRect();
        const QRect inWindow(widget->mapTo(widget->window(), painted.topLeft()), painted.size());
        const QRect box(_box->mapTo(_box->window(), QPoint(0, 0)), _box->size());
        (box.contains(inWindow) ? inside : outside) += 1;
        return false;
    }

private:
    QWidget* _box;
};

void BreathingMinute(benchmark::State& state) {
    AnimationSwitch::setRepeatingEnabled(true);
    Theme::setCurrent(Theme::forBrightness(Brightness::light));
    QWidget window;
    window.resize(400, 300);
    auto* sibling = new QWidget(&window);
    sibling->setGeometry(250, 20, 120, 120);
    auto* orb = new OrbView({}, &window);
    orb->setGeometry(60, 60, static_cast<int>(kOrbSize), static_cast<int>(kOrbSize));
    window.show();
    QApplication::processEvents();
    PaintCounter counter(orb->paintBox());
    QApplication::instance()->installEventFilter(&counter);
    constexpr int kFrames = 60 * 60;
    constexpr int kFrameMs = 16;
    for (auto _ : state) {
        QVariantAnimation* breath = orb->breathAnimation();
        for (int frame = 0; frame < kFrames; ++frame) {
            breath->setCurrentTime((frame * kFrameMs) % breath->duration());
            QApplication::processEvents();
        }
    }
    QApplication::instance()->removeEventFilter(&counter);
    state.counters["paints_inside"] = counter.inside;
    state.counters["paints_outside"] = counter.outside;
    AnimationSwitch::setRepeatingEnabled(std::nullopt);
}
BENCHMARK(BreathingMinute)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
