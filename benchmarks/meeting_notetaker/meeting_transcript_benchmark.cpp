// The saved-meeting page with a 5000-line transcript on the offscreen platform, 360 x 640 as
// the panel shows it:
// - BM_OpenLongTranscript: the page made for a meeting of 5000 lines and shown until its rows
//   have settled (goal: under 100 ms; counter rows: how many lines are widgets afterwards).
// - BM_ScrollLongTranscript: the transcript scrolled from top to bottom in steps of 120 px (a
//   wheel notch and a bit), each step laid out and painted (goal: under 8 ms a step; counters
//   worst_step_ms and rows, the widgets at the end).
#include "app/core/kit/provider_container.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_transcript_list.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_workspace_page.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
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

void BM_ScrollLongTranscript(benchmark::State& state) {
    Page page;
    QScrollBar* bar = page.bar();
    double worstMs = 0;
    double totalMs = 0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        bar->setValue(0);
        settle();
        QElapsedTimer step;
        for (int at = 0; at <= bar->maximum(); at += kScrollStepPx) {
            step.start();
            bar->setValue(at);
            settle();
            page.page->repaint();
            const double ms = static_cast<double>(step.nsecsElapsed()) / 1e6;
            worstMs = std::max(worstMs, ms);
            totalMs += ms;
            ++steps;
        }
    }
    state.SetItemsProcessed(steps);
    state.counters["step_ms"] = steps > 0 ? totalMs / static_cast<double>(steps) : 0.0;
    state.counters["worst_step_ms"] = worstMs;
    state.counters["rows"] = page.page->transcriptList()->shownRowCount();
}

BENCHMARK(BM_OpenLongTranscript)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScrollLongTranscript)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
