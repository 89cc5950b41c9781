// Samples of the note-taker screen: the set-up page with its details hidden and shown, two
// capture devices and a saved list; the live page running and paused with transcript lines and
// notes, and running under the default title (the title cut, the clock whole); and the delete
// dialog over the saved list. The screen reads a recorder made with the
// sample's state and a fake audio capture; nothing here calls a backend.
#include "app/core/kit/provider_container.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_setup_page.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_workspace.h"
#include "app/features/meeting_notetaker/fake_audio_capture.h"
#include "app/core/api/records/meeting_labels.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"
#include "app/providers.h"
#include "tools/screenshot/sample_views.h"

#include <QDateTime>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

namespace quillon::screenshot {

namespace {

// Keeps the container (with the recorder and the capture) as long as the screen.
class NotetakerSampleServices : public QObject {
public:
    explicit NotetakerSampleServices(MeetingRecorderState state) {
        auto audio = std::make_shared<FakeAudioCapture>();
        audio->setDevices({{QStringLiteral("mic-1"), QStringLiteral("Headset microphone"), QStringLiteral("input")},
                           {QStringLiteral("mic-2"), QStringLiteral("Desk microphone"), QStringLiteral("input")},
                           {QStringLiteral("spk-1"), QStringLiteral("Speakers (Realtek Audio)"), QStringLiteral("output")}});
        container.overrideWithValue<AudioCapture>(audioCaptureProvider, audio);
        container.overrideWithValue(meetingRecorderProvider, std::make_shared<MeetingRecorder>(std::move(state)));
    }
    ProviderContainer container;
};

MeetingSummary savedMeeting(const char* id, const char* title, const char* status, int lines, QDate day, QTime at) {
    MeetingSummary meeting;
    meeting.id = QString::fromLatin1(id);
    meeting.title = QString::fromUtf8(title);
    meeting.status = QString::fromLatin1(status);
    meeting.segmentCount = lines;
    meeting.startTime = QDateTime(day, at);
    return meeting;
}

MeetingRecorderState setupState() {
    return MeetingRecorderState().copyWith(
        {.meetings = std::vector<MeetingSummary>{
             savedMeeting("m1", "Thesis committee, spring review", "completed", 42, QDate(2026, 3, 5), QTime(14, 7)),
             savedMeeting("m2", "Lab meeting: pilot recruitment", "completed", 18, QDate(2026, 3, 2), QTime(9, 30)),
             savedMeeting("m3", "", "failed", 0, QDate(2026, 2, 27), QTime(16, 45))}});
}

MeetingRecorderState liveState(bool paused, const QString& title = QStringLiteral("Thesis committee, spring review")) {
    const auto line = [](const char* id, const char* speaker, std::int64_t ms, const char* text, bool interim = false) {
        return TranscriptLine{.id = QString::fromLatin1(id), .text = QString::fromUtf8(text),
                              .speakerLabel = QString::fromUtf8(speaker), .startMs = ms, .interim = interim};
    };
    MeetingSummary meeting;
    meeting.id = QStringLiteral("m9");
    meeting.title = title;
    meeting.status = paused ? QStringLiteral("paused") : QStringLiteral("recording");
    LiveNotes notes;
    notes.summary = QStringLiteral("Chapter two is accepted once the sampling section is rewritten.");
    notes.keyPoints = {QStringLiteral("Pilot with ten students in April."),
                       QStringLiteral("Next review in June.")};
    std::vector<TranscriptLine> lines = {
        line("s1", "Ana", 4000, "Let us start with chapter two."),
        line("s2", "Ben", 12000, "The sampling section needs the recruitment numbers before we sign it off."),
        line("s3", "Chloé", 31000, "I would run a pilot before the main study, ten students would do."),
        line("s4", "Ana", 64000, "Agreed. Ten students in April, and we meet again in June."),
        line("s5", "", 80000, "Then I will send the revised"),
    };
    if (!paused) lines.push_back(line("interim", "Ben", 86000, "Then I will send the revised protocol", true));
    return MeetingRecorderState().copyWith({.page = QStringLiteral("live"),
                                            .meeting = meeting,
                                            .lines = lines,
                                            .notes = notes,
                                            .status = meeting.status,
                                            .elapsed = std::chrono::seconds(187),
                                            .level = paused ? 0 : 46,
                                            .message = QString::fromUtf8(kRecordingMessage),
                                            .recording = true,
                                            .paused = paused});
}

MeetingWorkspace* buildScreen(QWidget* panel, MeetingRecorderState state) {
    PanelMenu::markAsBounds(panel);
    auto* services = new NotetakerSampleServices(std::move(state));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new MeetingWorkspace(services->container, {});
    // The default name carries the time it was made; a fixed one keeps the picture the same
    // from run to run.
    screen->setupPage()->applyDefaultTitle(QDateTime(QDate(2026, 3, 9), QTime(10, 30)));
    layout->addWidget(screen);
    // The container goes after the screen's own children.
    services->setParent(screen);
    return screen;
}

const SampleRegistrar registrar(
    "meeting_workspace",
    {
        {"notetaker-setup", "the set-up page: name, voice source, language, two microphones and the Saved list",
         [](QWidget* panel) { buildScreen(panel, setupState()); }, 380, 760},
        {"notetaker-setup-details", "the set-up page with the people, agenda and time fields shown",
         [](QWidget* panel) {
             MeetingWorkspace* screen = buildScreen(panel, setupState());
             screen->setupPage()->setShowDetails(true);
         },
         380, 760},
        {"notetaker-live", "the live page while recording: Live chip, clock, level, lines with an interim one, notes",
         [](QWidget* panel) { buildScreen(panel, liveState(false)); }, 380, 680},
        {"notetaker-paused", "the live page while paused: Paused chip, grey circle, Resume",
         [](QWidget* panel) { buildScreen(panel, liveState(true)); }, 380, 680},
        {"notetaker-live-default-title", "the live page under the default title: the title cut, the clock whole",
         [](QWidget* panel) {
             buildScreen(panel, liveState(false, defaultMeetingTitle(QDateTime(QDate(2026, 3, 9), QTime(10, 30)))));
         },
         380, 680},
        {"notetaker-delete-dialog", "the delete dialog over the Saved list",
         [](QWidget* panel) {
             MeetingWorkspace* screen = buildScreen(panel, setupState());
             // Once the panel is shown and sized, as a user's Delete would open it.
             QTimer::singleShot(0, screen, [screen] { screen->confirmDelete(QStringLiteral("m1")); });
         },
         380, 680},
    });

}  // namespace

}  // namespace quillon::screenshot
