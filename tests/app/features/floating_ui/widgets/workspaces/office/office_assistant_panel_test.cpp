// The office assistant panel as a user meets it: the real panel inside the panel frame, the
// backend client against the stand-in over loopback, the scripted fake selection service behind
// the real shell controller, and the fake file dialogs over a temporary folder. Every journey
// checks the bodies the backend was sent and what the panel shows afterwards.
#include "app/core/config/app_config.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/operation_runner.h"
#include "app/core/kit/provider_container.h"
#include "app/core/preferences/preference_store.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/workspaces/office/office_assistant_panel.h"
#include "app/features/floating_ui/widgets/workspaces/office/office_email_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/office/office_meetings_workspace.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"
#include "app/features/text_capture/fake_selection_service.h"
#include "app/providers.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/stand_in_backend_test.h"
#include "tools/backend/request_log.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::Response;
using backend::ScriptRule;

// The addresses used both to script replies and to look up requests in the log. "{id}" in the
// context path is a ScriptRule pattern that stands for one meeting's id, also when that id is
// percent-encoded.
constexpr char kRunPath[] = "/api/v1/assistants/run";
constexpr char kExportPath[] = "/api/v1/assistants/export";
constexpr char kMeetingsPath[] = "/api/v1/meetings";
constexpr char kContextPath[] = "/api/v1/meetings/{id}/context";
// The e-mail text most tests begin with. Checks compare the box and the request bodies with it to
// tell the original from a draft.
const QString kEmail = QStringLiteral("Could you send the report by Friday? We also need the budget.");
const QString kDraftPrefix = QString::fromUtf8(kEmailDraftMessage);

// Builds one entry of the saved list. An empty start leaves "start_time" out altogether, which
// gives a meeting whose choice shows only its title.
Json meeting(const std::string& id, const std::string& title, const std::string& start = {}) {
    Json m = {{"id", id}, {"title", title}, {"status", "completed"}};
    if (!start.empty()) m["start_time"] = start;
    return m;
}

// Holds one container, one frame and the panel opened last. A test scripts the backend, the
// selection or the file dialog first, then opens a panel and presses its buttons. The helpers wait
// on the panel's busy state, and the checks read the request log and the panel.
class OfficeFixture : public StandInBackendTest {
public:
    void SetUp() override {
        StandInBackendTest::SetUp();
        // Runs and exports can outlast a twentieth of their limits under load; only one capture case waits for a limit.
        setTimeLimitScale(kUploadTimeScale);
        if (HasFatalFailure()) return;
        container = std::make_unique<ProviderContainer>();
        container->overrideWithValue(appConfigProvider, std::make_shared<AppConfig>(baseUrl(), "quillon-test"));
        auto prefs = std::make_shared<PreferenceStore>(folder.filePath("preferences.json"));
        container->overrideWithValue(installKeyStoreProvider, std::make_shared<InstallKeyStore>(prefs));
        dialogs = std::make_shared<FakeFileDialogService>();
        container->overrideWithValue<FileDialogService>(fileDialogProvider, dialogs);
        // The cast gives null if the provider hands out some other service. The assertion below
        // then stops the test before anything is scripted on it. The pointer does not own the
        // service.
        selection = dynamic_cast<FakeSelectionService*>(&container->read(selectionServiceProvider));
        ASSERT_NE(selection, nullptr);
        frame = std::make_unique<FloatingAssistantPanel>(FloatingAssistantPanel::Actions{});
        frame->resize(380, 760);
        frame->show();
    }

    void TearDown() override {
        // The frame holds a panel that was created on *container, so it is destroyed before the
        // container.
        frame.reset();
        container.reset();
        StandInBackendTest::TearDown();
    }

    // Creates the panel for the category and places it in the frame. `panel` then points to the
    // newest one, so every helper acts on the panel opened last, also when a test opens several.
    OfficeAssistantPanel* open(AssistantCategory category, const QString& text = {}, const QString& toolId = {}) {
        auto* view = OfficeAssistantPanel::create(*container, {.category = category,
                                                               .selectionText = text,
                                                               .initialToolId = toolId,
                                                               .onBack = [this] { ++backs; },
                                                               .onFieldTap = [this] { ++taps; }});
        frame->setContent(view);
        panel = view;
        return view;
    }

    // Opens a meetings panel over a scripted list and waits for its block.
    OfficeAssistantPanel* openMeetings(const Json& list, const QString& text = {}, const QString& toolId = {}) {
        // Scripted before open(), because opening the panel is what sends the request. forNext(1)
        // limits the list to this one load.
        server->script(ScriptRule::on("GET", kMeetingsPath).forNext(1).answer(Response::json(list)));
        // Each open loads the list once more: wait for this open's request, not an earlier one's.
        const std::size_t before = server->log().withPath(kMeetingsPath).size();
        open(AssistantCategory::meetings, text, toolId);
        // EXPECT is used because the function returns a pointer, which rules out fatal assertions.
        // Both conditions are needed: right after opening, the panel may not be busy yet although
        // its list has not been asked for.
        EXPECT_TRUE(waitUntil([&] { return server->log().withPath(kMeetingsPath).size() > before && !panel->busy(); }));
        processEventsFor(100ms);
        return panel;
    }

    // Sets what the next capture will find. An empty text stands for a failed capture with the
    // code "empty_selection" and not for a successful one without text.
    void selectNext(const QString& text) {
        if (text.isEmpty()) {
            selection->setCaptureOutcome(SelectionOutcome::fail(QStringLiteral("empty_selection"), QStringLiteral("none")));
        } else {
            selection->setCaptureOutcome(
                SelectionOutcome::success(SelectionContext::fromMap({{"hwnd", "100"}, {"text", text.toStdString()}})));
        }
    }

    // Returns at once if the panel is not busy, so it is only useful after an action that has
    // already marked the panel busy.
    void waitIdle() { ASSERT_TRUE(waitUntil([this] { return !panel->busy(); })); }
    // Unlike capture(), it does not require the panel to become busy, so it also serves runs that
    // are refused before any request is sent.
    void runAndWait() {
        panel->runButton()->click();
        waitIdle();
    }
    void capture() {
        panel->captureButton()->click();
        // The click must mark the panel busy before it returns. Otherwise waitIdle() could pass
        // before the capture had even begun.
        ASSERT_TRUE(panel->busy());
        waitIdle();
    }

    // The bodies sent to this path since the test began, in log order. Index 1 is therefore the
    // second run of the test and not the last one.
    std::vector<Json> bodies(const char* path) const {
        std::vector<Json> all;
        for (const auto& entry : server->log().withPath(path)) all.push_back(Json::parse(entry.request.body.toStdString()));
        return all;
    }
    std::vector<std::string> targets(const char* method, const char* pattern) const {
        std::vector<std::string> all;
        // The rule is used only as a matcher here and is not handed to the server. It lets a
        // pattern with "{id}" pick requests whose exact path differs.
        const ScriptRule rule = ScriptRule::on(method, pattern);
        for (const auto& entry : server->log().entries()) {
            // Collects the full target, with the query and the percent-encoding as sent, so that
            // tests can check how an id was encoded.
            if (rule.matches(entry.request.method, entry.request.path)) all.push_back(entry.request.target().toStdString());
        }
        return all;
    }
    // qobject_cast gives null for a panel of the other category. Some tests use that to find out
    // which kind of panel is open.
    OfficeEmailWorkspace* emailPanel() const { return qobject_cast<OfficeEmailWorkspace*>(panel); }
    OfficeMeetingsWorkspace* meetingsPanel() const { return qobject_cast<OfficeMeetingsWorkspace*>(panel); }
    std::string box() const { return panel->sourceField()->toPlainText().toStdString(); }
    std::string message() const { return panel->message().toStdString(); }

    // Chooses entry `index` of the saved-recording field (0 = "None") and waits.
    void chooseSaved(int index) {
        PanelDropDownField* field = meetingsPanel()->savedMeetingsField();
        // The panel has no such field when it found no usable saved meeting, so a missing list
        // stops here and not at a null pointer.
        ASSERT_NE(field, nullptr);
        field->openMenu();
        QAction* entry = field->menu()->entries().at(index);
        entry->trigger();
        // The first wait covers the loading of the meeting. The short event run and the second
        // wait catch work that the panel starts only after that.
        ASSERT_TRUE(waitUntil([this] { return !panel->busy(); }));
        processEventsFor(20ms);
        waitIdle();
    }

    // Answers the open delete dialog with the button named `name`.
    void answerDelete(const char* name) {
        PanelDialogHost* host = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // Tries the dialog's own widget below the panel first. If that leads to no host, it
            // searches the frame for a dialog host that has content. The wait goes on until such a
            // host is found.
            host = PanelDialogHost::of(panel->findChild<QWidget*>(QStringLiteral("office-delete-confirm"),
                                                                  Qt::FindChildrenRecursively));
            if (!host) {
                for (auto* h : frame->findChildren<PanelDialogHost*>()) {
                    if (h->topContent()) host = h;
                }
            }
            return host != nullptr && host->topContent() != nullptr;
        }));
        // The name is the button's object name, so the answer does not depend on the button's
        // visible text.
        auto* button = host->topContent()->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        button->click();
        processEventsFor(20ms);
    }

    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<FakeFileDialogService> dialogs;
    // Borrowed from the container and valid only as long as it lives.
    FakeSelectionService* selection = nullptr;
    std::unique_ptr<FloatingAssistantPanel> frame;
    OfficeAssistantPanel* panel = nullptr;
    int backs = 0;
    int taps = 0;
};

// --- Opening ---

struct StartCase {
    const char* name;
    AssistantCategory category;
    // The tool the panel is asked to open with. It may be empty or belong to the other category.
    const char* requested;
    const char* tool;
    // Compared only when the panel is a meetings panel. The e-mail cases carry a value that the
    // test does not look at.
    const char* contextType;
    const char* label;
};

class OfficeStart : public OfficeFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(OfficeStart, OpensOnTheRequestedToolOfItsCategoryElseTheFirst) {
    const StartCase& c = GetParam();
    // Checks the rule by itself first, then that a panel really opened this way ends up on the
    // same tool and labels its run button for it.
    EXPECT_EQ(OfficeAssistantPanel::startingTool(c.category, QString::fromLatin1(c.requested)).toStdString(), c.tool);
    open(c.category, {}, QString::fromLatin1(c.requested));
    EXPECT_EQ(panel->tool().toStdString(), c.tool);
    // Only meetings load a saved meeting's text, so only they keep a context type.
    if (OfficeMeetingsWorkspace* meetings = meetingsPanel()) {
        EXPECT_EQ(meetings->contextType().toStdString(), c.contextType);
    }
    EXPECT_EQ(panel->runButton()->fields().label.toStdString(), c.label);
}

// An empty request or a tool of the other category falls back to the category's first tool:
// email_draft for e-mail, meeting_notes for meetings. A tool of the right category is kept.
INSTANTIATE_TEST_SUITE_P(
    Tools, OfficeStart,
    ::testing::Values(
        StartCase{"EmailReply", AssistantCategory::email, "email_reply", "email_reply", "combined_context", "Write reply"},
        StartCase{"EmailEmpty", AssistantCategory::email, "", "email_draft", "combined_context", "Write draft"},
        StartCase{"EmailGivenMeetingTool", AssistantCategory::email, "meeting_agenda", "email_draft", "combined_context",
                  "Write draft"},
        StartCase{"MeetingsAgenda", AssistantCategory::meetings, "meeting_agenda", "meeting_agenda", "agenda",
                  "Draft agenda"},
        StartCase{"MeetingsActions", AssistantCategory::meetings, "meeting_actions", "meeting_actions",
                  "full_transcript", "Build register"},
        StartCase{"MeetingsGivenEmailTool", AssistantCategory::meetings, "email_tone", "meeting_notes",
                  "combined_context", "Write minutes"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The e-mail draft cycle ---

TEST_F(OfficeFixture, EmailDraftCycleRerunsOnTheOriginalUntilTheDraftIsEdited) {
    open(AssistantCategory::email);
    selectNext(kEmail);
    capture();
    EXPECT_EQ(box(), kEmail.toStdString());
    EXPECT_EQ(message(), kEmailCapturedMessage);
    EXPECT_EQ(emailPanel()->sourceLabel()->text().toStdString(), "Email");

    // The spaces at both ends are there on purpose: the request must carry the trimmed "Agree to
    // Friday."
    emailPanel()->notesField()->setPlainText(QStringLiteral("  Agree to Friday.  "));
    runAndWait();
    ASSERT_EQ(bodies(kRunPath).size(), 1u);
    // The complete body is compared, so a field added to or dropped from the request fails the
    // test, not only a wrong value.
    EXPECT_EQ(bodies(kRunPath)[0], (Json{{"tool", "email_draft"}, {"text", kEmail.toStdString()}, {"style", "formal"},
                                         {"notes", "Agree to Friday."}}));
    EXPECT_TRUE(emailPanel()->showingDraft());
    EXPECT_EQ(emailPanel()->sourceLabel()->text().toStdString(), "Draft");
    EXPECT_NE(box(), kEmail.toStdString());
    EXPECT_EQ(message(), kEmailDraftMessage);
    const std::string draft = box();

    // Untouched: the e-mail the draft came from goes again, not the draft.
    runAndWait();
    // The box shows the draft by now, but a draft nobody has edited is not treated as input.
    // Otherwise each new run would rewrite the previous draft and drift away from the e-mail.
    EXPECT_EQ(bodies(kRunPath)[1].at("text"), kEmail.toStdString());

    // Edited: the edited draft is the input.
    panel->sourceField()->setPlainText(QStringLiteral("My edited draft."));
    runAndWait();
    // Once edited, the text is the user's own, and sending the original again would throw the
    // change away.
    EXPECT_EQ(bodies(kRunPath)[2].at("text"), "My edited draft.");

    panel->copyButton()->click();
    // Compared with the box and not with the draft of the first run, because two more runs have
    // replaced that one.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), box());
    EXPECT_EQ(message(), kEmailCopiedMessage);
    (void)draft;
}

TEST_F(OfficeFixture, CopyDraftBeforeARunAsksForARunEvenWithTextInTheBox) {
    open(AssistantCategory::email, kEmail);
    // A known text on the clipboard makes it visible if the refused copy had overwritten it, even
    // with an empty string.
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    panel->copyButton()->click();
    EXPECT_EQ(message(), kOfficeRunFirstMessage);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "untouched");
}

TEST_F(OfficeFixture, ReplySendsTheStyleAndEmptyBoxSendsNothing) {
    open(AssistantCategory::email, {}, QStringLiteral("email_reply"));
    // The box is empty, so the run is refused with a message and the log of run requests stays
    // empty.
    runAndWait();
    EXPECT_EQ(message(), kEmailEmptyMessage);
    EXPECT_TRUE(bodies(kRunPath).empty());
    panel->sourceField()->setPlainText(kEmail);
    runAndWait();
    ASSERT_EQ(bodies(kRunPath).size(), 1u);
    // No style was chosen, so the default "formal" goes along with the reply tool too.
    EXPECT_EQ(bodies(kRunPath)[0].at("style"), "formal");
    EXPECT_EQ(bodies(kRunPath)[0].at("tool"), "email_reply");
}

TEST_F(OfficeFixture, ToneStyleIsShownOnlyForTheToneToolAndTravels) {
    open(AssistantCategory::email, kEmail);
    // isHidden() looks at the widget's own flag and not at its parents, so the result does not
    // depend on what surrounds the field.
    EXPECT_TRUE(emailPanel()->styleField()->isHidden());
    panel->chooseTool(QStringLiteral("email_tone"));
    ASSERT_FALSE(emailPanel()->styleField()->isHidden());
    emailPanel()->styleField()->openMenu();
    // Entry 1 of the style menu is "concise". It differs from the default "formal", so the check
    // on the request proves that the choice was passed on.
    emailPanel()->styleField()->menu()->entries().at(1)->trigger();
    EXPECT_EQ(emailPanel()->style().toStdString(), "concise");
    runAndWait();
    EXPECT_EQ(bodies(kRunPath).back().at("style"), "concise");
}

TEST_F(OfficeFixture, TryAgainWithAnEmptyCaptureRerunsOnTheBox) {
    open(AssistantCategory::email, kEmail);
    // Try again begins with a new capture. When that finds nothing, the text already in the box is
    // used, so the run still takes place.
    selectNext({});
    emailPanel()->retryButton()->click();
    waitIdle();
    ASSERT_EQ(bodies(kRunPath).size(), 1u);
    EXPECT_EQ(bodies(kRunPath)[0].at("text"), kEmail.toStdString());
    EXPECT_TRUE(emailPanel()->showingDraft());
}

TEST_F(OfficeFixture, TryAgainWithNothingAnywhereSaysSoAndSendsNothing) {
    open(AssistantCategory::email);
    // The capture fails and the box is empty as well, so there is nothing to fall back on and no
    // request may be sent.
    selectNext({});
    emailPanel()->retryButton()->click();
    waitIdle();
    EXPECT_EQ(message(), kRetryNothingMessage);
    EXPECT_TRUE(bodies(kRunPath).empty());
}

TEST_F(OfficeFixture, FailedCaptureNeverPutsTheEarlierSelectionBack) {
    // Waits for the capture limit to pass: at the usual twentieth, so the wait stays short.
    setTimeLimitScale(StandInBackendTest::kTimeScale);
    open(AssistantCategory::email);
    selectNext(QStringLiteral("First selection."));
    capture();
    // Emptied so that text found in the box after the second capture could only have come from
    // that capture.
    panel->sourceField()->setPlainText(QString());
    // No answer within the capture limit: the shell drops its earlier selection.
    selection->setAnswerDelay(2s);
    // The fake is still set to answer "First selection.", but only after 2 s. Neither that late
    // answer nor the earlier selection may reach the box.
    capture();
    EXPECT_EQ(box(), "");
    EXPECT_EQ(message(), kNothingSelectedMessage);
}

// A list of missing details in the backend's reply, and the complete message the panel must show
// for it.
struct MissingCase {
    const char* name;
    AssistantCategory category;
    Json missing;
    std::string expected;
};

class OfficeMissing : public OfficeFixture, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(OfficeMissing, MessageCarriesTheMissingEntries) {
    const MissingCase& c = GetParam();
    // Scripted without forNext(), so the reply is not limited to a single request.
    server->script(ScriptRule::on("POST", kRunPath)
                       .answer(Response::json(Json{{"preview_text", "Result text"}, {"missing", c.missing}})));
    open(c.category, kEmail);
    runAndWait();
    EXPECT_EQ(message(), c.expected);
    EXPECT_EQ(panel->preview().toStdString(), "Result text");
}

// The e-mail panel puts the entries after its own message, so two entries give the message
// followed by " the date the amount". The meetings panel shows the entries alone. With an empty
// list each shows its standard message.
INSTANTIATE_TEST_SUITE_P(
    Replies, OfficeMissing,
    ::testing::Values(MissingCase{"EmailTwo", AssistantCategory::email, Json::array({"the date", "the amount"}),
                                  std::string(kEmailDraftMessage) + " the date the amount"},
                      MissingCase{"EmailNone", AssistantCategory::email, Json::array(), kEmailDraftMessage},
                      MissingCase{"MeetingsTwo", AssistantCategory::meetings, Json::array({"the date", "the amount"}),
                                  "the date the amount"},
                      MissingCase{"MeetingsNone", AssistantCategory::meetings, Json::array(),
                                  kMeetingNothingSentMessage}),
    [](const auto& info) { return std::string(info.param.name); });

// A reply the panel cannot use, with the one message the user should see for it.
struct BadReplyCase {
    const char* name;
    AssistantCategory category;
    Response reply;
    std::string expected;
};

class OfficeBadReply : public OfficeFixture, public ::testing::WithParamInterface<BadReplyCase> {};

TEST_P(OfficeBadReply, RunEndsBusyWithOneMessageAndKeepsTheBox) {
    const BadReplyCase& c = GetParam();
    server->script(ScriptRule::on("POST", kRunPath).answer(c.reply));
    open(c.category, kEmail);
    runAndWait();
    EXPECT_EQ(message(), c.expected);
    EXPECT_EQ(box(), kEmail.toStdString());
    // For a meetings panel emailPanel() is null, so the expression is false without asking for a
    // draft. For e-mail it checks that a failed run does not mark the box as a draft.
    EXPECT_FALSE(emailPanel() && emailPanel()->showingDraft());
    EXPECT_TRUE(panel->runButton()->isEnabled());
}

// Covers three kinds of failure: a preview of the wrong type, a 200 answer that is not JSON, and
// an error reply. The first two give the general message, while the third shows the backend's own
// words.
INSTANTIATE_TEST_SUITE_P(
    Replies, OfficeBadReply,
    ::testing::Values(
        BadReplyCase{"NumberPreview", AssistantCategory::email, Response::json(Json{{"preview_text", 42}}),
                     kUnreadableReplyMessage},
        BadReplyCase{"NotJson", AssistantCategory::meetings, Response::bytes(200, "<html>gateway</html>", "text/html"),
                     kUnreadableReplyMessage},
        BadReplyCase{"BackendError", AssistantCategory::email,
                     Response::error(503, "llm_not_configured", "No language model is set up."),
                     "No language model is set up."}),
    [](const auto& info) { return std::string(info.param.name); });

// --- New selections while open ---

TEST_F(OfficeFixture, EmailAlwaysTakesANewSelection) {
    open(AssistantCategory::email, QStringLiteral("one"));
    panel->sourceField()->setPlainText(QStringLiteral("typed"));
    // Delivers new arguments to the panel that is already open, where open() would build a new
    // one. The typed text is replaced without asking.
    panel->apply({.category = AssistantCategory::email, .selectionText = QStringLiteral("two")});
    EXPECT_EQ(box(), "two");
}

TEST_F(OfficeFixture, MeetingsTakeANewSelectionOnlyWhileTheBoxHoldsThePlacedText) {
    openMeetings(Json::array({meeting("m1", "Lab sync")}), QStringLiteral("one"));
    panel->apply({.category = AssistantCategory::meetings, .selectionText = QStringLiteral("two")});
    // The box still held "one", exactly as it was placed, so the new selection may replace it.
    EXPECT_EQ(box(), "two");
    panel->sourceField()->setPlainText(QStringLiteral("typed"));
    panel->apply({.category = AssistantCategory::meetings, .selectionText = QStringLiteral("three")});
    // Typed text is the user's work, so "three" is turned down. This is where meetings differ from
    // the e-mail panel.
    EXPECT_EQ(box(), "typed");

    // After a loaded meeting the box is the meeting's, not the selection's.
    panel->sourceField()->setPlainText(QStringLiteral("three"));
    server->script(ScriptRule::on("GET", kContextPath).answer(Response::json(Json{{"text", "Loaded notes"}})));
    // A new panel with a fresh placed text, so that what follows depends on the loaded meeting
    // alone and not on the typing above.
    openMeetings(Json::array({meeting("m1", "Lab sync")}), QStringLiteral("placed"));
    chooseSaved(1);
    EXPECT_EQ(box(), "Loaded notes");
    panel->apply({.category = AssistantCategory::meetings, .selectionText = QStringLiteral("four")});
    // Loading a meeting ends the link between the box and the placed selection, even though the
    // user typed nothing.
    EXPECT_EQ(box(), "Loaded notes");
}

// --- Saved meetings ---

TEST_F(OfficeFixture, BareListAndWrappedListGiveTheSameChoices) {
    // The 7 in the middle is not an object and must be skipped without losing its neighbours. Two
    // meetings plus "None" make the three options.
    const Json list = Json::array({meeting("m1", "Lab sync", "2026-03-05T14:07:00Z"), 7, meeting("m2", "Review")});
    openMeetings(list);
    ASSERT_NE(meetingsPanel()->savedMeetingsField(), nullptr);
    const QStringList bare = meetingsPanel()->savedMeetingsField()->options();
    ASSERT_EQ(bare.size(), 3);
    EXPECT_EQ(bare[0].toStdString(), "None");
    // Only the title and the separator are checked. The text made from the start time after them
    // is left open.
    EXPECT_TRUE(bare[1].startsWith(QStringLiteral("Lab sync · ")));
    EXPECT_EQ(bare[2].toStdString(), "Review");
    EXPECT_EQ(meetingsPanel()->savedMeetingsField()->objectName().toStdString(), "saved-meetings-2-");

    openMeetings(Json{{"meetings", list}});
    ASSERT_NE(meetingsPanel()->savedMeetingsField(), nullptr);
    EXPECT_EQ(meetingsPanel()->savedMeetingsField()->options(), bare);

    // Under a key the panel does not know, the list counts as empty: there is no field, and the
    // whole block is hidden.
    openMeetings(Json{{"items", list}});
    EXPECT_EQ(meetingsPanel()->savedMeetingsField(), nullptr);
    EXPECT_TRUE(panel->findChild<QWidget*>(QStringLiteral("office-saved-meetings"))->isHidden());
}

TEST_F(OfficeFixture, ChoosingAMeetingLoadsItsContextWithTheIdEncodedAndAToolChangeReloads) {
    server->script(ScriptRule::on("GET", kContextPath).answer(Response::json(Json{{"text", "Transcript text"}})));
    // The id contains a slash and a space, both of which would break the address if sent as they
    // are. The slash would even split the id into two path segments.
    openMeetings(Json::array({meeting("a/b c", "Odd id")}), {}, QStringLiteral("meeting_decisions"));
    chooseSaved(1);
    EXPECT_EQ(meetingsPanel()->meetingId().toStdString(), "a/b c");
    EXPECT_EQ(box(), "Transcript text");
    EXPECT_EQ(message(), kSavedMeetingLoadedMessage);
    panel->chooseTool(QStringLiteral("meeting_actions"));
    waitIdle();
    panel->chooseTool(QStringLiteral("meeting_agenda"));
    waitIdle();
    // Decisions and actions both ask for full_transcript, and agenda asks for agenda. Choosing
    // another tool loads the text again even if the context type stays the same, so there are
    // three requests. The slash is sent as %2F and the space as %20.
    EXPECT_EQ(targets("GET", kContextPath),
              (std::vector<std::string>{"/api/v1/meetings/a%2Fb%20c/context?context_type=full_transcript",
                                        "/api/v1/meetings/a%2Fb%20c/context?context_type=full_transcript",
                                        "/api/v1/meetings/a%2Fb%20c/context?context_type=agenda"}));

    // "None" keeps the box and asks nothing.
    chooseSaved(0);
    EXPECT_EQ(meetingsPanel()->meetingId().toStdString(), "");
    EXPECT_EQ(box(), "Transcript text");
    // Still the three earlier requests: choosing "None" sent no further one.
    EXPECT_EQ(targets("GET", kContextPath).size(), 3u);
}

TEST_F(OfficeFixture, MeetingWithoutTextOrAFailedLoadKeepsTheBox) {
    // A reply of blanks only counts as no text. Without that rule the user's notes would be
    // replaced by two spaces.
    server->script(ScriptRule::on("GET", kContextPath).forNext(1).answer(Response::json(Json{{"text", "  "}})));
    openMeetings(Json::array({meeting("m1", "Lab sync")}), QStringLiteral("my notes"));
    chooseSaved(1);
    EXPECT_EQ(box(), "my notes");
    EXPECT_EQ(message(), kSavedMeetingNoTextMessage);
    server->script(ScriptRule::on("GET", kContextPath).answer(Response::error(404, "not_found", "Meeting not found.")));
    // Changing the tool loads the chosen meeting again, which is how the scripted 404 is reached.
    panel->chooseTool(QStringLiteral("meeting_agenda"));
    waitIdle();
    EXPECT_EQ(message(), "Meeting not found.");
    EXPECT_EQ(box(), "my notes");
    // The choice survives a failed load, so a later change of tool can try the same meeting again.
    EXPECT_EQ(meetingsPanel()->meetingId().toStdString(), "m1");
}

TEST_F(OfficeFixture, DeleteAsksAndOnlyAConfirmedDeleteReachesTheBackend) {
    server->script(ScriptRule::on("GET", kContextPath).answer(Response::json(Json{{"text", "Loaded"}})));
    server->script(ScriptRule::on("DELETE", "/api/v1/meetings/{id}").answer(Response::empty(204)));
    openMeetings(Json::array({meeting("a/b", "Lab sync")}));
    chooseSaved(1);
    meetingsPanel()->deleteMeetingButton()->click();
    answerDelete("office-delete-cancel");
    // Cancelling must leave both the backend and the choice as they were.
    EXPECT_TRUE(targets("DELETE", "/api/v1/meetings/{id}").empty());
    EXPECT_EQ(meetingsPanel()->meetingId().toStdString(), "a/b");

    // Taken before the second dialog, so that the last check can tell the reload after the
    // deletion from the earlier loads.
    const std::size_t lists = server->log().withPath(kMeetingsPath).size();
    meetingsPanel()->deleteMeetingButton()->click();
    auto* text = frame->findChild<QWidget*>(QStringLiteral("office-delete-text"));
    ASSERT_NE(text, nullptr);
    answerDelete("office-delete-confirm-button");
    waitIdle();
    // Comparing the whole list proves that exactly one delete was sent across both dialogs, with
    // the slash of the id encoded.
    EXPECT_EQ(targets("DELETE", "/api/v1/meetings/{id}"), std::vector<std::string>{"/api/v1/meetings/a%2Fb"});
    EXPECT_EQ(meetingsPanel()->meetingId().toStdString(), "");
    EXPECT_EQ(message(), kSavedMeetingDeletedMessage);
    // The text already loaded stays in the box: deleting the saved meeting does not take away what
    // the user is working on.
    EXPECT_EQ(box(), "Loaded");
    EXPECT_TRUE(waitUntil([&] { return server->log().withPath(kMeetingsPath).size() > lists; }));
}

TEST_F(OfficeFixture, DeleteOfTheMeetingBeingRecordedIsRefused) {
    // Prepares a recorder that is already recording meeting m1, the same id as the saved meeting
    // chosen further down.
    MeetingRecorderState recording;
    recording.recording = true;
    recording.meeting = MeetingSummary{.id = QStringLiteral("m1")};
    const std::size_t lists = server->log().withPath(kMeetingsPath).size();
    // Must come before the panel is opened, so that the panel meets this recorder and its state.
    container->overrideWithValue(meetingRecorderProvider, std::make_shared<MeetingRecorder>(*container, recording));
    // The recorder loads the saved list once after its creation: that load goes before the
    // panel's scripted one.
    ASSERT_TRUE(waitUntil([&] { return server->log().withPath(kMeetingsPath).size() > lists; }));
    server->script(ScriptRule::on("GET", kContextPath).answer(Response::json(Json{{"text", "Loaded"}})));
    openMeetings(Json::array({meeting("m1", "Lab sync")}));
    chooseSaved(1);
    meetingsPanel()->deleteMeetingButton()->click();
    // Gives a dialog or a request that should not come the time to appear before the test checks
    // that there is none.
    processEventsFor(30ms);
    EXPECT_EQ(message(), kStopBeforeDeleteMessage);
    EXPECT_TRUE(targets("DELETE", "/api/v1/meetings/{id}").empty());
    // The refusal comes before the question: no dialog is opened at all.
    EXPECT_EQ(frame->findChild<QWidget*>(QStringLiteral("office-delete-confirm")), nullptr);
}

// --- Export ---

TEST_F(OfficeFixture, ExportSavesTheDownloadedBytesUnderTheCleanedName) {
    openMeetings(Json::array());
    // There is nothing to export before a run has given a result.
    EXPECT_FALSE(meetingsPanel()->exportButton()->isEnabled());
    panel->sourceField()->setPlainText(QStringLiteral("Anna: we agreed to ship. Ben will write the report."));
    runAndWait();
    ASSERT_TRUE(meetingsPanel()->exportButton()->isEnabled());
    const QString path = folder.filePath(QStringLiteral("minutes.pdf"));
    // Tells the fake dialog which path to return. It must be set before the export, which opens
    // the dialog as its last step before writing.
    dialogs->answerWith(path);
    meetingsPanel()->exportButton()->click();
    ASSERT_TRUE(meetingsPanel()->exportMenu()->isOpen());
    // Entry 1 of the menu is the PDF, as the format in the request shows.
    meetingsPanel()->exportMenu()->entries().at(1)->trigger();
    waitIdle();
    ASSERT_EQ(bodies(kExportPath).size(), 1u);
    EXPECT_EQ(bodies(kExportPath)[0].at("format"), "pdf");
    // The message is printed on failure, because an export that stopped early leaves its reason
    // there and opens no dialog.
    ASSERT_EQ(dialogs->requests().size(), 1u) << message();
    EXPECT_EQ(dialogs->requests()[0].suggestedName.toStdString(), "meeting_notes.pdf");
    EXPECT_EQ(dialogs->requests()[0].groups.at(0).label.toStdString(), "PDF");
    EXPECT_EQ(message(), ("Saved " + path).toStdString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // PDF files begin with this signature, so the downloaded bytes themselves reached the file,
    // not the JSON reply that named them.
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
}

TEST_F(OfficeFixture, ExportFailuresEndBusyWithOneMessage) {
    openMeetings(Json::array());
    panel->sourceField()->setPlainText(QStringLiteral("Notes"));
    runAndWait();
    // A name with folder parts keeps only its last part.
    server->script(ScriptRule::on("POST", kExportPath)
                       .forNext(1)
                       .answer(Response::json(Json{{"id", "nope"}, {"filename", "../../etc/minutes.docx"}})));
    // Calls the export directly, without the menu. The menu's path is covered by the test above.
    meetingsPanel()->exportAs(QStringLiteral("docx"));
    waitIdle();
    // The stand-in has no file "nope": the download's refusal is the message, no dialog opened.
    EXPECT_TRUE(dialogs->requests().empty());
    EXPECT_FALSE(message().empty());

    // The reply has a file name but no id, so there is nothing to download, and it counts as
    // unreadable.
    server->script(ScriptRule::on("POST", kExportPath).forNext(1).answer(Response::json(Json{{"filename", "x.docx"}})));
    meetingsPanel()->exportAs(QStringLiteral("docx"));
    waitIdle();
    EXPECT_EQ(message(), kUnreadableReplyMessage);

    server->script(ScriptRule::on("POST", kExportPath).forNext(1).answer(Response::error(422, "bad", "Cannot export.")));
    meetingsPanel()->exportAs(QStringLiteral("csv"));
    waitIdle();
    EXPECT_EQ(message(), "Cannot export.");

    // A cancelled dialog: no message, nothing written.
    dialogs->answerCancel();
    meetingsPanel()->exportAs(QStringLiteral("csv"));
    waitIdle();
    // The message of the failed export before it must be gone too, so a cancelled dialog does not
    // leave an old error on the screen.
    EXPECT_EQ(message(), "");
    EXPECT_EQ(dialogs->requests().back().suggestedName.toStdString(), "meeting_notes.csv");

    // A path that cannot be written.
    const QString bad = folder.filePath(QStringLiteral("missing/dir/out.csv"));
    // The folders in this path do not exist, so the file cannot be opened for writing even though
    // the dialog returned a path.
    dialogs->answerWith(bad);
    meetingsPanel()->exportAs(QStringLiteral("csv"));
    waitIdle();
    EXPECT_EQ(message(), ("Could not save " + bad + ".").toStdString());
    // None of the failed exports may cost the user the result of the run.
    EXPECT_EQ(panel->preview().toStdString().empty(), false);
}

}  // namespace
}  // namespace quillon::test
