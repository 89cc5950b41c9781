// The saved-meeting page with a 5000-line transcript on the offscreen platform, 360 x 640 as
// the panel shows it:
// - BM_OpenLongTranscript: the page made for a meeting of 5000 lines and shown until its rows
//   have settled (goal: under 100 ms; counter rows: how many lines are widgets afterwards).
// - BM_ScrollLongTranscript: the transcript scrolled from top to bottom in steps of 120 px (a
//   wheel notch and a bit), each step laid out and painted (goal: under 8 ms a step, the worst
//   under 16 ms; counters worst_step_ms and rows, the widgets at the end). The worst step is also
//   counted in the UI thread's own processor time (worst_step_cpu_ms): on a loaded machine the
//   wall-clock worst is mostly time the thread waited for a processor.
// The page has the look the assistant window gives its panels (palette, fonts, style sheet), so
// what is painted is what the application paints.
#include "app/core/kit/provider_container.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_transcript_list.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_workspace_page.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace {

using namespace quillon;

constexpr int kLines = 5000;
constexpr int kScrollStepPx = 120;

// Lines of one to about five wrapped lines, spoken by a few people.
MeetingRecorderState longMeeting() {
    static const QString words[] = {QStringLiteral("budget"), QStringLiteral("pilot"), QStringLiteral("the"),
                                    QStringLiteral("chapter"), QStringLiteral("committee"), QStringLiteral("and"),
                                    QStringLiteral("survey"), QStringLiteral("before"), QStringLiteral("results")};
    static const QString speakers[] = {QStringLiteral("Ana"), QStringLiteral("Ben"), QStringLiteral("Chiara"),
                                       QStringLiteral("")};
    MeetingRecorderState state;
    state.page = QStringLiteral("workspace");
    MeetingSummary meeting;
    meeting.id = QStringLiteral("m-long");
    meeting.title = QStringLiteral("Long review");
    meeting.status = QStringLiteral("completed");
    state.meeting = meeting;
    state.lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        QString text;
        const int count = 4 + (i * 7) % 40;
        for (int w = 0; w < count; ++w) text += (w ? QStringLiteral(" ") : QString()) + words[(i + w * 5) % 9];
        text += u'.';
        state.lines.push_back(TranscriptLine{.id = QStringLiteral("seg-") + QString::number(i),
                                             .text = text,
                                             .speakerLabel = speakers[i % 4],
                                             .startMs = 1000LL * i});
    }
    return state;
}

void settle() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

struct Page {
    ProviderContainer container;
    MeetingRecorder recorder{longMeeting()};
    std::unique_ptr<MeetingWorkspacePage> page;

    Page() {
        page = std::make_unique<MeetingWorkspacePage>(container, MeetingWorkspacePage::Arguments{.recorder = &recorder});
        Theme::current().applyTo(page.get());
        page->resize(360, 640);
        page->show();
        settle();
    }
    ~Page() {
        page.reset();
        recorder.dispose();
    }
    QScrollBar* bar() const {
        return page->findChild<QScrollArea*>(QStringLiteral("meeting-tab-body"))->verticalScrollBar();
    }
};

void BM_OpenLongTranscript(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) {
        Page page;
        rows = page.page->transcriptList()->shownRowCount();
        state.PauseTiming();
        if (page.bar()->maximum() < kLines * 20) throw std::runtime_error("the transcript is not its full height");
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

// The processor time the calling thread has used, in milliseconds.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void BM_ScrollLongTranscript(benchmark::State& state) {
    Page page;
    QScrollBar* bar = page.bar();
    double worstMs = 0;
    double worstCpuMs = 0;
    double totalMs = 0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        bar->setValue(0);
        settle();
        QElapsedTimer step;
        for (int at = 0; at <= bar->maximum(); at += kScrollStepPx) {
            const double cpuBefore = threadCpuMs();
            step.start();
            bar->setValue(at);
            settle();
            page.page->repaint();
            const double ms = static_cast<double>(step.nsecsElapsed()) / 1e6;
            worstMs = std::max(worstMs, ms);
            worstCpuMs = std::max(worstCpuMs, threadCpuMs() - cpuBefore);
            totalMs += ms;
            ++steps;
        }
    }
    state.SetItemsProcessed(steps);
    state.counters["step_ms"] = steps > 0 ? totalMs / static_cast<double>(steps) : 0.0;
    state.counters["worst_step_ms"] = worstMs;
    state.counters["worst_step_cpu_ms"] = worstCpuMs;
    state.counters["rows"] = page.page->transcriptList()->shownRowCount();
}

BENCHMARK(BM_OpenLongTranscript)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScrollLongTranscript)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
