// Idle memory with the orb shown, and again after the panel has been opened and closed five times
// (goal: no growth after the first open). The application runs in this
// process as the host runs it: the root view BrindlexApp holding FloatingAssistant and the shell
// controller, on the in-process fake window host, with a preference file of its own, talking to
// the stand-in backend, which runs as a child on loopback so that what it keeps does not count
// here. The panel opens and closes through the orb's own action, the shell's toggle, with the
// toggle's debounce waited out between taps. It runs on the platform it is given (offscreen
// unless QT_QPA_PLATFORM says otherwise); tools/scripts/run-benchmarks.sh gives it the virtual
// display, where the window's pixels live in memory shared with the display server as the real
// program's do, so idle_MiB matches the start-up benchmark's figure.
//
// Counters (resident memory, VmRSS, in MiB): idle_MiB once the orb is shown and the start-up has
// settled; after_first_MiB once the panel has been opened and closed once; after_five_MiB after
// the fifth time; growth_MiB = after_five - idle, which holds what the first open makes once
// (its views' styles, fonts and images); growth_after_first_MiB = after_five - after_first (goal
// <= 1), what the four further opens keep; per_open_MiB = that / 4; peer_MiB for
// minimal_round_window on the same platform and ratio_to_minimal = idle / peer (goal <= 1.25);
// network_peer_MiB for minimal_network_window holding a window of our window's size and asking
// the same stand-in once, and ratio_to_network_peer = idle / that (goal <= 1.10).
// startup_benchmarks measures both process against process and is the figure of record for them.
#include "app/app.h"
#include "app/core/config/app_config.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/core/preferences/preference_store.h"
#include "app/core/window/fake_windows_host.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/preferences/ui_preferences_controller.h"
#include "app/providers.h"
#include "benchmarks/support/process_status.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace quillon;
using namespace std::chrono_literals;

constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kOpenings = 5;
// What a program does after its first frame (fonts, icons, the first animation frames, the
// start-up requests) is over by then; the start-up benchmark waits as long.
constexpr auto kIdleSettle = 1500ms;
// After an open or a close: the panel's requests answered and its deferred deletions run.
constexpr auto kStepSettle = 300ms;
constexpr auto kStepLimit = 10s;
constexpr auto kWindowSize = QSize(1000, 900);

void processEventsFor(std::chrono::milliseconds duration) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = kStepLimit) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limit.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

double residentMiB(const std::string& pid = "self") { return bench::processStatusBytes("VmRSS", pid) / kMiB; }

// A child process ended with the scope.
class Child {
public:
    ~Child() {
        if (_process.state() == QProcess::NotRunning) return;
        _process.terminate();
        if (!_process.waitForFinished(2000)) {
            _process.kill();
            _process.waitForFinished(2000);
        }
    }
    QProcess& operator*() { return _process; }
    QProcess* operator->() { return &_process; }

private:
    QProcess _process;
};

// The stand-in backend on a free loopback port: the port it reports, or 0.
quint16 startBackend(QProcess& process) {
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(QUILLON_BENCH_BACKEND),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--host"), QStringLiteral("127.0.0.1")});
    if (!process.waitForStarted(5000)) return 0;
    QByteArray line;
    QElapsedTimer clock;
    clock.start();
    while (!line.contains('\n') && clock.elapsed() < 10000) {
        if (process.waitForReadyRead(200)) line += process.readAll();
        if (process.state() == QProcess::NotRunning) break;
    }
    // "listening on 127.0.0.1:<port>"
    if (!line.startsWith("listening on ")) return 0;
    return static_cast<quint16>(line.trimmed().mid(line.lastIndexOf(':') + 1).toUInt());
}

// A peer program on this process's platform with a home of its own, settled like ours.
std::optional<double> peerIdleMiB(const QString& program, const QStringList& arguments = {}) {
    QTemporaryDir home;
    Child peer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    peer->setProcessEnvironment(environment);
    peer->setStandardOutputFile(QProcess::nullDevice());
    peer->setStandardErrorFile(QProcess::nullDevice());
    peer->start(program, arguments);
    if (!peer->waitForStarted(5000)) return std::nullopt;
    QThread::msleep(static_cast<unsigned long>(kIdleSettle.count()));
    if (peer->state() != QProcess::Running) return std::nullopt;
    return residentMiB(std::to_string(peer->processId()));
}

void BM_IdleMemoryAcrossFivePanelOpenings(benchmark::State& state) {
    // Nothing the application opens by default (its preference file among them) is the user's.
    QStandardPaths::setTestModeEnabled(true);
    Child backend;
    const quint16 port = startBackend(*backend);
    if (port == 0) {
        state.SkipWithError("the stand-in backend did not start");
        return;
    }
    QTemporaryDir folder;
    for (auto _ : state) {
        auto store = std::make_shared<PreferenceStore>(folder.filePath(QStringLiteral("preferences.json")));
        ProviderContainer container;
        container.overrideWithValue<AppConfig>(
            appConfigProvider,
            std::make_shared<AppConfig>("http://127.0.0.1:" + std::to_string(port), AppConfig::platformClientId()));
        container.overrideWithValue<InstallKeyStore>(installKeyStoreProvider, std::make_shared<InstallKeyStore>(store));
        container.overrideWith<UiPreferencesController>(
            uiPreferencesProvider, [store](ProviderContainer&) { return std::make_shared<UiPreferencesController>(store); });
        auto app = std::make_unique<BrindlexApp>(container, [](int) {});
        app->resize(kWindowSize);
        app->show();
        auto& host = static_cast<FakeWindowsHost&>(container.read(windowsHostProvider));
        FloatingShellController& shell = container.read(floatingShellProvider);
        FloatingAssistant& assistant = *app->assistant();
        if (!waitUntil([&] { return host.showCount() >= 1 && !host.regionUpdates().empty(); })) {
            state.SkipWithError("the orb was not shown");
            return;
        }
        processEventsFor(kIdleSettle);
        const double idle = residentMiB();

        double afterFirst = idle;
        const auto panelOpen = [&] {
            return assistant.panel() && assistant.panel()->isVisible() && assistant.panel()->content();
        };
        for (int opening = 1; opening <= kOpenings; ++opening) {
            // The shell takes a second tap inside its debounce as part of the first.
            runDetached(shell.toggleExpanded());
            if (!waitUntil(panelOpen)) {
                state.SkipWithError("the panel did not open");
                return;
            }
            processEventsFor(std::max(kStepSettle, FloatingShellController::kToggleDebounce + 50ms));
            runDetached(shell.toggleExpanded());
            if (!waitUntil([&] { return !assistant.panel()->isVisible(); })) {
                state.SkipWithError("the panel did not close");
                return;
            }
            processEventsFor(std::max(kStepSettle, FloatingShellController::kToggleDebounce + 50ms));
            if (opening == 1) afterFirst = residentMiB();
        }
        processEventsFor(kIdleSettle);
        const double afterFive = residentMiB();
        const QSize windowSize = app->size();

        state.counters["idle_MiB"] = idle;
        state.counters["after_first_MiB"] = afterFirst;
        state.counters["after_five_MiB"] = afterFive;
        state.counters["growth_MiB"] = afterFive - idle;
        state.counters["growth_after_first_MiB"] = afterFive - afterFirst;
        state.counters["per_open_MiB"] = (afterFive - afterFirst) / (kOpenings - 1);
        // The views go before the services they hold on to.
        app.reset();
        container.dispose();
        processEventsFor(20ms);

        if (const std::optional<double> peer = peerIdleMiB(QStringLiteral(QUILLON_BENCH_MINIMAL))) {
            state.counters["peer_MiB"] = *peer;
            state.counters["ratio_to_minimal"] = idle / *peer;
        }
        // The saved meetings' list, which ours asks for at the start.
        const QStringList held = {QString::number(windowSize.width()), QString::number(windowSize.height()),
                                  QStringLiteral("http://127.0.0.1:%1/api/v1/meetings").arg(port)};
        if (const std::optional<double> peer = peerIdleMiB(QStringLiteral(QUILLON_BENCH_MINIMAL_NETWORK), held)) {
            state.counters["network_peer_MiB"] = *peer;
            state.counters["ratio_to_network_peer"] = idle / *peer;
        }
    }
}
BENCHMARK(BM_IdleMemoryAcrossFivePanelOpenings)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
