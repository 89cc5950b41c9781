// One frame of the change between light and dark with a full workspace on screen: 300 standard
// controls (text fields, buttons in the four looks, chips, labels) and a formatted output with
// tables, in a panel-sized window. A frame is what the root does on each step of the 200 ms fade
// (the in-between theme made current and applied to the window) and the repaint that follows.
// Goal: every frame under 8 ms.
//
// BM_ThemeCrossFadeFrames300Controls is the change as a shown window makes it (a blend of two
// pictures, see ThemeCrossFade), every frame of it. The benchmarks below it step every colour
// through the views, as a window whose pixels cannot be read does.
//
// BM_ThemeFadeFramesAsShown times each frame as the window shows it: the theme applied, then the
// event loop run until the window has painted (a frame that ends without a paint is counted in
// frames_unpainted, which must stay 0), and reports the worst and the median frame of whole fades,
// in wall-clock time and in processor time of the UI thread (on a busy machine the wall clock also
// counts waiting). BM_WindowRepaintWithoutThemeChange is the same window repainted with no change,
// the least a frame can cost. The ..Fixed variants run a fixed number of frames, for instruction
// counts under callgrind (--toggle-collect='*showFrame*' counts the frames alone). The two
// benchmarks that also render the window into a new pixmap on every frame are the first
// measurements, kept for comparison; they paint every control twice.
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/theme/theme_cross_fade.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <functional>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace quillon;

constexpr int kControls = 300;
constexpr int kColumns = 6;
constexpr int kFadeFrames = 12;  // 200 ms at 60 frames a second

QString tables() {
    QString text = QStringLiteral("## Results\n");
    for (int t = 0; t < 3; ++t) {
        text += QStringLiteral("\n| Measure | Group A | Group B |\n|---|---|---|\n");
        for (int r = 0; r < 6; ++r) text += QStringLiteral("| Row %1 | **%2** | `%3` |\n").arg(r).arg(r * 3).arg(r * 7);
    }
    return text;
}

std::unique_ptr<QWidget> workspace() {
    auto root = std::make_unique<QWidget>();
    auto* outer = new QVBoxLayout(root.get());
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    const ButtonStyle looks[] = {ButtonStyle::filled, ButtonStyle::tonal, ButtonStyle::outlined, ButtonStyle::text};
    for (int i = 0; i < kControls; ++i) {
        QWidget* control = nullptr;
        switch (i % 4) {
        case 0: {
            auto* field = new QLineEdit(QStringLiteral("field %1").arg(i));
            control = field;
            break;
        }
        case 1: {
            auto* button = new QPushButton(QStringLiteral("Button %1").arg(i));
            Theme::setButtonStyle(button, looks[(i / 4) % 4]);
            control = button;
            break;
        }
        case 2:
            control = new Chip(Chip::Kind::action, {.label = QStringLiteral("chip %1").arg(i), .onPressed = [] {}});
            break;
        default:
            control = new QLabel(QStringLiteral("label %1").arg(i));
            break;
        }
        grid->addWidget(control, i / kColumns, i % kColumns);
    }
    outer->addWidget(new FormattedOutputView({.text = tables(), .padding = QMargins(10, 10, 10, 10), .framed = true}));
    return root;
}

// Counts the paints of the window itself: a repaint of the whole window paints the root first and
// its children in the same pass.
class PaintCounter : public QObject {
public:
    int paints = 0;

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Scene {
    std::unique_ptr<QWidget> window;
    Theme light = Theme::forBrightness(Brightness::light);
    Theme dark = Theme::forBrightness(Brightness::dark);
    PaintCounter counter;
    int unpainted = 0;

    Scene() {
        Theme::setCurrent(light);
        window = workspace();
        light.applyTo(window.get());
        window->resize(1200, 1600);
        window->show();
        window->installEventFilter(&counter);
        QApplication::processEvents();
    }

    void paint() {
        QPixmap frame(window->size());
        window->render(&frame);
        benchmark::DoNotOptimize(frame);
    }

    // The theme `t` of the way through the fade, there and back in turns.
    Theme step(int frame, bool towardsDark) const {
        const double t = static_cast<double>(frame) / kFadeFrames;
        return towardsDark ? Theme::lerp(light, dark, t) : Theme::lerp(dark, light, t);
    }
    // The fade's next frame, there and back in turns.
    Theme next() {
        frame = frame % kFadeFrames + 1;
        const Theme shown = step(frame, towardsDark);
        if (frame == kFadeFrames) towardsDark = !towardsDark;
        return shown;
    }
    int frame = 0;
    bool towardsDark = true;
};

// One frame as the window shows it: `shown` made current and applied (no theme: the window marked
// for a repaint), then the events it caused, until the window has painted.
[[gnu::noinline]] void showFrame(Scene& scene, const Theme* shown) {
    const int before = scene.counter.paints;
    if (shown) {
        Theme::setCurrent(*shown);
        shown->applyTo(scene.window.get());
    } else {
        scene.window->update();
    }
    // The repaint is a posted event; a platform that timed its update requests would need a few
    // rounds, which count in the frame as they would on screen.
    for (int round = 0; round < 1000 && scene.counter.paints == before; ++round) QApplication::processEvents();
    QApplication::processEvents();
    if (scene.counter.paints == before) ++scene.unpainted;
}

void report(benchmark::State& state, std::vector<double>& times, const char* worst, const char* median) {
    std::sort(times.begin(), times.end());
    state.counters[worst] = times.empty() ? 0.0 : times.back();
    state.counters[median] = times.empty() ? 0.0 : times[times.size() / 2];
}

void BM_ThemeFadeFrame300Controls(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        const Theme shown = scene.next();
        Theme::setCurrent(shown);
        shown.applyTo(scene.window.get());
        QApplication::processEvents();
        scene.paint();
    }
    Theme::setCurrent(Theme::forBrightness(Brightness::light));
    state.counters["controls"] = kControls;
}
BENCHMARK(BM_ThemeFadeFrame300Controls)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThemeFadeFramesAsShown300Controls(benchmark::State& state) {
    Scene scene;
    std::vector<double> frames;
    std::vector<double> busy;
    // The part before the repaint: the current theme's listeners and applying it to the window.
    std::vector<double> applying;
    bool towardsDark = true;
    for (auto _ : state) {
        // One whole fade per iteration, there and back in turns.
        for (int frame = 1; frame <= kFadeFrames; ++frame) {
            const Theme shown = scene.step(frame, towardsDark);
            const auto start = std::chrono::steady_clock::now();
            const double startBusy = threadMilliseconds();
            Theme::setCurrent(shown);
            shown.applyTo(scene.window.get());
            applying.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            // Applied already: the rest of the frame is the repaint.
            const int before = scene.counter.paints;
            for (int round = 0; round < 1000 && scene.counter.paints == before; ++round) QApplication::processEvents();
            QApplication::processEvents();
            if (scene.counter.paints == before) ++scene.unpainted;
            frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            busy.push_back(threadMilliseconds() - startBusy);
        }
        towardsDark = !towardsDark;
    }
    Theme::setCurrent(Theme::forBrightness(Brightness::light));
    report(state, frames, "worst_frame_ms", "median_frame_ms");
    report(state, busy, "worst_frame_cpu_ms", "median_frame_cpu_ms");
    report(state, applying, "worst_apply_ms", "median_apply_ms");
    state.counters["frames_unpainted"] = scene.unpainted;
    state.counters["controls"] = kControls;
}
BENCHMARK(BM_ThemeFadeFramesAsShown300Controls)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two whole fades, for instruction counts.
void BM_ThemeFadeFramesAsShown300ControlsFixed(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        const Theme shown = scene.next();
        showFrame(scene, &shown);
    }
    Theme::setCurrent(Theme::forBrightness(Brightness::light));
    state.counters["frames_unpainted"] = scene.unpainted;
}
BENCHMARK(BM_ThemeFadeFramesAsShown300ControlsFixed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2 * kFadeFrames);

// The window's own repaint with no change, the floor of a frame as shown.
void BM_WindowRepaintWithoutThemeChange300Controls(benchmark::State& state) {
    Scene scene;
    std::vector<double> busy;
    for (auto _ : state) {
        const double startBusy = threadMilliseconds();
        showFrame(scene, nullptr);
        busy.push_back(threadMilliseconds() - startBusy);
    }
    report(state, busy, "worst_frame_cpu_ms", "median_frame_cpu_ms");
    state.counters["frames_unpainted"] = scene.unpainted;
    state.counters["controls"] = kControls;
}
BENCHMARK(BM_WindowRepaintWithoutThemeChange300Controls)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowRepaintWithoutThemeChange300ControlsFixed(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) showFrame(scene, nullptr);
    state.counters["frames_unpainted"] = scene.unpainted;
}
BENCHMARK(BM_WindowRepaintWithoutThemeChange300ControlsFixed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(24);


// One frame of a change: the step and the events it causes (for callgrind, --toggle-collect and
// --dump-after on '*crossFadeFrame*' give each frame's instructions).
[[gnu::noinline, gnu::noclone]] void crossFadeFrame(const std::function<void()>& step, bool paints, const PaintCounter& painted,
                                      int& unpainted) {
    const int before = painted.paints;
    step();
    if (paints) {
        for (int round = 0; round < 1000 && painted.paints == before; ++round) QApplication::processEvents();
        if (painted.paints == before) ++unpainted;
    }
    QApplication::processEvents();
}

// A whole change as a shown window makes it: the old picture copied a band a turn, the new theme
// applied beneath the cover, the new picture painted a band a turn, the blend on each of the fade's
// frames, and the window given back a band a frame. Each frame is the step and the events it
// causes, until the window has painted where a step paints; the worst and median frames of all
// of them, and of each kind.
void BM_ThemeCrossFadeFrames300Controls(benchmark::State& state) {
    Scene scene;
    // The window's first paints are not part of a change.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    auto* fade = new ThemeCrossFade(scene.window.get());
    // Every paint of the application: the cover's and the views' beneath.
    PaintCounter painted;
    qApp->installEventFilter(&painted);
    // Each kind of frame in wall-clock time and in the UI thread's processor time.
    struct Kind {
        std::vector<double> wall, cpu;
    };
    std::vector<double> frames, busy;
    Kind capture, prepare, blendFrames, reveal, begin;
    int unpainted = 0;
    bool towardsDark = true;
    const auto frame = [&](auto&& step, bool paints, Kind& kind) {
        const auto start = std::chrono::steady_clock::now();
        const double startBusy = threadMilliseconds();
        crossFadeFrame(step, paints, painted, unpainted);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double cpu = threadMilliseconds() - startBusy;
        frames.push_back(ms);
        busy.push_back(cpu);
        kind.wall.push_back(ms);
        kind.cpu.push_back(cpu);
    };
    for (auto _ : state) {
        const Theme& target = towardsDark ? scene.dark : scene.light;
        if (!fade->begin()) {
            state.SkipWithError("the window's pixels cannot be read");
            break;
        }
        bool covered = false;
        while (!covered) frame([&] { covered = fade->captureStep(); }, false, capture);
        frame([&] {
            Theme::setCurrent(target);
            target.applyTo(scene.window.get());
        }, true, begin);
        bool ready = false;
        while (!ready) frame([&] { ready = fade->prepareStep(); }, false, prepare);
        for (int f = 1; f <= kFadeFrames; ++f) {
            frame([&] { fade->setBlend(static_cast<double>(f) / kFadeFrames); }, true, blendFrames);
        }
        bool done = false;
        while (!done) frame([&] { done = fade->revealStep(); }, true, reveal);
        towardsDark = !towardsDark;
    }
    qApp->removeEventFilter(&painted);
    Theme::setCurrent(Theme::forBrightness(Brightness::light));
    report(state, frames, "worst_frame_ms", "median_frame_ms");
    report(state, busy, "worst_frame_cpu_ms", "median_frame_cpu_ms");
    for (auto& [kind, name] : {std::pair<Kind&, const char*>{capture, "capture"}, {begin, "apply"},
                               {prepare, "prepare"}, {blendFrames, "blend"}, {reveal, "reveal"}}) {
        const std::string n = name;
        report(state, kind.wall, ("worst_" + n + "_ms").c_str(), ("median_" + n + "_ms").c_str());
        report(state, kind.cpu, ("worst_" + n + "_cpu_ms").c_str(), ("median_" + n + "_cpu_ms").c_str());
    }
    state.counters["frames_per_change"] = static_cast<double>(frames.size()) / static_cast<double>(state.iterations());
    state.counters["frames_unpainted"] = unpainted;
    state.counters["controls"] = kControls;
}
BENCHMARK(BM_ThemeCrossFadeFrames300Controls)->Unit(benchmark::kMillisecond)->UseRealTime();
// Two whole changes, there and back, for instruction counts per frame.
BENCHMARK(BM_ThemeCrossFadeFrames300Controls)->Name("BM_ThemeCrossFadeFrames300ControlsFixed")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_RepaintWithoutThemeChange300Controls(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.window->update();
        QApplication::processEvents();
        scene.paint();
    }
    state.counters["controls"] = kControls;
}
BENCHMARK(BM_RepaintWithoutThemeChange300Controls)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
