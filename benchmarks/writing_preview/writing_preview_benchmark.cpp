// A 500-word rewrite streamed in 64-character deltas into the writing preview, against a
// 500-word Original, with the word comparison on (goal: no delta over 16 ms, one frame). Each
// delta goes the way a streamed one does: the view gets the session with the longer preview; while
// the run streams it compares the two texts and lays out both marked panes at most every
// WritingPreview::kStreamingMarksInterval, and always once the run has ended. The median delta
// is one that waits for the next redraw; the worst is one that redraws.
#include "app/core/kit/provider_container.h"
#include "app/features/floating_ui/widgets/workspaces/research/writing_preview.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace quillon;

constexpr int kWords = 500;
constexpr qsizetype kDeltaChars = 64;

QString words(const char* const* vocabulary, int size) {
    QStringList out;
    for (int i = 0; i < kWords; ++i) out << QString::fromLatin1(vocabulary[(i * 7) % size]);
    return out.join(u' ');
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
    std::vector<double> all;
    for (auto _ : state) {
        bool first = true;
        for (qsizetype end = kDeltaChars;; end += kDeltaChars) {
            WritingPreview::Fields fields = view.fields();
            fields.session = captured.copyWith({.phase = SelectionPhase::preview, .previewText = answer.left(end)});
            fields.runInProgress = end < answer.size();
            QElapsedTimer one;
            one.start();
            view.apply(std::move(fields));
            QCoreApplication::processEvents();
            const double ms = one.nsecsElapsed() / 1e6;
            worstMs = std::max(worstMs, ms);
            all.push_back(ms);
            // The first delta also shows the Revised block and the compared Original.
            if (!first) laterWorstMs = std::max(laterWorstMs, ms);
            first = false;
            if (end >= answer.size()) break;
        }
        benchmark::DoNotOptimize(view.fields().session.previewText());
    }
    state.counters["worst_delta_ms"] = worstMs;
    state.counters["worst_later_delta_ms"] = laterWorstMs;
    std::sort(all.begin(), all.end());
    state.counters["median_delta_ms"] = all.empty() ? 0.0 : all[all.size() / 2];
    state.counters["deltas"] = static_cast<double>(all.size()) / static_cast<double>(state.iterations());
}
BENCHMARK(WritingPreviewStreams500WordsWithTheDiffOn)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
