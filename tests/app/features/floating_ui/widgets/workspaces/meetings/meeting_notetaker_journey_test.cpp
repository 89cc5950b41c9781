// The whole road through the real assistant window: the shell controller opens the note-taker,
// the screen starts a recording against the stand-in and the scripted audio host, Minimise closes
// the panel with the recording going on, the orb opens the live page again, and Pause, Resume and
// Stop end on the saved meeting.
#include "app/core/window/fake_windows_host.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/toggle_switch.h"
#include "app/features/floating_ui/widgets/base/workspace_dialog_host.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_panel.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_export_toggle.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/shell/orb_view.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_live_page.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_live_transcript.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_saved_card.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_setup_page.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_workspace_page.h"
#include "app/features/preferences/ui_preferences_controller.h"
#include "app/features/text_capture/fake_selection_service.h"
#include "tests/app/features/floating_ui/widgets/workspaces/meetings/meeting_screen_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include <memory>

namespace quillon::test {
namespace {

// Puts the shell controller and the real assistant window on top of the screen fixture, with fakes
// for the Windows host and the text selection. The tests act through the window's widgets and read
// the outcome from the recorder's state, the scripted host's calls and the server's log.
class NotetakerJourney : public MeetingScreenTest {
protected:
    void SetUp() override {
        MeetingScreenTest::SetUp();
        // A fatal failure in the base only returns from the base's own SetUp, so it has to be
        // asked for here before its members are used.
        if (HasFatalFailure()) return;
        useCapture();
        // The overrides come before the shell is first read from the container, so that it is
        // built on the fakes.
        container->overrideWithValue<WindowsHost>(windowsHostProvider, windows);
        container->overrideWithValue<SelectionService>(selectionServiceProvider, selection);
        // The preferences live in the test's folder. The lambda holds the store by shared pointer,
        // which keeps it alive for as long as the container may call the factory.
        auto prefs = std::make_shared<PreferenceStore>(folder.filePath("ui-preferences.json"));
        container->overrideWith<UiPreferencesController>(
            uiPreferencesProvider, [prefs](ProviderContainer&) { return std::make_shared<UiPreferencesController>(prefs); });
        shell = container->get(floatingShellProvider);
        ASSERT_TRUE(waitUntil([&] { return windows->showCount() >= 1; })) << "start-up did not finish";
        root = std::make_unique<FloatingAssistant>(*container);
        // The size is taken from the shell's layout, which is why the window is made only after
        // start-up has finished.
        root->resize(shell->state().layout()->windowSize.toSize());
        root->show();
        ASSERT_TRUE(waitUntil([&] { return !windows->regionUpdates().empty(); }));
        // Remembers whether the busy panel was on screen during any busy state. The flag only ever
        // goes up here, because the panel may be gone again by the time a test looks.
        listener = recorder().listen([this](const MeetingRecorderState& s) {
            // The screen listened first, so it already shows this state.
            if (s.busy && screen()) sawBusyPanel = sawBusyPanel || screen()->body()->currentWidget() == static_cast<QWidget*>(screen()->busyPanel());
        });
    }
    // Goes against the order of creation: the listener reaches into root through screen(), and
    // root was built on the container, which the base disposes of last.
    void TearDown() override {
        listener.reset();
        root.reset();
        shell.reset();
        MeetingScreenTest::TearDown();
    }

    // Null while no panel is open or the panel shows something else. Closing the panel ends the
    // use of an earlier result, so the tests ask again after each reopening.
    MeetingWorkspace* screen() const {
        return root->panel() ? qobject_cast<MeetingWorkspace*>(root->panel()->content()) : nullptr;
    }
    const MeetingRecorderState& state() { return recorder().state(); }
    // Asks about visibility relative to the screen, so a widget counts as visible when nothing
    // between it and the screen is hidden, whatever the state of the window around them.
    bool visible(QWidget* w) const { return w->isVisibleTo(screen()); }

    std::shared_ptr<FakeWindowsHost> windows = std::make_shared<FakeWindowsHost>();
    std::shared_ptr<FakeSelectionService> selection = std::make_shared<FakeSelectionService>();
    std::shared_ptr<FloatingShellController> shell;
    std::unique_ptr<FloatingAssistant> root;
    ListenerHandle listener;
    bool sawBusyPanel = false;
};

TEST_F(NotetakerJourney, RecordsMinimisesComesBackPausesAndStopsIntoTheSavedMeeting) {
    shell->openMeetingNotetaker();
    // The screen alone is not enough: the device list must also have been asked for. The short
    // turn of the event loop afterwards lets the answer arrive.
    ASSERT_TRUE(waitUntil([&] { return screen() != nullptr && hostCalls("listDevices") >= 1; }));
    processEventsFor(30ms);
    MeetingWorkspace* notetaker = screen();
    EXPECT_TRUE(notetaker->body()->currentWidget() == notetaker->setupPage());
    notetaker->setupPage()->titleField()->setText(QStringLiteral("Lab sync"));
    notetaker->setupPage()->consentSwitch()->toggle()->click();
    notetaker->startButton()->click();
    // Waits for both conditions, since the checks below need the start to be over and not merely
    // under way. The recorder's message is printed if it never gets there.
    ASSERT_TRUE(waitUntil([&] { return state().recording && !state().busy; })) << state().message.toStdString();
    processEventsFor(20ms);
    EXPECT_TRUE(sawBusyPanel) << "\"Working on it\" while the start runs";

    // The live page and its header.
    MeetingLivePage* live = notetaker->livePage();
    EXPECT_EQ(notetaker->body()->currentWidget(), live);
    EXPECT_TRUE(visible(notetaker->liveChip()));
    EXPECT_EQ(notetaker->liveChipLabel()->text(), QStringLiteral("Live"));
    EXPECT_TRUE(visible(notetaker->minimiseButton()));
    EXPECT_FALSE(visible(notetaker->deleteButton()));
    EXPECT_FALSE(visible(notetaker->recordAgainButton()));
    EXPECT_FALSE(visible(notetaker->startButton()));
    EXPECT_EQ(live->titleLabel()->text(), QStringLiteral("Lab sync"));
    // Only the beginning is compared, because the rest of the clock moves on while the test runs.
    EXPECT_TRUE(live->clockLabel()->text().startsWith(QStringLiteral("· 00:"))) << live->clockLabel()->text().toStdString();
    EXPECT_TRUE(live->levelLabel()->text().startsWith(QStringLiteral("Input "))) << live->levelLabel()->text().toStdString();
    EXPECT_TRUE(live->levelLabel()->text().endsWith(u'%'));
    EXPECT_FALSE(live->circleIsPaused());
    // One second of audio is 32000 bytes, sent as ten chunks of 3200. pace() asserts inside, and
    // without the wrapper a failure there would not stop this test.
    ASSERT_NO_FATAL_FAILURE(pace(kSecondBytes));
    ASSERT_TRUE(waitUntil([&] { return live->transcript()->count() >= 1; }));

    // Minimise: the panel closes, the orb shows the recording and the capture goes on.
    notetaker->minimiseButton()->click();
    ASSERT_TRUE(waitUntil([&] { return shell->state().mode() == FloatingUiMode::collapsed; }));
    processEventsFor(30ms);
    EXPECT_TRUE(state().recording);
    EXPECT_TRUE(root->orb()->looks().recording);
    // Minimising must leave the capture alone. The single "stop" counted at the end of the journey
    // therefore belongs to the Stop button.
    EXPECT_EQ(hostCalls("stop"), 0);
    const qsizetype before = pushed;
    // Half a second is 16000 bytes, five chunks, delivered while no panel is open.
    ASSERT_NO_FATAL_FAILURE(pace(kSecondBytes / 2));
    EXPECT_GT(pushed, before);
    EXPECT_TRUE(state().recording);

    // The orb opens the live page again, without going back to the set-up.
    const int listLoads = count(QStringLiteral("GET /api/v1/meetings?"));
    // The toggle finishes asynchronously, so it is waited for before the screen is looked up.
    test::waitFor(shell->toggleExpanded());
    ASSERT_TRUE(waitUntil([&] { return screen() != nullptr; }));
    processEventsFor(30ms);
    // Minimise closed the panel, so the screen and its live page are fetched anew rather than used
    // through the old pointers.
    notetaker = screen();
    live = notetaker->livePage();
    EXPECT_EQ(shell->state().mode(), FloatingUiMode::meetingNotetaker);
    EXPECT_EQ(state().page, QStringLiteral("live"));
    EXPECT_EQ(notetaker->body()->currentWidget(), live);
    EXPECT_EQ(count(QStringLiteral("GET /api/v1/meetings?")), listLoads) << "no showSetup";

    live->pauseButton()->click();
    ASSERT_TRUE(waitUntil([&] { return state().paused; }));
    processEventsFor(10ms);
    EXPECT_EQ(notetaker->liveChipLabel()->text(), QStringLiteral("Paused"));
    EXPECT_TRUE(live->circleIsPaused());
    EXPECT_EQ(live->pauseButton()->text(), QStringLiteral("Resume"));
    EXPECT_EQ(live->clockLabel()->text(), QStringLiteral("· Paused"));
    // The same button pauses and resumes; it reads "Resume" at this point.
    live->pauseButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !state().paused; }));
    processEventsFor(10ms);
    EXPECT_EQ(notetaker->liveChipLabel()->text(), QStringLiteral("Live"));
    EXPECT_FALSE(live->circleIsPaused());

    live->stopButton()->click();
    ASSERT_TRUE(waitUntil([&] { return state().page == QStringLiteral("workspace") && !state().busy; }));
    processEventsFor(20ms);
    ASSERT_NE(notetaker->workspacePage(), nullptr);
    EXPECT_EQ(notetaker->body()->currentWidget(), notetaker->workspacePage());
    EXPECT_EQ(state().tab, QStringLiteral("Transcript"));
    EXPECT_EQ(state().meeting->title, QStringLiteral("Lab sync"));
    EXPECT_TRUE(visible(notetaker->deleteButton()));
    EXPECT_TRUE(visible(notetaker->recordAgainButton()));
    EXPECT_FALSE(visible(notetaker->liveChip()));
    // These counts cover the whole journey, so a second pause, resume or stop sent anywhere along
    // the way would show here.
    EXPECT_EQ(hostCalls("pause"), 1);
    EXPECT_EQ(hostCalls("resume"), 1);
    EXPECT_EQ(hostCalls("stop"), 1);
}

TEST_F(NotetakerJourney, AfterAnErrorFrameTheMeetingDeletesAndStartRecordsAgain) {
    shell->openMeetingNotetaker();
    ASSERT_TRUE(waitUntil([&] { return screen() != nullptr && hostCalls("listDevices") >= 1; }));
    processEventsFor(30ms);
    screen()->setupPage()->titleField()->setText(QStringLiteral("Lab sync"));
    screen()->setupPage()->consentSwitch()->toggle()->click();
    screen()->startButton()->click();
    ASSERT_TRUE(waitUntil([&] { return state().recording && !state().busy; })) << state().message.toStdString();
    // Kept as a copy, because the state moves on to another meeting when the second recording
    // starts. The id is needed later to find the card, match the DELETE request and tell the two
    // meetings apart.
    const QString ended = state().meeting->id;
    ASSERT_NO_FATAL_FAILURE(pace(kSecondBytes / 2));

    // The server ends the recording: capture stops and the copy is saved.
    server->meetingStreams().sendToOpen(Json{{"type", "error"}, {"message", "Speech-to-text quota exceeded."}});
    // The host's stop and the message about the saved copy are separate effects of the error
    // frame, so both are awaited.
    ASSERT_TRUE(waitUntil([&] {
        return hostCalls("stop") == 1 && state().message.contains(QStringLiteral("Local audio saved"));
    }));
    EXPECT_FALSE(state().recording);

    // The user goes back to the menu and opens the note-taker again: the set-up page.
    screen()->header()->fields().onBack();
    ASSERT_TRUE(waitUntil([&] { return shell->state().mode() == FloatingUiMode::expanded; }));
    shell->openMeetingNotetaker();
    // The order of the conditions matters: the set-up page is touched only once a screen exists.
    // The cards are awaited too, since the next step takes the first of them.
    ASSERT_TRUE(waitUntil([&] {
        return screen() != nullptr && state().page == QStringLiteral("setup") &&
               !screen()->setupPage()->savedCards().empty();
    }));
    processEventsFor(30ms);
    MeetingWorkspace* notetaker = screen();
    EXPECT_EQ(notetaker->body()->currentWidget(), notetaker->setupPage());

    // Nothing records, so the meeting the error ended can be deleted.
    MeetingSavedCard* card = notetaker->setupPage()->savedCards().front();
    // Fatal on purpose: with another meeting in front, the test would go on to delete the wrong
    // one.
    ASSERT_EQ(card->fields().meeting.id, ended);
    // Marks the place in the request log, so that only requests made from here on are counted.
    const std::size_t beforeDelete = logSize();
    card->deleteButton()->click();
    PanelDialogHost* dialogs = workspaceDialogHost(notetaker);
    // The confirmation must be on the dialog stack before its content can be searched for the
    // button.
    ASSERT_TRUE(waitUntil([&] { return dialogs->depth() == 1; }));
    dialogs->topContent()->findChild<QPushButton*>(QStringLiteral("meeting-delete-confirm-button"))->click();
    ASSERT_TRUE(waitUntil([&] { return state().message == QString::fromUtf8(kMeetingDeletedMessage); }))
        << state().message.toStdString();
    EXPECT_EQ(count(QStringLiteral("DELETE /api/v1/meetings/") + ended, beforeDelete), 1);

    // Start records again: a new meeting, the busy panel, then the live page.
    processEventsFor(20ms);
    const std::size_t beforeStart = logSize();
    // Cleared because the first recording already set it; otherwise the check below would pass
    // without a second busy panel.
    sawBusyPanel = false;
    // A click flips the switch, so this counts on the reopened page starting without consent.
    notetaker->setupPage()->consentSwitch()->toggle()->click();
    notetaker->startButton()->click();
    ASSERT_TRUE(waitUntil([&] { return state().recording && !state().busy; })) << state().message.toStdString();
    processEventsFor(20ms);
    EXPECT_TRUE(sawBusyPanel);
    // Matches the whole line, unlike count(), which goes by prefix, so a POST to an address below
    // a single meeting is not taken for the creation of one.
    EXPECT_EQ(logged(beforeStart).count(QStringLiteral("POST /api/v1/meetings")), 1);
    EXPECT_NE(state().meeting->id, ended);
    EXPECT_EQ(notetaker->body()->currentWidget(), notetaker->livePage());
    EXPECT_EQ(hostCalls("start"), 2);
    // The old stream may close a little after the new one opens, so the number is awaited: one
    // open connection means only the new recording is left.
    EXPECT_TRUE(waitUntil([&] { return server->meetingStreams().openConnections() == 1; }))
        << "the ended recording's stream is closed";

    notetaker->livePage()->stopButton()->click();
    ASSERT_TRUE(waitUntil([&] { return state().page == QStringLiteral("workspace") && !state().busy; }));
    // One stop came from the error frame and one from the button.
    EXPECT_EQ(hostCalls("stop"), 2);
}

TEST_F(NotetakerJourney, BackGoesToTheMenuAndReopeningStartsAfresh) {
    shell->openMeetingNotetaker();
    ASSERT_TRUE(waitUntil([&] { return screen() != nullptr; }));
    // Picks a source other than the "both" expected below, so a page that kept its old choice
    // would be noticed.
    screen()->setupPage()->setSource(QStringLiteral("system"));
    screen()->header()->fields().onBack();
    ASSERT_TRUE(waitUntil([&] { return shell->state().mode() == FloatingUiMode::expanded; }));
    shell->openMeetingNotetaker();
    ASSERT_TRUE(waitUntil([&] { return screen() != nullptr; }));
    EXPECT_EQ(screen()->setupPage()->source(), QStringLiteral("both"));
    EXPECT_FALSE(screen()->setupPage()->consent());
}

}  // namespace
}  // namespace quillon::test
