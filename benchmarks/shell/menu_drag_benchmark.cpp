// One drag step with a 100 kB selection and the menu open (goal: 1 ms or less): the shell's new
// state (the orb moved), the root's choice of panel for it and the menu brought up to it. The
// counter recommendations must stay 0: the context did not change, so the router is not asked.
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel_choice.h"
#include "app/features/floating_ui/widgets/shell/floating_menu.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quillon;

void MenuDragStepWith100kBSelection(benchmark::State& state) {
    const QString text = QString(100000, u'a').replace(7, 1, u' ');
    const SelectionContext context = SelectionContext::fromMap(
        {{"text", text.toStdString()}, {"appKind", "outlook"}, {"windowTitle", "Inbox"}});
    FloatingShellState shell = FloatingShellState().copyWith(
        {.mode = FloatingUiMode::expanded,
         .session = SelectionSession().copyWith({.phase = SelectionPhase::captured, .context = context})});
    const auto fieldsOf = [](const PanelArguments& a) {
        return FloatingMenu::Fields{.personalApps = a.personalApps, .selectionContext = a.context, .failure = a.failure};
    };
    FloatingMenu menu(fieldsOf(panelFor(shell).arguments));
    menu.resize(400, 640);
    const int before = menu.recommendationCount();
    double x = 0;
    for (auto _ : state) {
        x = x > 1000 ? 0 : x + 1;
        shell = shell.copyWith({.orbScreen = QPointF(x, 200), .dragging = true});
        const FloatingAssistantPanelChoice choice = panelFor(shell);
        menu.apply(fieldsOf(choice.arguments));
        benchmark::DoNotOptimize(choice.key);
    }
    state.counters["recommendations"] = menu.recommendationCount() - before;
}
BENCHMARK(MenuDragStepWith100kBSelection)->Unit(benchmark::kMicrosecond);

}  // namespace
