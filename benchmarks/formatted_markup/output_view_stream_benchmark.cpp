// A 32 KB answer streamed into the formatted output view in 64-character deltas, each delta
// followed by the layout and paint it causes (one frame): the total time and the worst single
// delta (counter worst_delta_ms). Goal: under 0.5 s in all and no delta over 16 ms. Besides the
// usual mixed answer, two worst shapes for the open block: one 32 KB paragraph and one 32 KB
// code block. The view is the panels' result view (at most 300 tall, padded, framed), and, for
// the mixed answer and the code block, also one as tall as its content in a panel with less
// room than that, so its scroll bar comes and stays.
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "benchmarks/formatted_markup/benchmark_markup_text.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

namespace {

constexpr qsizetype kAnswerBytes = 32 * 1024;
constexpr qsizetype kDeltaChars = 64;
constexpr int kPanelWidth = 420;
constexpr int kPanelHeight = 700;

QString mixedAnswer() { return quillon::bench::markupText(kAnswerBytes); }

QString oneParagraph() {
    QString text;
    while (text.size() < kAnswerBytes) text += QStringLiteral("A sentence of a long paragraph with *some* marks. ");
    return text;
}

QString oneCodeBlock() {
    QString text = QStringLiteral("```\n");
    for (int i = 0; text.size() < kAnswerBytes; ++i) text += QStringLiteral("    value_%1 = compute(value_%1, %1)\n").arg(i);
    return text;
}

// Counts the paint events of the view's texts: with only the open block redrawn per delta it
// stays near one or two per delta, whatever the length of the answer.
class TextPaintCounter : public QObject {
public:
    std::int64_t paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("formatted-text")) ++paints;
        return false;
    }
};

void streamInto(benchmark::State& state, const QString& answer, const quillon::FormattedOutputView::Fields& fields) {
    TextPaintCounter counter;
    QApplication::instance()->installEventFilter(&counter);
    using Ms = std::chrono::duration<double, std::milli>;
    double worstMs = 0.0;
    double applyMs = 0.0;
    double layoutMs = 0.0;
    double paintMs = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // A themed panel holding the view, as the workspaces have it.
        auto panel = std::make_unique<QWidget>();
        quillon::Theme::current().applyTo(panel.get());
        auto* layout = new QVBoxLayout(panel.get());
        auto* view = new quillon::FormattedOutputView(fields, panel.get());
        layout->addWidget(view);
        layout->addStretch();
        panel->resize(kPanelWidth, kPanelHeight);
        panel->show();
        QApplication::processEvents();
        state.ResumeTiming();

        for (qsizetype at = 0; at < answer.size(); at += kDeltaChars) {
            const auto start = std::chrono::steady_clock::now();
            view->appendText(QStringView(answer).sliced(at, std::min(kDeltaChars, answer.size() - at)));
            const auto applied = std::chrono::steady_clock::now();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const auto laidOut = std::chrono::steady_clock::now();
            QApplication::processEvents();
            const auto painted = std::chrono::steady_clock::now();
            applyMs += Ms(applied - start).count();
            layoutMs += Ms(laidOut - applied).count();
            paintMs += Ms(painted - laidOut).count();
            worstMs = std::max(worstMs, Ms(painted - start).count());
        }

        state.PauseTiming();
        panel.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    // Per stream: where the time goes (apply = parse and label updates; layout; paint and the rest).
    const double streams = static_cast<double>(state.iterations());
    state.counters["apply_ms"] = applyMs / streams;
    state.counters["layout_ms"] = layoutMs / streams;
    state.counters["paint_ms"] = paintMs / streams;
    state.counters["worst_delta_ms"] = worstMs;
    QApplication::instance()->removeEventFilter(&counter);
    state.counters["text_paints_per_delta"] =
        static_cast<double>(counter.paints) / streams / static_cast<double>((answer.size() + kDeltaChars - 1) / kDeltaChars);
    state.counters["deltas"] = static_cast<double>((answer.size() + kDeltaChars - 1) / kDeltaChars);
}

// The result view of the panels: at most 300 tall, padded, framed.
const quillon::FormattedOutputView::Fields kResultView = {.maxHeight = 300.0, .padding = QMargins(10, 10, 10, 10), .framed = true};
// As tall as its content, in a panel that has less room than that.
const quillon::FormattedOutputView::Fields kUnbounded = {};

void BM_StreamMixedAnswer(benchmark::State& state) { streamInto(state, mixedAnswer(), kResultView); }
BENCHMARK(BM_StreamMixedAnswer)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StreamMixedAnswerUnbounded(benchmark::State& state) { streamInto(state, mixedAnswer(), kUnbounded); }
BENCHMARK(BM_StreamMixedAnswerUnbounded)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StreamOneLongParagraph(benchmark::State& state) { streamInto(state, oneParagraph(), kResultView); }
BENCHMARK(BM_StreamOneLongParagraph)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StreamOneLongCodeBlock(benchmark::State& state) { streamInto(state, oneCodeBlock(), kResultView); }
BENCHMARK(BM_StreamOneLongCodeBlock)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StreamOneLongCodeBlockUnbounded(benchmark::State& state) { streamInto(state, oneCodeBlock(), kUnbounded); }
BENCHMARK(BM_StreamOneLongCodeBlockUnbounded)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
