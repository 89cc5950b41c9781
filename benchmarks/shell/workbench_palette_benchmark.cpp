// A 32 kB answer streamed in 64-character deltas through the shell, the root and the selection
// workbench (goal: under 0.5 s for the whole answer and no delta over 16 ms, one frame), and one
// keystroke in the command palette with a 100 kB selection (goal: 2 ms or less until the rows are
// routed). worst_delta_ms is wall time, worst_delta_cpu_ms the UI thread's CPU time of the same
// delta, which a loaded machine does not inflate. Each delta goes the way a streamed one does: the shell publishes the longer preview,
// the root brings the open workbench up to it, and the preview pane lays out its open end.
#include "app/core/kit/provider_container.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/shell/command_palette.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/shell/selection_workbench.h"
#include "benchmarks/support/thread_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace quillon;

constexpr qsizetype kAnswerBytes = 32 * 1024;
constexpr qsizetype kDeltaBytes = 64;
constexpr int kSettleTurns = 2000;

// 64 characters of mark-up: words, some bold, a paragraph break every fourth delta.
QString deltaAt(qsizetype index) {
    QString delta = QStringLiteral("Results hold for **both** groups across the sampled sites and ");
    delta.truncate(kDeltaBytes - 2);
    delta += index % 4 == 3 ? QStringLiteral("\n\n") : QStringLiteral("  ");
    return delta;
}

void WorkbenchStreams32kBAnswerIn64ByteDeltas(benchmark::State& state) {
    ProviderContainer container;
    const std::shared_ptr<FloatingShellController> shell = container.get(floatingShellProvider);
    FloatingAssistant root(container);
    root.resize(1200, 900);
    root.show();
    shell->openCategory(AssistantCategory::askAi);
    const auto workbench = [&] {
        return root.panel() ? qobject_cast<SelectionWorkbench*>(root.panel()->content()) : nullptr;
    };
    for (int turn = 0; turn < kSettleTurns && !workbench(); ++turn) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    if (!workbench()) {
        state.SkipWithError("the workbench did not open");
        return;
    }
    const qsizetype deltas = kAnswerBytes / kDeltaBytes;
    double worstMs = 0;
    double worstCpuMs = 0;
    double totalMs = 0;
    for (auto _ : state) {
        shell->beginLocalAction();
        QString preview;
        QElapsedTimer whole;
        whole.start();
        for (qsizetype i = 0; i < deltas; ++i) {
            preview += deltaAt(i);
            QElapsedTimer one;
            one.start();
            const double cpuStart = bench::threadCpuMs();
            shell->applyLocalPreview(preview);
            worstCpuMs = std::max(worstCpuMs, bench::threadCpuMs() - cpuStart);
            worstMs = std::max(worstMs, one.nsecsElapsed() / 1e6);
        }
        totalMs = whole.nsecsElapsed() / 1e6;
        benchmark::DoNotOptimize(workbench()->fields().session.previewText());
    }
    state.counters["worst_delta_ms"] = worstMs;
    state.counters["worst_delta_cpu_ms"] = worstCpuMs;
    state.counters["answer_ms"] = totalMs;
}
BENCHMARK(WorkbenchStreams32kBAnswerIn64ByteDeltas)->Unit(benchmark::kMillisecond)->Iterations(5);

void PaletteKeystrokeWith100kBSelection(benchmark::State& state) {
    QString text;
    while (text.size() < 100000) text += QStringLiteral("Dear Sam, the attendees agreed on the agenda.\n");
    CommandPalette palette({.selection = SelectionContext::fromMap(
                                {{"text", text.toStdString()}, {"appKind", "word"}, {"windowTitle", "Notes.docx"}}),
                            .personalApps = {{QStringLiteral("a1"), QStringLiteral("Minutes helper"), true}},
                            .pinnedTools = {QStringLiteral("minutes")},
                            .recentTools = {QStringLiteral("summarize")}});
    palette.resize(360, 560);
    palette.show();
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        palette.setInput(longer ? QStringLiteral("/minu") : QStringLiteral("/min"));
        benchmark::DoNotOptimize(palette.entries().size());
    }
}
BENCHMARK(PaletteKeystrokeWith100kBSelection)->Unit(benchmark::kMicrosecond);

}  // namespace
