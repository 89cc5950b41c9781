// A 500-word rewrite streamed in 64-character deltas into the writing preview, against a
// 500-word Original, with the word comparison on (goal: no frame over 16 ms). Each delta goes the
// way a streamed one does: the view gets the session with the longer preview; while the run
// streams it compares the two texts and lays out both marked panes at most every
// WritingPreview::kStreamingMarksInterval, and always once the run has ended.
//
// The deltas arrive kDeltaGap apart, and the event loop turns in between as it would while the
// answer streams: the redraw the marks timer makes there is a frame the user waits on, so every
// turn of the loop is timed, not only the ones that deliver a delta. The median delta is one that
// waits for the next redraw; the worst frame is one that redraws.
#include "app/core/kit/provider_container.h"
#include "app/features/floating_ui/widgets/workspaces/research/writing_preview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace {

using namespace quillon;
using namespace std::chrono_literals;

constexpr int kWords = 500;
constexpr qsizetype kDeltaChars = 64;
// Deltas closer together than the marks interval, so most wait for the timer and some redraw.
constexpr std::chrono::milliseconds kDeltaGap = 20ms;

QString words(const char* const* vocabulary, int size) {
    QStringList out;
    for (int i = 0; i < kWords; ++i) out << QString::fromLatin1(vocabulary[(i * 7) % size]);
    return out.join(u' ');
}

double msSince(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// The time this thread ran, for a machine shared with other work, where a frame's wall time also
// holds the time it waited for a core.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void WritingPreviewStreams500WordsWithTheDiffOn(benchmark::State& state) {
    static const char* const original[] = {"the", "results", "shows", "that", "treatment", "were",
                                           "effective", "in", "most", "of", "patients", "although"};
    static const char* const revised[] = {"the", "results", "show", "that", "the", "treatment", "was",
                                          "effective", "in", "most", "patients", "though"};
    const QString source = words(original, 12);
    const QString answer = words(revised, 12);
    const SelectionSession captured = SelectionSession().copyWith(
        {.phase = SelectionPhase::captured,
         .context = SelectionContext::fromMap({{"text", source.toStdString()}, {"canNativeReplace", true}})});
    ProviderContainer container;
    WritingPreview view(container, {.session = captured, .writingToolId = QStringLiteral("qx_academic_polish"),
                                    .showWritingDiff = true});
    view.resize(360, 640);
    view.show();
    QCoreApplication::processEvents();

    double worstMs = 0;
    double laterWorstMs = 0;
    double worstBetweenMs = 0;
    double worstCpuMs = 0;
    std::vector<double> deltas;
    for (auto _ : state) {
        bool first = true;
        for (qsizetype end = kDeltaChars;; end += kDeltaChars) {
            WritingPreview::Fields fields = view.fields();
            fields.session = captured.copyWith({.phase = SelectionPhase::preview, .previewText = answer.left(end)});
            fields.runInProgress = end < answer.size();
            QElapsedTimer one;
            one.start();
            const double cpuStart = threadCpuMs();
            view.apply(std::move(fields));
            QCoreApplication::processEvents();
            const double ms = msSince(one);
            worstCpuMs = std::max(worstCpuMs, threadCpuMs() - cpuStart);
            worstMs = std::max(worstMs, ms);
            deltas.push_back(ms);
            // The first delta also shows the Revised block and the compared Original.
            if (!first) laterWorstMs = std::max(laterWorstMs, ms);
            first = false;
            if (end >= answer.size()) break;

            // Until the next delta: every turn of the loop, the marks timer's redraws among them.
            QElapsedTimer gap;
            gap.start();
            while (gap.elapsed() < kDeltaGap.count()) {
                QElapsedTimer turn;
                turn.start();
                const double turnCpuStart = threadCpuMs();
                QCoreApplication::processEvents();
                worstBetweenMs = std::max(worstBetweenMs, msSince(turn));
                worstCpuMs = std::max(worstCpuMs, threadCpuMs() - turnCpuStart);
                QThread::usleep(500);
            }
        }
        benchmark::DoNotOptimize(view.fields().session.previewText());
    }
    state.counters["worst_frame_ms"] = std::max(worstMs, worstBetweenMs);
    state.counters["worst_frame_cpu_ms"] = worstCpuMs;
    state.counters["worst_delta_ms"] = worstMs;
    state.counters["worst_later_delta_ms"] = laterWorstMs;
    state.counters["worst_between_deltas_ms"] = worstBetweenMs;
    std::sort(deltas.begin(), deltas.end());
    state.counters["median_delta_ms"] = deltas.empty() ? 0.0 : deltas[deltas.size() / 2];
    state.counters["deltas"] = static_cast<double>(deltas.size()) / static_cast<double>(state.iterations());
}
BENCHMARK(WritingPreviewStreams500WordsWithTheDiffOn)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
