// A research project of 200 analyses (about 2 KB of result text each) and 100 saved outputs,
// open in the research projects workspace inside the panel frame at the panel's size, against
// the stand-in backend in the same process (the project replies are scripted).
//
// HistoryTabOfA200AnalysisProject: from the tap on the History tab to the tab laid out and
// painted, on a project just opened (no card of it made yet). Goal: under 250 ms (counter
// history_ms, the worst of the iterations). history_cards: the cards the tab made; open_ms: the
// opening before it, from the call that opens the project to its overview painted (no goal).
//
// BusyFlipOfA200AnalysisProject: a reload of the open project with the History tab shown. Its
// start is a change of state that only toggles busy on; it is applied and painted (goal: under
// 16 ms, counter busy_flip_ms, the worst) and makes no widget (counter cards_rebuilt, goal 0).
// The reply brings the same record and busy goes off again: busy_off_ms, that last change
// applied and painted (goal as for the flip), and reload_cards_rebuilt, the widgets the whole
// reload made (goal 0).
//
// "Painted" is the paint the change asks for (its dirty region), as the window does it: the
// event-loop turns that follow the change lay it out and paint it, and a step that painted
// nothing is an error. Every _ms counter is wall time; its _cpu_ms twin is the UI thread's CPU time over the same
// stretch, which a loaded machine changes far less. The worst of the iterations for both.
#include "app/core/config/app_config.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/provider_container.h"
#include "app/core/preferences/preference_store.h"
#include "app/features/floating_ui/models/floating_metrics.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_project_card_list.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_workspace.h"
#include "app/features/research_projects/project_tool_catalog.h"
#include "app/features/research_projects/research_projects_controller.h"
#include "app/providers.h"
#include "tools/backend/stand_in_backend.h"

#include <QApplication>
#include <QChildEvent>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace quillon;
using namespace std::chrono_literals;

constexpr int kAnalyses = 200;
constexpr int kOutputs = 100;
constexpr std::size_t kResultBytes = 2048;
// Long enough that the reply never lands inside the measured start of a reload.
constexpr std::chrono::milliseconds kReloadDelay = 300ms;
// At most this many event-loop turns take a change through the layouts and paints it sets off.
constexpr int kMaxSettleTurns = 20;
const std::string kBase = "/api/v1/research-projects";

// About `bytes` of result text, as tools write it: a heading, paragraphs and a list.
std::string resultText(int index, std::size_t bytes) {
    std::string text = "## Finding " + std::to_string(index) + "\n\n";
    const std::string sentence =
        "The pilot cohort shows a consistent effect of the intervention on sleep latency, "
        "although the confidence interval remains wide. ";
    int paragraph = 0;
    while (text.size() < bytes) {
        if (++paragraph % 4 == 0) {
            text += "- Check the covariate balance before the main model.\n- Report the effect size with its interval.\n\n";
            continue;
        }
        for (int s = 0; s < 3 && text.size() < bytes; ++s) text += sentence;
        text += "\n\n";
    }
    return text;
}

Json bigProject(const std::string& id, const std::string& title) {
    const QList<ProjectToolEntry>& tools = projectToolCatalog();
    Json analyses = Json::array();
    for (int i = 0; i < kAnalyses; ++i) {
        analyses.push_back({{"id", "ana-" + std::to_string(i)},
                            {"app_id", tools[i % tools.size()].id.toStdString()},
                            {"used_project_context", i % 3 != 0},
                            {"result_text", resultText(i, kResultBytes)},
                            {"created_at", "2026-11-02T10:00:00Z"}});
    }
    Json outputs = Json::array();
    for (int i = 0; i < kOutputs; ++i) {
        outputs.push_back({{"id", "pout-" + std::to_string(i)},
                           {"analysis_id", "ana-" + std::to_string(i)},
                           {"app_id", tools[i % tools.size()].id.toStdString()},
                           {"title", "Approved: " + tools[i % tools.size()].label.toStdString()},
                           {"content", resultText(i, kResultBytes)}});
    }
    return {{"id", id},
            {"title", title},
            {"discipline", "Sleep medicine"},
            {"research_problem", "Does a brief behavioural intervention shorten sleep latency?"},
            {"research_questions", "What effect size can a pilot detect?"},
            {"objectives", "Plan the main trial."},
            {"confidentiality_note", "Kept for this installation only."},
            {"documents", Json::array()},
            {"notes", Json::array()},
            {"tasks", Json::array()},
            {"milestones", Json::array()},
            {"analyses", std::move(analyses)},
            {"outputs", std::move(outputs)}};
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Wall and UI-thread CPU time from its making.
struct Stopwatch {
    Stopwatch() { wall.start(); }
    double wallMs() const { return static_cast<double>(wall.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return threadCpuMs() - cpu; }
    QElapsedTimer wall;
    double cpu = threadCpuMs();
};

// The worst wall and CPU times of a measured step.
struct Worst {
    void add(double wallMs, double cpuMs) {
        wall = std::max(wall, wallMs);
        cpu = std::max(cpu, cpuMs);
    }
    double wall = 0;
    double cpu = 0;
};

void spinUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) throw std::runtime_error("the workspace did not settle");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Counts the widgets given a parent, and the widgets painted, anywhere in the application while
// it is on.
struct WidgetCounter : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (static_cast<QChildEvent*>(event)->child()->isWidgetType()) ++count;
            break;
        case QEvent::Paint:
            ++paints;
            break;
        case QEvent::LayoutRequest:
        case QEvent::Resize:
        case QEvent::Move:
            ++layouts;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
    int count = 0;
    int paints = 0;
    int layouts = 0;
};

// The workspace in the panel frame against the stand-in, with two big projects to open.
struct Harness {
    Harness() {
        if (!folder.isValid() || !server.start(0)) throw std::runtime_error("cannot start the stand-in backend");
        server.script(backend::ScriptRule::on("GET", QString::fromStdString(kBase))
                          .answer(backend::Response::json(Json{{"projects",
                                                                {{{"id", "proj-a"}, {"title", "Sleep pilot A"}},
                                                                 {{"id", "proj-b"}, {"title", "Sleep pilot B"}}}}})));
        projects[0] = bigProject("proj-a", "Sleep pilot A");
        projects[1] = bigProject("proj-b", "Sleep pilot B");
        container.overrideWithValue(appConfigProvider,
                                    std::make_shared<AppConfig>(server.baseUrl().toString().toStdString(), "bench"));
        auto store = std::make_shared<PreferenceStore>(folder.filePath("preferences.json"));
        container.overrideWithValue(installKeyStoreProvider, std::make_shared<InstallKeyStore>(store));
        frame = std::make_unique<FloatingAssistantPanel>(FloatingAssistantPanel::Actions{});
        frame->resize(FloatingMetrics::scaled(1.0).researchProjects.toSize());
        frame->show();
        view = new ResearchProjectsWorkspace(container, {});
        frame->setContent(view);
        spinUntil([this] { return !view->state().busy && view->state().projects->size() == 2; });
        settleAndPaint();
    }
    ~Harness() {
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The next request for project `which` answers its record, `delay` late.
    void serve(int which, std::chrono::milliseconds delay = 0ms) {
        const std::string id = projects[which]["id"].get<std::string>();
        server.script(backend::ScriptRule::on("GET", QString::fromStdString(kBase + "/" + id))
                          .forNext(1)
                          .answer(backend::Response::json(projects[which]))
                          .deliver(backend::Delivery().withHeadDelay(delay)));
    }
    QString idOf(int which) const { return QString::fromStdString(projects[which]["id"].get<std::string>()); }

    // Lays out and paints what the last change asked for, turn after turn of the event loop
    // until one lays out and makes nothing (each turn paints what it changed; the busy
    // banner's spinner goes on painting, which is no part of the change); whether anything was
    // painted.
    bool settleAndPaint() {
        WidgetCounter all;
        qApp->installEventFilter(&all);
        for (int turn = 0; turn < kMaxSettleTurns; ++turn) {
            WidgetCounter step;
            qApp->installEventFilter(&step);
            QCoreApplication::processEvents();
            // An update asked for in this turn is painted now, not left for later.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            qApp->removeEventFilter(&step);
            if (step.count == 0 && step.layouts == 0 && all.paints > 0) break;
        }
        qApp->removeEventFilter(&all);
        return all.paints > 0;
    }
    // Opens project `which` and waits for its overview painted; the time it took.
    Stopwatch open(int which) {
        serve(which);
        Stopwatch watch;
        view->controller().open(idOf(which));
        spinUntil([&] { return !view->state().busy && view->state().selectedId == idOf(which); });
        settleAndPaint();
        return watch;
    }
    // Taps a tab and waits for it laid out and painted; the time it took.
    Stopwatch tapTab(const char* id) {
        QPushButton* tab = view->tabButton(QString::fromLatin1(id));
        Stopwatch watch;
        tab->click();
        if (!settleAndPaint()) throw std::runtime_error("the tab was not painted");
        return watch;
    }

    QTemporaryDir folder;
    backend::StandInBackend server;
    ProviderContainer container;
    std::unique_ptr<FloatingAssistantPanel> frame;
    QPointer<ResearchProjectsWorkspace> view;
    Json projects[2];
};

void HistoryTabOfA200AnalysisProject(benchmark::State& state) {
    Harness harness;
    Worst open;
    Worst history;
    int which = 0;
    for (auto _ : state) {
        // Another project each time, so no card of it is made before the tap.
        const Stopwatch opened = harness.open(which);
        open.add(opened.wallMs(), opened.cpuMs());
        which = 1 - which;
        const Stopwatch tapped = harness.tapTab(kTabAnalyses);
        const double wallMs = tapped.wallMs();
        history.add(wallMs, tapped.cpuMs());
        state.SetIterationTime(wallMs / 1e3);
    }
    if (harness.view->historyList()->count() != static_cast<std::size_t>(kAnalyses)) {
        state.SkipWithError("the History tab does not hold the project's analyses");
        return;
    }
    state.counters["history_ms"] = history.wall;
    state.counters["history_cpu_ms"] = history.cpu;
    state.counters["open_ms"] = open.wall;
    state.counters["open_cpu_ms"] = open.cpu;
    state.counters["history_cards"] = static_cast<double>(harness.view->historyCards().size());
}
BENCHMARK(HistoryTabOfA200AnalysisProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BusyFlipOfA200AnalysisProject(benchmark::State& state) {
    Harness harness;
    harness.open(0);
    harness.tapTab(kTabAnalyses);
    // Cards the next turns still make (a card's height settling) are not the flip's.
    for (int i = 0; i < 10; ++i) harness.settleAndPaint();

    WidgetCounter counter;
    qApp->installEventFilter(&counter);
    // When each snapshot has been applied: the view listens first, this listener after it.
    struct Applied {
        bool busy;
        double wallMs;
        double cpuMs;
    };
    const Stopwatch clock;
    std::vector<Applied> applied;
    const ListenerHandle listener = harness.view->controller().listen([&](const ResearchProjectsState& s) {
        applied.push_back({s.busy, clock.wallMs(), clock.cpuMs()});
    });

    Worst on;
    Worst off;
    int rebuiltOn = 0;
    int rebuiltReload = 0;
    for (auto _ : state) {
        const ResearchProjectsState before = harness.view->state();
        harness.serve(0, kReloadDelay);
        applied.clear();
        counter.count = 0;
        const Stopwatch flip;
        harness.view->controller().open(harness.idOf(0));
        const bool painted = harness.settleAndPaint();
        const double onMs = flip.wallMs();
        if (!painted) {
            state.SkipWithError("the busy flip was not painted");
            return;
        }
        on.add(onMs, flip.cpuMs());
        rebuiltOn = std::max(rebuiltOn, counter.count);
        state.SetIterationTime(onMs / 1e3);

        ResearchProjectsState flipped = before;
        flipped.busy = true;
        if (!(harness.view->state() == flipped)) {
            state.SkipWithError("the reload's start changed more than the busy flag");
            return;
        }
        spinUntil([&] { return !harness.view->state().busy; });
        // The reply's snapshot (the same record, still busy) comes just before busy goes off:
        // the time between the two is the last one's application; its paint follows.
        const auto last = std::find_if(applied.rbegin(), applied.rend(), [](const Applied& a) { return !a.busy; });
        if (last == applied.rend() || std::next(last) == applied.rend()) {
            state.SkipWithError("the reload published no reply before busy went off");
            return;
        }
        const Applied& reply = *std::next(last);
        const Stopwatch paint;
        if (!harness.settleAndPaint()) {
            state.SkipWithError("busy going off was not painted");
            return;
        }
        off.add(last->wallMs - reply.wallMs + paint.wallMs(), last->cpuMs - reply.cpuMs + paint.cpuMs());
        rebuiltReload = std::max(rebuiltReload, counter.count);
    }
    qApp->removeEventFilter(&counter);
    state.counters["busy_flip_ms"] = on.wall;
    state.counters["busy_flip_cpu_ms"] = on.cpu;
    state.counters["busy_off_ms"] = off.wall;
    state.counters["busy_off_cpu_ms"] = off.cpu;
    state.counters["cards_rebuilt"] = rebuiltOn;
    state.counters["reload_cards_rebuilt"] = rebuiltReload;
}
BENCHMARK(BusyFlipOfA200AnalysisProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
