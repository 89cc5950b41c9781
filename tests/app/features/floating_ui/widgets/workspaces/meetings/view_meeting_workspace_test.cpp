// The note-taker screen on the offscreen platform: the application's recorder against the
// stand-in over loopback, the audio capture client against a scripted host. Set-up choices, device
// rows, the name field, the saved list and its delete dialog, and the live page's behaviour when
// the stream fails or the capture refuses.
#include "app/features/floating_ui/notice_service.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/base/toggle_switch.h"
#include "app/features/floating_ui/widgets/base/workspace_dialog_host.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_panel.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_export_toggle.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_live_page.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_live_transcript.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_saved_card.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_setup_page.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_workspace_page.h"
#include "app/core/api/records/meeting_labels.h"
#include "tests/app/features/floating_ui/widgets/workspaces/meetings/meeting_screen_fixture.h"
#include "tools/backend/script_rule.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace quillon::test {
namespace {

using backend::Response;
using backend::ScriptRule;
using engine::EncodableList;
using engine::EncodableValue;

// Adds the screen itself to the base fixture's recorder, host and backend. A test usually calls
// devices(), then open(), startLive() and stopLive(). The helpers are void and use ASSERT_, which
// only returns from the helper, so callers wrap them in ASSERT_NO_FATAL_FAILURE to stop the test
// as well.
class MeetingScreen : public MeetingScreenTest {
protected:
    void TearDown() override {
        // The screen was built on *container and its callbacks capture this fixture, so it has to
        // go before the base class tears down.
        screen.reset();
        MeetingScreenTest::TearDown();
    }

    // The screen as the assistant window builds it; waits until the device list was read.
    void open(bool hostAnswers = true) {
        // A second open() in one test keeps the capture made by the first. From then on
        // hostAnswers no longer picks a capture and only decides whether to wait for the device
        // list.
        if (!capture) useCapture(hostAnswers);
        screen = std::make_unique<MeetingWorkspace>(
            *container, MeetingWorkspace::Arguments{.onBack = [this] { ++backs; },
                                                    .onFieldTap = [this] { ++taps; },
                                                    .onMinimise = [this] { ++minimises; }});
        screen->resize(380, 680);
        screen->show();
        // QWidget::hasFocus() is true only in the active window, so without this line the focus
        // checks on the name and search fields would fail.
        QApplication::setActiveWindow(screen.get());
        if (hostAnswers) {
            // On a second open() the first screen's call already satisfies "at least 1". A test
            // that reopens the screen must compare with a count taken beforehand, as the test of
            // the setup choices does.
            ASSERT_TRUE(waitUntil([&] { return hostCalls("listDevices") >= 1; }));
        }
        processEventsFor(30ms);
    }
    MeetingSetupPage& setup() { return *screen->setupPage(); }
    const MeetingRecorderState& state() { return recorder().state(); }
    // Compares against the stack's current widget, so it tells which page is on top and not merely
    // that a page exists.
    bool showing(QWidget* page) const { return screen->body()->currentWidget() == page; }

    // Scripts the host's reply and sends nothing to the screen. Call it before open(), because the
    // screen asks for the list when it opens.
    void devices(EncodableList list) { host.reply("listDevices", EncodableValue(std::move(list))); }
    // A click flips the switch, so it is clicked only while consent is off. That makes the helper
    // repeatable: startLive() calls it even when a test has already given consent.
    void consentOn() {
        if (!setup().consent()) setup().consentSwitch()->toggle()->click();
        ASSERT_TRUE(setup().consent());
    }
    // Goes through the real switch and button and returns once the recorder is recording and no
    // longer busy. On a timeout the recorder's own message is printed, which usually says why the
    // start was refused.
    void startLive() {
        consentOn();
        screen->startButton()->click();
        ASSERT_TRUE(waitUntil([&] { return state().recording && !state().busy; })) << state().message.toStdString();
        processEventsFor(10ms);
    }
    // Waits for the workspace page and not for recording to turn false, so it also serves a test
    // whose recording the server has already ended.
    void stopLive() {
        screen->livePage()->stopButton()->click();
        ASSERT_TRUE(waitUntil([&] { return state().page == QStringLiteral("workspace") && !state().busy; }));
        processEventsFor(10ms);
    }
    PanelDialogHost* dialogHost() { return workspaceDialogHost(screen.get()); }
    // The delete dialog's text once it shows.
    QString dialogText() {
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. If the label is not found, the result is an empty string and the
        // caller's comparison fails.
        EXPECT_TRUE(waitUntil([&] { return dialogHost()->depth() == 1; }));
        auto* text = dialogHost()->topContent()->findChild<ElidedLabel*>(QStringLiteral("meeting-delete-text"));
        return text ? text->text() : QString();
    }
    // Waits for the recorder to finish reading the list, then runs the event loop briefly so that
    // the page can bring its cards in line with the new state.
    void refreshList() {
        test::waitFor(recorder().refreshMeetings());
        processEventsFor(10ms);
    }

    std::unique_ptr<MeetingWorkspace> screen;
    // The counters run for the whole test and are not reset by open(), so a check on taps compares
    // with a value read just before the click.
    int backs = 0;
    int taps = 0;
    int minimises = 0;
};

// ---- no host, consent ----

TEST_F(MeetingScreen, WithoutAHostNoDeviceRowsAndStartWithoutConsentOnlyAsksForIt) {
    // With no answering host there is no call to wait for. The extra 50 ms give a wrongly created
    // device row the time to appear before its absence is checked.
    ASSERT_NO_FATAL_FAILURE(open(false));
    processEventsFor(50ms);
    EXPECT_TRUE(setup().devices().empty());
    // isVisibleTo(screen) asks whether the widget would show if the screen were shown. It looks
    // only at hiding between the widget and the screen, so the state of the window itself does not
    // matter.
    EXPECT_FALSE(setup().micRow().box->isVisibleTo(screen.get()));
    EXPECT_FALSE(setup().systemRow().box->isVisibleTo(screen.get()));
    EXPECT_TRUE(screen->startButton()->isVisibleTo(screen.get()));
    EXPECT_TRUE(screen->startButton()->isEnabled());
    // Nobody has affirmed consent yet: the switch starts off, the local copy on.
    EXPECT_FALSE(setup().consent());
    EXPECT_FALSE(setup().consentSwitch()->toggle()->value());
    EXPECT_TRUE(setup().keepAudio());

    // Marks the current end of the request log. logged(from) being empty further down proves that
    // the refused start sent nothing to the backend.
    const std::size_t from = logSize();
    screen->startButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !state().message.isEmpty(); }));
    processEventsFor(20ms);
    EXPECT_EQ(state().message, QString::fromUtf8(kConsentMissingMessage));
    EXPECT_TRUE(screen->hintLine()->isVisibleTo(screen.get()));
    EXPECT_EQ(screen->hintLine()->fields().text, QString::fromUtf8(kConsentMissingMessage));
    // The missing consent is shown as a plain hint: the text is the recorder's message, but the
    // error styling must stay off.
    EXPECT_FALSE(screen->hintLine()->fields().isError);
    EXPECT_EQ(logged(from), QStringList{});
    EXPECT_TRUE(showing(screen->setupPage()));
}

// ---- device rows ----

struct DeviceCase {
    const char* name;
    // GoogleTest finds this function by argument-dependent lookup and prints the case's name in
    // place of the raw bytes of the struct.
    friend void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }
    std::vector<std::vector<const char*>> devices;  // id, name, kind
    bool micShown;
    QString single;  // the one-line text, when one device
    bool dropDown;
    int pick;  // the entry chosen in the drop-down, -1 for none
    // The id that "start" must carry to the host. It is empty when there is no device to name.
    const char* inputId;
};

// Joins the screen helpers with GetParam(), so that each device list runs through the same open,
// choose, start and stop sequence.
class MeetingScreenDevices : public MeetingScreen, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(MeetingScreenDevices, RowsFollowTheDevicesAndTheChoiceReachesTheHost) {
    const DeviceCase& c = GetParam();
    EncodableList list;
    for (const auto& d : c.devices) list.push_back(wireDevice(d[0], d[1], d[2]));
    devices(list);
    ASSERT_NO_FATAL_FAILURE(open());
    const MeetingSetupPage::DeviceRow& mic = setup().micRow();
    EXPECT_EQ(mic.box->isVisibleTo(screen.get()), c.micShown);
    // An empty string means the case expects no one-line text, and then the label is not examined
    // at all.
    if (!c.single.isEmpty()) {
        EXPECT_TRUE(mic.single->isVisibleTo(screen.get()));
        EXPECT_EQ(mic.single->text(), c.single);
    }
    EXPECT_EQ(mic.choice->isVisibleTo(screen.get()), c.dropDown);
    // The size is asserted before the entry is indexed. Triggering the action makes the choice
    // without depending on where the open menu lies on the screen.
    if (c.pick >= 0) {
        mic.choice->openMenu();
        ASSERT_GT(mic.choice->menu()->entries().size(), c.pick);
        mic.choice->menu()->entries()[c.pick]->trigger();
        processEventsFor(10ms);
    }
    ASSERT_NO_FATAL_FAILURE(startLive());
    const EncodableValue start = lastArguments("start");
    // The whole argument map is compared, so an extra or missing key fails too. No case lists an
    // output device, hence the empty outputId. In the drop-down case, entry 1 of mic-1 and mic-2
    // is picked and inputId must be mic-2.
    EXPECT_EQ(start, EncodableValue(wireMap({{"source", "both"}, {"inputId", c.inputId}, {"outputId", ""}})));
    ASSERT_NO_FATAL_FAILURE(stopLive());
}

// One case for each form of the row: no device hides it, one device gives a line of text, two give
// a drop-down. The lambda turns the case name into the test's suffix, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Meetings, MeetingScreenDevices,
    ::testing::Values(
        DeviceCase{"NoneAsksForTheDefaults", {}, false, {}, false, -1, ""},
        DeviceCase{"OneIsNamedWithoutAChoice", {{"mic-1", "Headset", "input"}}, true, QStringLiteral("Mic · Headset"),
                   false, -1, "mic-1"},
        DeviceCase{"SeveralOfferADropDown",
                   {{"mic-1", "Headset", "input"}, {"mic-2", "Desk microphone", "input"}},
                   true, {}, true, 1, "mic-2"}),
    [](const auto& info) { return std::string(info.param.name); });

// One input and one output device, so both rows can show. Each row's visibility then depends on
// the chosen source alone.
TEST_F(MeetingScreen, TheSourceChipsHideAndShowTheDeviceRows) {
    devices({wireDevice("mic-1", "Headset", "input"), wireDevice("spk-1", "Speakers", "output")});
    ASSERT_NO_FATAL_FAILURE(open());
    // Visibility of the microphone row first, the system row second. Returning both as a pair lets
    // one comparison catch a click that changes the wrong row.
    const auto shown = [this] {
        return std::pair{setup().micRow().box->isVisibleTo(screen.get()),
                         setup().systemRow().box->isVisibleTo(screen.get())};
    };
    EXPECT_EQ(setup().inputId(), QStringLiteral("mic-1"));
    EXPECT_EQ(setup().outputId(), QStringLiteral("spk-1"));
    EXPECT_EQ(setup().systemRow().single->text(), QStringLiteral("System · Speakers"));
    EXPECT_EQ(shown(), std::pair(true, true)) << "both";
    // Index 0 is the microphone chip and index 1 the system chip. The list is asked for again on
    // each call, so no chip pointer is kept across clicks.
    const auto chip = [this](int i) { return setup().sourceChips()[static_cast<std::size_t>(i)]; };
    chip(1)->click();
    EXPECT_EQ(setup().source(), QStringLiteral("system"));
    EXPECT_EQ(shown(), std::pair(false, true));
    EXPECT_TRUE(chip(1)->fields().selected);
    // The chips act as a single choice and not as switches: a second click on the selected one
    // must not leave the screen without a source.
    chip(1)->click();
    EXPECT_EQ(setup().source(), QStringLiteral("system")) << "the selected chip stays selected";
    chip(0)->click();
    EXPECT_EQ(shown(), std::pair(true, false));
    EXPECT_FALSE(chip(1)->fields().selected);
    setup().languageChips()[1]->click();
    EXPECT_EQ(setup().language(), QStringLiteral("auto"));
    EXPECT_EQ(setup().languageChips()[1]->fields().tooltip, QStringLiteral("Detect the language automatically"));
}

// ---- the name field ----

TEST_F(MeetingScreen, TheFirstTapSelectsTheDefaultTitleAndRecordAgainRestoresIt) {
    ASSERT_NO_FATAL_FAILURE(open());
    QLineEdit* name = setup().titleField();
    EXPECT_TRUE(name->text().startsWith(QStringLiteral("Meeting - "))) << name->text().toStdString();
    EXPECT_TRUE(setup().titleIsDefault());
    const int tapsBefore = taps;
    // The click lands inside the text, where a line edit would normally just place its caret. The
    // selection checked below therefore comes from the field's own handling of the first tap.
    QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(20, name->height() / 2));
    processEventsFor(10ms);
    EXPECT_EQ(taps, tapsBefore + 1);
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(name->selectedText(), name->text());

    // Typing replaces the selected text. The result is exactly "Lab sync" only because the whole
    // default title was selected; with a bare caret the typed letters would be mixed into it.
    QTest::keyClicks(name, QStringLiteral("Lab sync"));
    EXPECT_EQ(name->text(), QStringLiteral("Lab sync"));
    EXPECT_FALSE(setup().titleIsDefault());
    // The title is no longer the default, so this tap must leave the text unselected. Otherwise
    // the next key would wipe out what the user typed.
    QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(5, name->height() / 2));
    processEventsFor(10ms);
    EXPECT_TRUE(name->selectedText().isEmpty()) << "a tap only places the caret now";

    // A saved meeting, then Record again.
    consentOn();
    const QString id = seedMeeting("Weekly sync", 1);
    // Opens the meeting through the recorder, without a card, because only the resulting page
    // change matters here. The screen follows the recorder's state.
    test::waitFor(recorder().openMeeting(id));
    processEventsFor(10ms);
    ASSERT_NE(screen->workspacePage(), nullptr);
    EXPECT_TRUE(showing(screen->workspacePage()));
    EXPECT_TRUE(screen->recordAgainButton()->isVisibleTo(screen.get()));
    // Record again has to reset the typed title and the consent. Consent was switched on before
    // the meeting was opened, so finding it off afterwards shows a real reset and not the initial
    // value.
    screen->recordAgainButton()->click();
    processEventsFor(10ms);
    EXPECT_TRUE(showing(screen->setupPage()));
    EXPECT_TRUE(name->text().startsWith(QStringLiteral("Meeting - ")));
    EXPECT_TRUE(setup().titleIsDefault());
    EXPECT_FALSE(setup().consent()) << "consent is affirmed again for each recording";
    // The field has been tapped before, yet the restored default title must be selected as on the
    // first tap. The rule follows the title, not the number of taps.
    QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(20, name->height() / 2));
    processEventsFor(10ms);
    EXPECT_EQ(name->selectedText(), name->text());
}

TEST_F(MeetingScreen, EveryTextFieldTapAsksForTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(open());
    // The people, time and agenda fields are hidden until the details are opened, so they could
    // not be clicked before this.
    setup().detailsButton()->click();
    EXPECT_EQ(setup().detailsButton()->text(), QStringLiteral("Hide details"));
    processEventsFor(10ms);
    // The agenda field is a scroll area, which receives mouse events on its viewport. A click sent
    // to the field itself would not take the path of a real tap.
    std::vector<QWidget*> fields = {setup().participantsField(), setup().whenField(), setup().agendaField()->viewport()};
    for (QWidget* field : fields) {
        ASSERT_TRUE(field->isVisibleTo(screen.get()));
        // Read again for each field, so every click must add exactly one tap. A field that reports
        // twice fails just like one that stays silent.
        const int before = taps;
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(taps, before + 1) << field->objectName().toStdString();
    }
    setup().detailsButton()->click();
    EXPECT_EQ(setup().detailsButton()->text(), QStringLiteral("Add people, agenda, time"));
    EXPECT_FALSE(setup().participantsField()->isVisibleTo(screen.get()));
}

// ---- the saved list and the delete dialog ----

TEST_F(MeetingScreen, SavedCardsSearchOpenAndTheDeleteDialog) {
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_FALSE(setup().savedGroup()->isVisibleTo(screen.get())) << "no saved meetings";
    const QString titled = seedMeeting("Weekly sync", 2);
    const QString untitled = seedMeeting("", 0);
    // The backend names a meeting it got no title for; one that lists an empty title is possible
    // all the same.
    Json listed = *test::waitFor(api().meetingsApi("/api/v1/meetings", "GET"));
    // Accepts both a bare array and an object with a "meetings" array. The reference points into
    // listed, so the title blanked in the loop below ends up in the scripted reply.
    Json& entries = listed.is_object() ? listed["meetings"] : listed;
    ASSERT_TRUE(entries.is_array() && entries.size() == 2u) << listed.dump();
    for (Json& entry : entries) {
        if (entry["id"] == untitled.toStdString()) entry["title"] = "";
    }
    server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/meetings")).forNext(1).answer(Response::json(listed)));
    ASSERT_NO_FATAL_FAILURE(refreshList());
    ASSERT_TRUE(setup().savedGroup()->isVisibleTo(screen.get()));
    ASSERT_EQ(setup().savedCards().size(), 2u);
    // The cards must come in the order of the recorder's list and show the same title and detail,
    // so card i is compared with meeting i.
    for (std::size_t i = 0; i < 2; ++i) {
        const MeetingSavedCard* card = setup().savedCards()[i];
        EXPECT_EQ(card->titleLabel()->text(), state().meetings[i].title);
        EXPECT_EQ(card->detailLabel()->text(), state().meetings[i].savedDetail());
        EXPECT_FALSE(card->detailLabel()->text().isEmpty());
    }
    // Looks the card up by meeting id, because the order of the list is not assumed. Each call
    // searches the current cards, so no pointer is kept across a refresh.
    const auto cardOf = [this](const QString& id) {
        for (MeetingSavedCard* card : setup().savedCards()) {
            if (card->fields().meeting.id == id) return card;
        }
        ADD_FAILURE() << "no card for " << id.toStdString();
        return setup().savedCards().front();
    };

    // The dialog names the meeting, or "this meeting" when it has no title; Cancel and the scrim
    // delete nothing.
    const std::size_t beforeDialogs = logSize();
    cardOf(titled)->deleteButton()->click();
    EXPECT_EQ(dialogText(), QStringLiteral("Delete “Weekly sync”? The transcript and notes for this meeting are removed."));
    dialogHost()->topContent()->findChild<QPushButton*>(QStringLiteral("meeting-delete-cancel"))->click();
    // Waits until the dialog host is empty again. The next dialogText() waits for a depth of
    // exactly 1, which a dialog still closing would satisfy too early.
    ASSERT_TRUE(waitUntil([&] { return dialogHost()->depth() == 0; }));
    cardOf(untitled)->deleteButton()->click();
    EXPECT_EQ(dialogText(), QStringLiteral("Delete “this meeting”? The transcript and notes for this meeting are removed."));
    QWidget* scrim = dialogHost();
    // childAt() returns the child under the point, or null when the host itself lies there. The
    // click goes to whichever widget a real press in that corner would reach, with the point
    // mapped to its coordinates.
    QWidget* pressed = scrim->childAt(QPoint(3, 3));
    if (!pressed) pressed = scrim;
    QTest::mouseClick(pressed, Qt::LeftButton, {}, pressed->mapFrom(scrim, QPoint(3, 3)));
    ASSERT_TRUE(waitUntil([&] { return dialogHost()->depth() == 0; }));
    processEventsFor(20ms);
    // Counted from before the first dialog, so it covers both the Cancel button and the click on
    // the scrim.
    EXPECT_EQ(count(QStringLiteral("DELETE "), beforeDialogs), 0);
    // An id that is not in the list has no title to show, so the text falls back to the same words
    // as for an untitled meeting.
    EXPECT_EQ(screen->deleteText(QStringLiteral("gone")),
              QStringLiteral("Delete “this meeting”? The transcript and notes for this meeting are removed."));

    // A search that matches nothing keeps the group, the field and its focus.
    QLineEdit* search = setup().searchField();
    const int tapsBefore = taps;
    QTest::mouseClick(search, Qt::LeftButton);
    EXPECT_EQ(taps, tapsBefore + 1);
    // Sets the focus explicitly, so the later hasFocus() check is about the list update keeping
    // the focus and not about how the click gave it.
    search->setFocus();
    const std::size_t from = logSize();
    QTest::keyClicks(search, QStringLiteral("zzz"));
    ASSERT_TRUE(waitUntil([&] { return state().meetings.empty(); }));
    processEventsFor(20ms);
    // The text matches q=z, q=zz and q=zzz alike, so the check holds whether each key press sends
    // its own request or several are joined into one.
    EXPECT_GE(count(QStringLiteral("GET /api/v1/meetings?q=z"), from), 1);
    // The meeting list is empty here, yet the group stays because a search is typed. Hiding it
    // would take away the field needed to change the search. The end of the test checks the
    // opposite case.
    EXPECT_TRUE(setup().savedGroup()->isVisibleTo(screen.get()));
    EXPECT_TRUE(search->isVisibleTo(screen.get()));
    EXPECT_TRUE(search->hasFocus());
    EXPECT_TRUE(setup().noMatchHint()->isVisibleTo(screen.get()));
    EXPECT_EQ(setup().noMatchHint()->fields().text, QStringLiteral("No saved meetings match."));
    search->clear();
    ASSERT_TRUE(waitUntil([&] { return state().meetings.size() == 2; }));
    processEventsFor(10ms);
    EXPECT_FALSE(setup().noMatchHint()->isVisibleTo(screen.get()));
    ASSERT_EQ(setup().savedCards().size(), 2u);

    // "Delete" deletes.
    cardOf(untitled)->deleteButton()->click();
    ASSERT_FALSE(dialogText().isEmpty());
    dialogHost()->topContent()->findChild<QPushButton*>(QStringLiteral("meeting-delete-confirm-button"))->click();
    ASSERT_TRUE(waitUntil([&] { return state().meetings.size() == 1; }));
    // Counted from before the cancelled dialogs, so exactly 1 also proves that none of them sent a
    // late delete.
    EXPECT_EQ(count(QStringLiteral("DELETE /api/v1/meetings/") + untitled, beforeDialogs), 1);
    EXPECT_EQ(state().message, QString::fromUtf8(kMeetingDeletedMessage));

    // Open shows the saved meeting; its header Delete opens the same dialog.
    cardOf(titled)->openButton()->click();
    ASSERT_TRUE(waitUntil([&] { return state().page == QStringLiteral("workspace") && !state().busy; }));
    processEventsFor(10ms);
    EXPECT_TRUE(showing(screen->workspacePage()));
    EXPECT_FALSE(screen->startButton()->isVisibleTo(screen.get()));
    EXPECT_TRUE(screen->deleteButton()->isVisibleTo(screen.get()));
    screen->deleteButton()->click();
    EXPECT_EQ(dialogText(), QStringLiteral("Delete “Weekly sync”? The transcript and notes for this meeting are removed."));
    dialogHost()->topContent()->findChild<QPushButton*>(QStringLiteral("meeting-delete-confirm-button"))->click();
    // Deleting the meeting that is open leaves nothing for its page to show, so the recorder goes
    // back to setup.
    ASSERT_TRUE(waitUntil([&] { return state().page == QStringLiteral("setup"); }));
    processEventsFor(10ms);
    EXPECT_TRUE(showing(screen->setupPage()));
    EXPECT_FALSE(setup().savedGroup()->isVisibleTo(screen.get())) << "the list is empty and no search is typed";
}

TEST_F(MeetingScreen, TheFocusedNameKeepsItsCaretAndSelectionWhileTheListRefreshes) {
    seedMeeting("Weekly sync", 1);
    ASSERT_NO_FATAL_FAILURE(open());
    QLineEdit* name = setup().titleField();
    name->setFocus();
    name->setText(QStringLiteral("Planning day"));
    // Start 2, length 4 in "Planning day" selects "anni". A selection in the middle shows more
    // than a caret at the end, because setting the text again would lose it.
    name->setSelection(2, 4);
    // The list is read twice: first with the same meeting, then with one more, so that both an
    // unchanged list and an added card are covered while the name has the focus.
    ASSERT_NO_FATAL_FAILURE(refreshList());
    seedMeeting("Retro", 0);
    ASSERT_NO_FATAL_FAILURE(refreshList());
    EXPECT_EQ(setup().savedCards().size(), 2u);
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(name->text(), QStringLiteral("Planning day"));
    EXPECT_EQ(name->selectionStart(), 2);
    EXPECT_EQ(name->selectedText(), QStringLiteral("anni"));
}

// ---- choices across pages and openings ----

TEST_F(MeetingScreen, SetupChoicesSurvivePageChangesAndStartAfreshInANewScreen) {
    devices({wireDevice("mic-1", "Headset", "input"), wireDevice("mic-2", "Desk", "input")});
    ASSERT_NO_FATAL_FAILURE(open());
    // Each choice below differs from its initial value, so a page that was rebuilt or reset would
    // show up in at least one of the later checks.
    setup().sourceChips()[0]->click();
    setup().languageChips()[1]->click();
    setup().detailsButton()->click();
    setup().keepAudioSwitch()->toggle()->click();
    setup().micRow().choice->openMenu();
    setup().micRow().choice->menu()->entries()[1]->trigger();
    QTest::keyClicks(setup().participantsField(), QStringLiteral("Ana"));

    const QString id = seedMeeting("Weekly sync", 1);
    // Opening a meeting and going back to setup changes the page twice through the recorder.
    // Unlike Record again, showSetup() must leave the choices alone.
    test::waitFor(recorder().openMeeting(id));
    processEventsFor(10ms);
    recorder().showSetup();
    processEventsFor(10ms);
    EXPECT_TRUE(showing(screen->setupPage()));
    EXPECT_EQ(setup().source(), QStringLiteral("microphone"));
    EXPECT_EQ(setup().language(), QStringLiteral("auto"));
    EXPECT_TRUE(setup().showDetails());
    EXPECT_FALSE(setup().keepAudio());
    EXPECT_EQ(setup().inputId(), QStringLiteral("mic-2"));
    EXPECT_EQ(setup().participantsField()->text(), QStringLiteral("Ana"));

    // The panel opened again: a new screen with the initial choices and the devices read again.
    screen.reset();
    // Taken after the first screen is gone, as the baseline for proving that the new screen reads
    // the devices itself.
    const int reads = hostCalls("listDevices");
    devices({wireDevice("mic-1", "Headset", "input"), wireDevice("mic-2", "Desk", "input")});
    ASSERT_NO_FATAL_FAILURE(open());
    // The wait inside open() is already met by the first screen's read, so this one asks for a
    // further call and for the rows to have arrived.
    ASSERT_TRUE(waitUntil([&] { return hostCalls("listDevices") > reads && !setup().devices().empty(); }));
    EXPECT_EQ(setup().source(), QStringLiteral("both"));
    EXPECT_EQ(setup().language(), QStringLiteral("en"));
    EXPECT_FALSE(setup().showDetails());
    EXPECT_FALSE(setup().consent());
    EXPECT_TRUE(setup().keepAudio());
    // Back to the first listed device: the mic-2 chosen in the earlier screen belongs to that
    // screen and is not carried over.
    EXPECT_EQ(setup().inputId(), QStringLiteral("mic-1"));
    EXPECT_TRUE(setup().participantsField()->text().isEmpty());
    EXPECT_TRUE(setup().titleIsDefault());
}

// ---- the live page ----

TEST_F(MeetingScreen, AClockTickAndATranscriptFrameApplyInPlace) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(startLive());
    MeetingLivePage* live = screen->livePage();
    EXPECT_TRUE(showing(live));
    MeetingLiveTranscript* transcript = live->transcript();
    EXPECT_TRUE(transcript->emptyText()->isVisibleTo(screen.get()));
    ASSERT_NO_FATAL_FAILURE(pace(kSecondBytes));
    // The first line must be final before more audio is sent, so that the next second of audio
    // yields a second line. The count is tested first, which keeps lines.back() from being read
    // while there is no line.
    ASSERT_TRUE(waitUntil([&] { return transcript->count() == 1 && !transcript->textAt(0).isEmpty() &&
                                       !state().lines.back().interim; }));
    ASSERT_NO_FATAL_FAILURE(pace(kSecondBytes));
    ASSERT_TRUE(waitUntil([&] {
        return state().lines.size() == 2 && !state().lines.back().interim && transcript->count() == 2;
    }));
    processEventsFor(10ms);
    EXPECT_FALSE(transcript->emptyText()->isVisibleTo(screen.get()));
    // The widget must agree with the recorder's state line by line, both in the text and in the
    // caption derived from it.
    EXPECT_EQ(transcript->textAt(1), state().lines[1].text);
    EXPECT_EQ(transcript->captionAt(0), MeetingLiveTranscript::captionOf(state().lines[0]));
    // A clock tick measures nothing again and leaves every page in place.
    const std::size_t measured = transcript->measuredLines();
    QWidget* const page = screen->body()->currentWidget();
    // "00:0" matches the clock from 00:00 to 00:09, so a slow start does not matter as long as it
    // takes less than ten seconds.
    ASSERT_TRUE(waitUntil([&] { return live->clockLabel()->text().contains(QStringLiteral("00:0")); }));
    // Longer than one second, so at least one clock tick falls within the wait. Without a tick the
    // two checks below would prove nothing.
    processEventsFor(1100ms);
    EXPECT_EQ(transcript->measuredLines(), measured);
    EXPECT_EQ(screen->body()->currentWidget(), page);
    ASSERT_NO_FATAL_FAILURE(stopLive());
}

TEST_F(MeetingScreen, AnErrorFrameKeepsTheLivePageUntilStopOpensTheMeeting) {
    // The script must be in place before the stream starts. The error then arrives 150 ms into the
    // stream.
    server->meetingStreams().script().errorAfterMs = 150;
    server->meetingStreams().script().errorMessage = QStringLiteral("Transcription failed on the server.");
    ASSERT_NO_FATAL_FAILURE(open());
    consentOn();
    screen->startButton()->click();
    // startLive() is not used here: it waits for recording to be true, and the error frame may end
    // that state before the wait sees it. The live page outlasts the error, so it can be awaited.
    ASSERT_TRUE(waitUntil([&] { return state().page == QStringLiteral("live") && !state().busy; }));
    ASSERT_TRUE(waitUntil([&] { return !state().recording; })) << "the error frame ends the recording";
    processEventsFor(20ms);
    EXPECT_TRUE(showing(screen->livePage()));
    EXPECT_TRUE(screen->livePage()->circleIsPaused()) << "grey: no capture runs";
    const int pauses = hostCalls("pause");
    // With no recording left, the pause button must not reach the host. The call count is compared
    // after 30 ms, which gives a wrong call time to arrive.
    screen->livePage()->pauseButton()->click();
    processEventsFor(30ms);
    EXPECT_EQ(hostCalls("pause"), pauses);
    EXPECT_TRUE(showing(screen->livePage()));
    ASSERT_NO_FATAL_FAILURE(stopLive());
    EXPECT_TRUE(showing(screen->workspacePage()));
}

TEST_F(MeetingScreen, AtThreeHundredEightyPixelsOnlyTheTitleGivesWay) {
    ASSERT_NO_FATAL_FAILURE(open());
    screen->resize(380, 680);
    // Read before the start, so that the live page can be checked for showing the same title the
    // setup page offered.
    const QString defaultTitle = setup().titleField()->text();
    ASSERT_TRUE(setup().titleIsDefault());
    ASSERT_NO_FATAL_FAILURE(startLive());
    MeetingLivePage* live = screen->livePage();
    // A widget counts as whole when it is visible and at least as wide as its size hint, meaning
    // the layout has not squeezed it.
    const auto whole = [](QWidget* w) { return w->isVisible() && w->width() >= w->sizeHint().width(); };
    // Runs the same checks at three stages. The events are processed first so that the layout has
    // settled, and the trace names the stage, since failures from all of them report the same
    // lines.
    const auto check = [&](const char* what) {
        processEventsFor(20ms);
        SCOPED_TRACE(what);
        EXPECT_TRUE(whole(live->clockLabel())) << live->clockLabel()->text().toStdString();
        EXPECT_FALSE(live->clockLabel()->isElided());
        EXPECT_TRUE(whole(live->levelLabel()));
        EXPECT_FALSE(live->levelLabel()->isElided());
        EXPECT_TRUE(whole(screen->liveChip()));
        EXPECT_FALSE(screen->liveChipLabel()->isElided());
        // Everything of the row lies inside it.
        QWidget* row = live->levelLabel()->parentWidget();
        // The row runs title, clock, level from left to right. Each right edge must not pass the
        // next left edge, and the level must end inside the row. All these positions are relative
        // to the same parent.
        EXPECT_LE(live->levelLabel()->geometry().right(), row->contentsRect().right());
        EXPECT_LE(live->clockLabel()->geometry().right(), live->levelLabel()->geometry().left());
        EXPECT_LE(live->titleLabel()->geometry().right(), live->clockLabel()->geometry().left());
    };
    EXPECT_EQ(live->titleLabel()->text(), defaultTitle);
    check("the default title");

    // A title far too long for the row ends in "…"; the clock still shows.
    test::waitFor(recorder().stopRecording());
    processEventsFor(10ms);
    // Back to setup, where the title is the default again and consent is off. The long title is
    // therefore set afterwards, and startLive() turns consent on once more.
    screen->recordAgain();
    processEventsFor(10ms);
    setup().titleField()->setText(QStringLiteral("Thesis committee, spring review of chapters two and three"));
    ASSERT_NO_FATAL_FAILURE(startLive());
    check("a long title");
    // Together with the check just made, this shows that the title alone was shortened to make
    // room.
    EXPECT_TRUE(live->titleLabel()->isElided());
    // Paused, the clock's place says so, whole.
    test::waitFor(recorder().pauseRecording());
    check("paused");
    // The dot separates the text from the title in front of it. The live page's text test covers
    // the form without a title.
    EXPECT_EQ(live->clockLabel()->text(), QStringLiteral("· Paused"));
    EXPECT_EQ(screen->liveChipLabel()->text(), QStringLiteral("Paused"));
    ASSERT_NO_FATAL_FAILURE(stopLive());
}

TEST_F(MeetingScreen, APauseTheCaptureRefusesShowsItsReasonAsANotice) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(startLive());
    // Scripts the host to refuse the pause. It is set after startLive(), so that the recording
    // itself is running normally.
    host.fail("pause", "device_lost", "The microphone went away.");
    screen->livePage()->pauseButton()->click();
    ASSERT_TRUE(waitUntil([&] { return container->read(noticeProvider).current().has_value(); }));
    // Only checks that there is some text, since the wording of the notice is not fixed by this
    // test.
    EXPECT_FALSE(container->read(noticeProvider).current()->isEmpty());
    // A refused pause must not look like a pause: the state stays unpaused and the button still
    // offers "Pause". The stop that follows shows that the recording can still be ended.
    EXPECT_FALSE(state().paused);
    EXPECT_EQ(screen->livePage()->pauseButton()->text(), QStringLiteral("Pause"));
    ASSERT_NO_FATAL_FAILURE(stopLive());
}

// ---- the live transcript alone ----

TEST(MeetingLiveTranscriptTest, AppendsTheNewLineAndReplacesTheInterimOneWithoutMeasuringTheRest) {
    MeetingLiveTranscript list;
    list.resize(320, 300);
    list.show();
    // Every line starts at 12000 ms, which the captions below show as 00:12.
    const auto line = [](const char* id, const char* text, bool interim = false) {
        return TranscriptLine{.id = QString::fromLatin1(id), .text = QString::fromLatin1(text),
                              .speakerLabel = QStringLiteral("Ana"), .startMs = 12000, .interim = interim};
    };
    std::vector<TranscriptLine> lines;
    // The QByteArray lives until the end of the full expression, by which time line() has copied
    // the characters into a QString.
    for (int i = 0; i < 50; ++i) lines.push_back(line(QByteArray::number(i).constData(), "A final line."));
    list.apply(lines);
    // measuredLines() is a running total, so the checks below look at how much it grows with each
    // apply() and not at its value.
    const std::size_t afterFirst = list.measuredLines();
    EXPECT_EQ(list.count(), 50u);

    lines.push_back(line("interim", "Spoken", true));
    list.apply(lines);
    // Grows by 1 and not by 51: the fifty lines already there keep their measured size.
    EXPECT_EQ(list.measuredLines(), afterFirst + 1);
    EXPECT_EQ(list.captionAt(50), QStringLiteral("00:12  Ana · live"));

    lines.back() = line("interim", "Spoken line", true);
    list.apply(lines);
    // The interim line has the same id but new text, so it is measured once more in its place.
    EXPECT_EQ(list.measuredLines(), afterFirst + 2);
    EXPECT_EQ(list.textAt(50), QStringLiteral("Spoken line"));

    // The final line has another id, "s51" where it was "interim", and must still take the interim
    // line's place. The count stays 51, not 52, and the caption loses its "live" mark.
    lines.back() = line("s51", "Spoken line 51.");
    list.apply(lines);
    EXPECT_EQ(list.measuredLines(), afterFirst + 3);
    EXPECT_EQ(list.count(), 51u);
    EXPECT_EQ(list.captionAt(50), QStringLiteral("00:12  Ana"));

    // The same lines again measure nothing; an unnamed speaker reads "Speaker".
    list.apply(lines);
    EXPECT_EQ(list.measuredLines(), afterFirst + 3);
    TranscriptLine unnamed = line("x", "Hello");
    // Clears the label that the helper always sets to "Ana", which is how a line without a speaker
    // name is made.
    unnamed.speakerLabel.clear();
    EXPECT_EQ(MeetingLiveTranscript::captionOf(unnamed), QStringLiteral("00:12  Speaker"));
}

TEST(MeetingLivePageText, TheClockAndTheTimeText) {
    using std::chrono::seconds;
    // Minutes are not carried over into hours: 65 seconds give 01:05, and 100 * 60 + 7 seconds
    // give 100:07.
    EXPECT_EQ(MeetingLivePage::clockText(seconds(0)), QStringLiteral("00:00"));
    EXPECT_EQ(MeetingLivePage::clockText(seconds(65)), QStringLiteral("01:05"));
    EXPECT_EQ(MeetingLivePage::clockText(seconds(100 * 60 + 7)), QStringLiteral("100:07")) << "not capped at 59";
    // Joins the two parts with a bar, so one comparison covers both the title and the clock and
    // shows which part any separator belongs to.
    const auto text = [](const MeetingRecorderState& state) {
        const MeetingLivePage::TimeText time = MeetingLivePage::timeText(state);
        return time.title + u'|' + time.clock;
    };
    MeetingRecorderState state;
    state = state.copyWith({.elapsed = seconds(125)});
    // 125 seconds are 02:05. With no meeting in the state, the word "Recording" takes the title's
    // place and the clock has no dot.
    EXPECT_EQ(text(state), QStringLiteral("Recording|02:05"));
    // Without a meeting title, a pause leaves the title part empty and the clock part reads
    // "Paused" alone.
    EXPECT_EQ(text(state.copyWith({.paused = true})), QStringLiteral("|Paused"));
    MeetingSummary meeting;
    meeting.title = QStringLiteral("Lab sync");
    state = state.copyWith({.meeting = meeting});
    // A real title stands before the clock, so the clock part now begins with the separating dot.
    EXPECT_EQ(text(state), QStringLiteral("Lab sync|· 02:05"));
    EXPECT_EQ(text(state.copyWith({.paused = true})), QStringLiteral("Lab sync|· Paused"));
    meeting.title.clear();
    // A meeting whose title is empty is treated just like no meeting at all.
    EXPECT_EQ(text(state.copyWith({.meeting = meeting})), QStringLiteral("Recording|02:05"));
}

}  // namespace
}  // namespace quillon::test
