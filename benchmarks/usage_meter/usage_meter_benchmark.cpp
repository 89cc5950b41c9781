// A usage report of 2,000 installs × 10 tools in the usage meter: one Refresh, from the request
// to the report laid out and painted (goal: under 300 ms; counter refresh_ms, the worst of the
// iterations), then twenty more, after which the panel's widget count and the resident memory
// must be flat (counters widget_growth, the widgets added after the first refresh, goal 0, and
// rss_growth_MiB, goal a few MiB at most: the allocator keeps some pages). install_cards counts
// the cards that are widgets (those in view and a margin), installs the cards of the report.
#include "app/core/config/app_config.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/provider_container.h"
#include "app/core/preferences/preference_store.h"
#include "app/features/connectivity/connectivity_controller.h"
#include "app/features/floating_ui/widgets/panels/usage_meter_panel.h"
#include "app/providers.h"
#include "benchmarks/support/process_status.h"
#include "tools/backend/stand_in_backend.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using namespace quillon;

constexpr int kInstalls = 2000;
constexpr int kToolsPerInstall = 10;
constexpr int kRefreshes = 20;
constexpr double kMiB = 1024.0 * 1024.0;
const QPoint kAwayFromThePanel(3000, 3000);

Json bigReport() {
    Json installs = Json::array();
    for (int i = 0; i < kInstalls; ++i) {
        Json tools = Json::array();
        for (int t = 0; t < kToolsPerInstall; ++t) {
            tools.push_back({{"tool_id", "qx_tool_" + std::to_string(t)},
                             {"action", "run"},
                             {"runs", 3 + t},
                             {"total_tokens", 1000 + 10 * t}});
        }
        installs.push_back({{"install_id", "install-" + std::to_string(i)},
                            {"runs", 75},
                            {"total_tokens", 10450},
                            {"tools", std::move(tools)}});
    }
    Json recent = Json::array();
    for (int r = 0; r < 40; ++r) {
        recent.push_back({{"install_id", "install-" + std::to_string(r)},
                          {"tool_id", "qx_tool_1"},
                          {"action", "run"},
                          {"total_tokens", 420}});
    }
    return {{"total_runs", 75 * kInstalls},
            {"total_tokens", 10450 * kInstalls},
            {"installs", std::move(installs)},
            {"recent", std::move(recent)}};
}

void spinUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) throw std::runtime_error("the usage meter did not settle");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// The panel on screen against the stand-in backend, the meter on and no code needed.
struct Harness {
    Harness() {
        if (!folder.isValid() || !server.start(0)) throw std::runtime_error("cannot start the stand-in backend");
        server.settings().usageMeter.enabled = true;
        server.script(backend::ScriptRule::on("GET", "/api/v1/usage-meter").answer(backend::Response::json(bigReport())));
        container.overrideWithValue(appConfigProvider,
                                    std::make_shared<AppConfig>(server.baseUrl().toString().toStdString(), "bench"));
        auto store = std::make_shared<PreferenceStore>(folder.filePath("preferences.json"));
        container.overrideWithValue(installKeyStoreProvider, std::make_shared<InstallKeyStore>(store));
        // The pointer away from the panel: a hover on Back would show its tooltip once, a widget
        // that no refresh made.
        QCursor::setPos(kAwayFromThePanel);
        panel = std::make_unique<UsageMeterPanel>(container, UsageMeterPanel::Arguments{});
        panel->resize(380, 720);
        panel->show();
        spinUntil([this] { return panel->report().has_value() && !panel->loading(); });
        QCoreApplication::processEvents();
    }
    ~Harness() {
        panel.reset();
        QCoreApplication::processEvents();
    }

    // One Refresh, until the report is laid out and painted.
    double refreshMs() {
        QElapsedTimer timer;
        timer.start();
        panel->reload();
        spinUntil([this] { return !panel->loading(); });
        // The layout passes the report queued (the panel's column, the cards' second pass).
        QCoreApplication::processEvents();
        panel->repaint();
        return static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    qsizetype widgets() const { return panel->findChildren<QWidget*>().size(); }

    QTemporaryDir folder;
    backend::StandInBackend server;
    ProviderContainer container;
    std::unique_ptr<UsageMeterPanel> panel;
};

void UsageMeterShowsA2000By10Report(benchmark::State& state) {
    Harness harness;
    double worstMs = 0;
    for (auto _ : state) worstMs = std::max(worstMs, harness.refreshMs());
    state.counters["refresh_ms"] = worstMs;
    state.counters["install_cards"] = static_cast<double>(harness.panel->installCards().size());
    state.counters["installs"] = static_cast<double>(harness.panel->installList()->cards().size());
}
BENCHMARK(UsageMeterShowsA2000By10Report)->Unit(benchmark::kMillisecond)->Iterations(5);

// The panel's own share of a refresh: reading the report into the lines of its totals, cards and
// recent runs, and applying them to the list (counters lines_ms and apply_ms, each the worst).
void UsageMeterReadsAndAppliesA2000By10Report(benchmark::State& state) {
    Harness harness;
    const Json report = bigReport();
    double worstLinesMs = 0;
    double worstApplyMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        UsageReportLines lines = UsageReportLines::fromJson(report);
        worstLinesMs = std::max(worstLinesMs, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        harness.panel->installList()->apply(std::move(lines.installs));
        worstApplyMs = std::max(worstApplyMs, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["lines_ms"] = worstLinesMs;
    state.counters["apply_ms"] = worstApplyMs;
}
BENCHMARK(UsageMeterReadsAndAppliesA2000By10Report)->Unit(benchmark::kMillisecond)->Iterations(5);

void TwentyRefreshesLeaveWidgetsAndMemoryFlat(benchmark::State& state) {
    Harness harness;
    harness.refreshMs();
    const qsizetype widgetsBefore = harness.widgets();
    const double rssBefore = bench::processStatusBytes("VmRSS");
    for (auto _ : state) {
        for (int i = 0; i < kRefreshes; ++i) harness.refreshMs();
        // Cards of an older report go at once, not at the next idle turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["widget_growth"] = static_cast<double>(harness.widgets() - widgetsBefore);
    state.counters["rss_growth_MiB"] = (bench::processStatusBytes("VmRSS") - rssBefore) / kMiB;
}
BENCHMARK(TwentyRefreshesLeaveWidgetsAndMemoryFlat)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
