// The live page of a long meeting: 5000 final transcript lines and an interim one, as the
// recorder publishes them. One transcript frame (the interim line grows, or becomes final and a
// new interim follows) and one clock tick (a second more, a new level) are applied to the page,
// and the repaint they cause is flushed. Goals: a frame under 4 ms, a tick under 1 ms. Building
// each new state (the recorder's copy of the lines) is left out of the measured time.
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_live_page.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_live_transcript.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace quillon;

constexpr int kLines = 5000;

TranscriptLine finalLine(int index) {
    return {.id = QStringLiteral("s%1").arg(index),
            .text = QStringLiteral("Line %1: we agreed to send the revised protocol to the ethics board.").arg(index),
            .speakerLabel = index % 2 ? QStringLiteral("Ana") : QStringLiteral("Ben"),
            .startMs = 4000LL * index};
}

MeetingRecorderState longMeeting() {
    std::vector<TranscriptLine> lines;
    lines.reserve(kLines + 1);
    for (int i = 0; i < kLines; ++i) lines.push_back(finalLine(i));
    lines.push_back({.id = QStringLiteral("interim"), .text = QStringLiteral("And then"), .startMs = 4000LL * kLines,
                     .interim = true});
    MeetingSummary meeting;
    meeting.id = QStringLiteral("m1");
    meeting.title = QStringLiteral("Thesis committee");
    return MeetingRecorderState().copyWith({.page = QStringLiteral("live"),
                                            .meeting = meeting,
                                            .lines = std::move(lines),
                                            .status = QStringLiteral("recording"),
                                            .elapsed = std::chrono::seconds(4 * kLines),
                                            .level = 40,
                                            .recording = true});
}

struct Page {
    Page() : state(longMeeting()) {
        page.resize(380, 600);
        page.show();
        page.apply(state);
        QCoreApplication::processEvents();
    }
    // Applies `next` and flushes its repaint; the milliseconds it took.
    double measure(MeetingRecorderState next) {
        state = std::move(next);
        QElapsedTimer timer;
        timer.start();
        page.apply(state);
        QCoreApplication::processEvents();
        return timer.nsecsElapsed() / 1e6;
    }
    MeetingLivePage page{MeetingLivePage::Arguments{}};
    MeetingRecorderState state;
};

void LivePageTranscriptFrameAt5000Lines(benchmark::State& bench) {
    Page live;
    int step = 0;
    for (auto _ : bench) {
        std::vector<TranscriptLine> lines = live.state.lines;
        if (++step % 4 == 0) {
            // The interim line turns final and a new one starts.
            lines.back() = finalLine(kLines + step);
            lines.push_back({.id = QStringLiteral("interim"), .text = QStringLiteral("So"), .interim = true});
        } else {
            lines.back().text += QStringLiteral(" we move on");
        }
        const MeetingRecorderState next = live.state.copyWith({.lines = std::move(lines)});
        bench.SetIterationTime(live.measure(next) / 1e3);
    }
    bench.counters["lines"] = static_cast<double>(live.page.transcript()->count());
}
BENCHMARK(LivePageTranscriptFrameAt5000Lines)->UseManualTime()->Unit(benchmark::kMillisecond);

void LivePageClockTickAt5000Lines(benchmark::State& bench) {
    Page live;
    for (auto _ : bench) {
        const MeetingRecorderState next = live.state.copyWith(
            {.elapsed = live.state.elapsed + std::chrono::seconds(1), .level = (live.state.level + 7) % 100});
        bench.SetIterationTime(live.measure(next) / 1e3);
    }
}
BENCHMARK(LivePageClockTickAt5000Lines)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
