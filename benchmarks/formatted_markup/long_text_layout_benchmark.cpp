// 100,000 characters without a single break opportunity shown in the formatted output view at a
// panel's width, laid out and painted once (what opening such a result costs). Goal: under
// 100 ms in the release build. Word-first wrapping looks for a word boundary from the start of
// the run for every line, which once cost seconds; such runs now break anywhere. The second
// benchmark is the same length of ordinary words, for comparison.
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <memory>

namespace {

constexpr qsizetype kChars = 100'000;
constexpr int kPanelWidth = 420;

void layOutAndPaint(benchmark::State& state, const QString& text) {
    for (auto _ : state) {
        auto view = std::make_unique<quillon::FormattedOutputView>(
            quillon::FormattedOutputView::Fields{.text = text, .maxHeight = 300, .padding = QMargins(12, 12, 12, 12)});
        quillon::Theme::current().applyTo(view.get());
        view->resize(kPanelWidth, 300);
        view->show();
        QApplication::processEvents();
        QPixmap frame(view->size());
        view->render(&frame);
        benchmark::DoNotOptimize(frame);
    }
    state.counters["chars"] = static_cast<double>(text.size());
}

void BM_UnbrokenRunLayout(benchmark::State& state) { layOutAndPaint(state, QString(kChars, u'x')); }
BENCHMARK(BM_UnbrokenRunLayout)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OrdinaryWordsLayout(benchmark::State& state) {
    QString text;
    while (text.size() < kChars) text += QStringLiteral("words of an ordinary paragraph ");
    layOutAndPaint(state, text.left(kChars));
}
BENCHMARK(BM_OrdinaryWordsLayout)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
