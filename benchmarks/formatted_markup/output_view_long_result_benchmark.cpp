// A whole mark-up result of 3 MB and of 30 MB, one paragraph of 5 MB and one code block of two
// million lines (far taller than a widget may be) opened in the panels' result view (at most 300
// tall, padded, framed) and scrolled through. Counters:
// - first_paint_ms / first_paint_cpu_ms: from handing the view its text to the first frame drawn
//   (goal under 1000 ms);
// - worst_scroll_ms / worst_scroll_cpu_ms: the worst wheel step (three lines) through the result,
//   with its layout and paint (goal under 16 ms); worst_jump_ms / worst_jump_cpu_ms: the worst
//   jump of a dragged bar to another twentieth of the result, which brings a whole window of
//   blocks in;
// - peak_growth_x: the peak resident memory over the run, less the resident memory before, as a
//   multiple of the text's UTF-8 size (goal under 10); a short result is opened first, so what
//   any first view costs once (fonts, glyph caches, the theme's styles) is not counted;
// - block_views: the block views that exist at the end, bounded whatever the length.
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_block_view.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_scroll_area.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "benchmarks/formatted_markup/benchmark_markup_text.h"
#include "benchmarks/support/process_status.h"
#include "benchmarks/support/thread_clock.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

constexpr int kPanelWidth = 420;
constexpr int kPanelHeight = 700;
// Wheel steps of three lines, spread over the result, and the jumps a dragged bar makes.
constexpr int kWheelSteps = 200;
constexpr int kJumps = 20;

const quillon::FormattedOutputView::Fields kResultView = {.maxHeight = 300.0, .padding = QMargins(10, 10, 10, 10), .framed = true};

struct Cost {
    double wallMs = 0.0;
    double cpuMs = 0.0;
};

// Runs `step` and the events it posts (layouts, then the paint).
template <typename Step>
Cost timed(Step step) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = quillon::bench::threadCpuMs();
    step();
    for (int round = 0; round < 3; ++round) QApplication::processEvents();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            quillon::bench::threadCpuMs() - cpu};
}

std::unique_ptr<QWidget> openInPanel(const QString& text, quillon::FormattedOutputView*& view) {
    // A themed panel holding the view, as the workspaces have it.
    auto panel = std::make_unique<QWidget>();
    quillon::Theme::current().applyTo(panel.get());
    auto* layout = new QVBoxLayout(panel.get());
    view = new quillon::FormattedOutputView(kResultView, panel.get());
    view->setText(text);
    layout->addWidget(view);
    layout->addStretch();
    panel->resize(kPanelWidth, kPanelHeight);
    panel->show();
    QApplication::processEvents();
    panel->repaint();
    return panel;
}

// One block: `count` repeats of `part` (given its position) between `head` and `tail`.
QString oneBlock(const QString& head, const QString& part, int count, const QString& tail) {
    QString text = head;
    for (int i = 1; i <= count; ++i) text += part.arg(i);
    return text + tail;
}

void openAndScroll(benchmark::State& state, const QString& text) {
    const double textBytes = static_cast<double>(text.toUtf8().size());
    Cost firstPaint;
    Cost worstScroll;
    Cost worstJump;
    double peakGrowth = 0.0;
    double views = 0.0;
    for (auto _ : state) {
        quillon::FormattedOutputView* view = nullptr;
        openInPanel(quillon::bench::markupText(64 * 1024), view).reset();
        QApplication::processEvents();
        quillon::bench::resetPeak();
        const double before = quillon::bench::processStatusBytes("VmRSS");

        std::unique_ptr<QWidget> panel;
        firstPaint = timed([&] { panel = openInPanel(text, view); });

        QScrollBar* bar = view->findChild<quillon::FormattedOutputScrollArea*>()->verticalScrollBar();
        worstScroll = {};
        worstJump = {};
        const auto step = [&](int value, Cost& worst) {
            const Cost cost = timed([&] { bar->setValue(value); });
            worst.wallMs = std::max(worst.wallMs, cost.wallMs);
            worst.cpuMs = std::max(worst.cpuMs, cost.cpuMs);
        };
        for (int jump = 1; jump <= kJumps; ++jump) {
            step(static_cast<int>(static_cast<qint64>(bar->maximum()) * jump / kJumps), worstJump);
            // Wheel steps down from where the jump landed.
            for (int i = 0; i < kWheelSteps / kJumps; ++i) {
                step(std::min(bar->maximum(), bar->value() + 3 * bar->singleStep()), worstScroll);
            }
        }
        peakGrowth = (quillon::bench::processStatusBytes("VmHWM") - before) / textBytes;
        views = static_cast<double>(view->findChildren<quillon::FormattedBlockView*>().size());
        panel.reset();
        QApplication::processEvents();
    }
    state.counters["text_mb"] = textBytes / 1e6;
    state.counters["first_paint_ms"] = firstPaint.wallMs;
    state.counters["first_paint_cpu_ms"] = firstPaint.cpuMs;
    state.counters["worst_scroll_ms"] = worstScroll.wallMs;
    state.counters["worst_scroll_cpu_ms"] = worstScroll.cpuMs;
    state.counters["worst_jump_ms"] = worstJump.wallMs;
    state.counters["worst_jump_cpu_ms"] = worstJump.cpuMs;
    state.counters["peak_growth_x"] = peakGrowth;
    state.counters["block_views"] = views;
}

void BM_OpenLongResult3MB(benchmark::State& state) { openAndScroll(state, quillon::bench::markupText(3 * 1000 * 1000)); }
BENCHMARK(BM_OpenLongResult3MB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenLongResult30MB(benchmark::State& state) {
    openAndScroll(state, quillon::bench::markupText(30 * 1000 * 1000));
}
BENCHMARK(BM_OpenLongResult30MB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenOneParagraph5MB(benchmark::State& state) {
    openAndScroll(state, oneBlock({}, QStringLiteral("word%1 "), 600'000, {}));
}
BENCHMARK(BM_OpenOneParagraph5MB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenTwoMillionCodeLines(benchmark::State& state) {
    openAndScroll(state, oneBlock(QStringLiteral("```\n"), QStringLiteral("%1\n"), 2'000'000, QStringLiteral("```")));
}
BENCHMARK(BM_OpenTwoMillionCodeLines)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
