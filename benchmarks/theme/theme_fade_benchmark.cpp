// One frame of the change between light and dark with a full workspace on screen: 300 standard
// controls (text fields, buttons in the four looks, chips, labels) and a formatted output with
// tables, in a panel-sized window. A frame is what the root does on each step of the 200 ms fade
// (the in-between theme made current and applied to the window) and the repaint that follows.
// Goal: every frame under 8 ms. The peer figure is the same window repainted with no theme
// change, the least a frame can cost. Both also render the window into a new pixmap on every
// frame, as the first measurements did; BM_ThemeFadeFramesAsShown times each frame as the
// window shows it (the theme applied and the window's own repaint, nothing more) and reports the
// worst and the median frame of whole fades.
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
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

struct Scene {
    std::unique_ptr<QWidget> window;
    Theme light = Theme::forBrightness(Brightness::light);
    Theme dark = Theme::forBrightness(Brightness::dark);

    Scene() {
        Theme::setCurrent(light);
        window = workspace();
        light.applyTo(window.get());
        window->resize(1200, 1600);
        window->show();
        QApplication::processEvents();
    }

    void paint() {
        QPixmap frame(window->size());
        window->render(&frame);
        benchmark::DoNotOptimize(frame);
    }
};

void BM_ThemeFadeFrame300Controls(benchmark::State& state) {
    Scene scene;
    int frame = 0;
    bool towardsDark = true;
    for (auto _ : state) {
        frame = frame % kFadeFrames + 1;
        const double t = static_cast<double>(frame) / kFadeFrames;
        const Theme shown = towardsDark ? Theme::lerp(scene.light, scene.dark, t) : Theme::lerp(scene.dark, scene.light, t);
        if (frame == kFadeFrames) towardsDark = !towardsDark;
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
    // Processor time of the frames too: on a busy machine the wall clock also counts waiting.
    std::vector<double> busy;
    // The part before the repaint: the current theme's listeners and applying it to the window.
    std::vector<double> applying;
    bool towardsDark = true;
    for (auto _ : state) {
        // One whole fade per iteration, there and back in turns.
        for (int frame = 1; frame <= kFadeFrames; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            const std::clock_t startBusy = std::clock();
            const double t = static_cast<double>(frame) / kFadeFrames;
            const Theme shown =
                towardsDark ? Theme::lerp(scene.light, scene.dark, t) : Theme::lerp(scene.dark, scene.light, t);
            Theme::setCurrent(shown);
            shown.applyTo(scene.window.get());
            const auto applied = std::chrono::steady_clock::now();
            QApplication::processEvents();
            applying.push_back(std::chrono::duration<double, std::milli>(applied - start).count());
            frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            busy.push_back(1000.0 * static_cast<double>(std::clock() - startBusy) / CLOCKS_PER_SEC);
        }
        towardsDark = !towardsDark;
    }
    Theme::setCurrent(Theme::forBrightness(Brightness::light));
    const auto report = [&state](std::vector<double>& times, const char* worst, const char* median) {
        std::sort(times.begin(), times.end());
        state.counters[worst] = times.empty() ? 0.0 : times.back();
        state.counters[median] = times.empty() ? 0.0 : times[times.size() / 2];
    };
    report(frames, "worst_frame_ms", "median_frame_ms");
    report(busy, "worst_frame_cpu_ms", "median_frame_cpu_ms");
    report(applying, "worst_apply_ms", "median_apply_ms");
    state.counters["controls"] = kControls;
}
BENCHMARK(BM_ThemeFadeFramesAsShown300Controls)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window's own repaint with no change, the floor of a frame as shown.
void BM_WindowRepaintWithoutThemeChange300Controls(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.window->update();
        QApplication::processEvents();
    }
    state.counters["controls"] = kControls;
}
BENCHMARK(BM_WindowRepaintWithoutThemeChange300Controls)->Unit(benchmark::kMillisecond)->UseRealTime();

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
