// Samples of the saved-meeting page of the note-taker: the transcript, the provisional AI notes
// with their summary field, a document the transcript changed under (its stale note), a document
// tab with nothing created yet, the Create menu open, and a notice over the page. The page reads
// a recorder made with the sample's state and no backend; nothing in these samples calls one.
#include "app/core/kit/provider_container.h"
#include "app/features/floating_ui/notice_service.h"
#include "app/features/floating_ui/widgets/base/notice_area.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_workspace_page.h"
#include "app/features/meeting_notetaker/meeting_page_edits.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"
#include "app/providers.h"
#include "tools/screenshot/sample_views.h"

#include <QDateTime>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace quillon::screenshot {

namespace {

// Keeps the container and the recorder as long as the page.
class MeetingSampleServices : public QObject {
public:
    MeetingSampleServices(MeetingRecorderState state, QObject* parent)
        : QObject(parent), recorder(std::make_unique<MeetingRecorder>(std::move(state))) {}

    ProviderContainer container;
    std::unique_ptr<MeetingRecorder> recorder;
    MeetingWorkspacePage* page = nullptr;
};

MeetingRecorderState meetingState(const QString& tab) {
    MeetingSummary meeting;
    meeting.id = QStringLiteral("m1");
    meeting.title = QStringLiteral("Thesis committee, spring review");
    meeting.status = QStringLiteral("completed");
    meeting.participants = QStringLiteral("Ana Ruiz, Ben Okafor, Chloé Martin");
    meeting.segmentCount = 5;
    meeting.startTime = QDateTime(QDate(2026, 3, 5), QTime(14, 7));

    const auto line = [](const char* id, const char* speaker, std::int64_t ms, const char* text) {
        return TranscriptLine{.id = QString::fromLatin1(id), .text = QString::fromUtf8(text),
                              .speakerLabel = QString::fromUtf8(speaker), .startMs = ms};
    };
    LiveNotes notes;
    notes.id = QStringLiteral("n1");
    notes.summary = QStringLiteral(
        "The committee accepted chapter two with small changes and asked for a pilot before the main study.");
    notes.topics = {QStringLiteral("Chapter two"), QStringLiteral("Pilot study")};
    notes.keyPoints = {QStringLiteral("Chapter two is accepted once the sampling section is rewritten."),
                       QStringLiteral("A pilot with ten students runs in April.")};
    notes.provisional = true;

    MeetingOutput minutes{.id = QStringLiteral("o1"), .appId = QStringLiteral("meeting_notes"),
                          .content = QStringLiteral("Minutes: thesis committee, 5 March 2026\n\n"
                                                    "1. Chapter two accepted with changes to the sampling section.\n"
                                                    "2. Pilot study with ten students in April.\n"
                                                    "3. Next review in June."),
                          .stale = true, .version = 2};

    MeetingRecorderState state;
    return state.copyWith({.page = QStringLiteral("workspace"),
                           .meeting = meeting,
                           .lines = std::vector<TranscriptLine>{
                               line("s1", "Ana", 4000, "Let us start with chapter two."),
                               line("s2", "Ben", 12000, "The sampling section needs the recruitment numbers."),
                               line("s3", "Chloé", 31000, "I would run a pilot before the main study."),
                               line("s4", "Ana", 64000, "Agreed. Ten students in April?"),
                               line("s5", "", 80000, "Yes, and we meet again in June."),
                           },
                           .notes = notes,
                           .outputs = std::vector<MeetingOutput>{minutes},
                           .status = QStringLiteral("completed"),
                           .tab = tab});
}

MeetingSampleServices* buildPage(QWidget* panel, const QString& tab) {
    PanelMenu::markAsBounds(panel);
    auto* services = new MeetingSampleServices(meetingState(tab), panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new MeetingWorkspacePage(services->container,
                                          {.recorder = services->recorder.get(),
                                           .onFieldTap = {},
                                           .edits = std::make_shared<MeetingPageEdits>()});
    layout->addWidget(page);
    // The recorder and its container go after the page's own children.
    services->setParent(page);
    services->page = page;
    return services;
}

void buildCreateMenu(QWidget* panel) {
    MeetingWorkspacePage* page = buildPage(panel, QStringLiteral("Transcript"))->page;
    // Once the layout has placed the button the menu opens below it.
    QTimer::singleShot(0, page, [page] { page->createButton()->click(); });
}

void buildNotice(QWidget* panel) {
    MeetingSampleServices* services = buildPage(panel, QStringLiteral("Transcript"));
    // As the assistant window makes it: over the panel's page, from the window's notice service.
    new NoticeArea(services->container.read(noticeProvider), panel);
    // Posted once the panel is shown and sized, as a user's Copy would be.
    QTimer::singleShot(0, services->page, [page = services->page] { page->copyTab(); });
}

const SampleRegistrar registrar(
    "meetings",
    {
        {"meeting-transcript", "the saved-meeting page on its Transcript tab",
         [](QWidget* panel) { buildPage(panel, QStringLiteral("Transcript")); }, 380, 680},
        {"meeting-notes", "the AI Notes tab with provisional notes, their summary field and Mark notes reviewed",
         [](QWidget* panel) { buildPage(panel, QStringLiteral("AI Notes")); }, 380, 680},
        {"meeting-document-stale", "the Minutes tab: a draft the transcript changed under, with the stale note",
         [](QWidget* panel) { buildPage(panel, QStringLiteral("Minutes")); }, 380, 680},
        {"meeting-document-empty", "the Agenda tab with nothing created yet and its Create button",
         [](QWidget* panel) { buildPage(panel, QStringLiteral("Agenda")); }, 380, 680},
        {"meeting-create-menu", "the Create menu open over the transcript",
         [](QWidget* panel) { buildCreateMenu(panel); }, 380, 680},
        {"meeting-notice", "the notice \u201cCopied.\u201d over the page after Copy",
         [](QWidget* panel) { buildNotice(panel); }, 380, 680},
    });

}  // namespace

}  // namespace quillon::screenshot
