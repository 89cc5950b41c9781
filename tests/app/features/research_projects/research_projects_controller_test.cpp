// The research projects state and its nine operations against the stand-in
// backend over loopback: what each sends, the snapshots it publishes, and how
// odd replies and failures end.
#include "app/features/research_projects/research_projects_controller.h"

#include "app/core/api/api_exception.h"
#include "app/core/api/records/research_project_record.h"
#include "app/core/kit/operation_runner.h"
#include "app/features/research_projects/project_tool_catalog.h"
#include "tests/app/features/research_projects/research_projects_fixture.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::Delivery;
using backend::Response;
using backend::ScriptRule;

// Joined with "/{id}" it is a pattern for scripted answers that fits whichever project is asked
// for; joined with a real id it is the exact path looked up in the log.
const QString kBase = QStringLiteral("/api/v1/research-projects");

// Puts a controller on top of the shared backend fixture and records the states it publishes. A
// test starts an operation, checks what must hold at once, calls settle(), and then checks the
// final state and the requests logged.
class ResearchProjectsControllerTest : public ResearchProjectsTest {
protected:
    void SetUp() override {
        ResearchProjectsTest::SetUp();
        // A fatal failure in the base SetUp() only returns from that function, so without this
        // check the next line could dereference a container that was never made.
        if (HasFatalFailure()) return;
        controller = std::make_unique<ResearchProjectsController>(*container);
        // The returned handle has to be kept for as long as snapshots are wanted. The listener
        // writes into this fixture, so it must not outlive it.
        recording = controller->listen([this](const ResearchProjectsState& s) { snapshots.push_back(s); });
    }
    // Teardown runs in reverse order of setup: first the listener, then the controller, and last
    // the base fixture with the container the controller was built on.
    void TearDown() override {
        recording.reset();
        controller.reset();
        ResearchProjectsTest::TearDown();
    }

    const ResearchProjectsState& state() const { return controller->state(); }
    // Waits until the operation under way has ended.
    void settle() {
        // This returns at once when nothing is running, so it relies on operations setting busy
        // before their call returns. A timeout ends only this helper; the calling test goes on
        // with its next line.
        ASSERT_TRUE(waitUntil([this] { return !state().busy; }, 10s));
    }

    // Opens a project the backend already holds. The check stops later steps of this helper only,
    // so a test that calls it still runs on after a failed open.
    void openSeeded(const std::string& id) {
        controller->open(QString::fromStdString(id));
        settle();
        ASSERT_TRUE(state().hasOpenProject());
    }
    void type(ProjectField field, const QString& text) { controller->setField(field, text); }

    std::unique_ptr<ResearchProjectsController> controller;
    // Grows from SetUp() on, the opening of a project included. Tests that look at one operation
    // clear it first, so that front() is that operation's first state.
    std::vector<ResearchProjectsState> snapshots;
    // Declared after the controller and the snapshots, so it is also destroyed before them if
    // TearDown() did not get to release it.
    ListenerHandle recording;
};

// --- The list ---

TEST_F(ResearchProjectsControllerTest, ListLoadKeepsObjectEntriesAndCountsThem) {
    // Of the four entries, 3 and "x" are dropped and the two objects stay, so the status counts 2.
    // An object without an id is still listed.
    answer("GET", kBase,
           Response::json(parseJson(R"({"projects": [{"id": "a", "title": "A"}, 3, "x", {"title": "No id"}]})")));
    controller->loadList();
    // Checked before settle(): loadList() publishes the busy state with its loading line before it
    // returns, not when the reply arrives.
    ASSERT_FALSE(snapshots.empty());
    EXPECT_TRUE(snapshots.front().busy);
    EXPECT_EQ(snapshots.front().status, QString::fromUtf8(kLoadingProjectsStatus));
    settle();
    ASSERT_EQ(state().projects->size(), 2u);
    EXPECT_EQ(state().status, QStringLiteral("2 project(s)"));
    EXPECT_FALSE(state().error);
    // The entry without an id opens nothing.
    EXPECT_FALSE(projectEntryId(state().projects->at(1)));
}

TEST_F(ResearchProjectsControllerTest, ListRepliesWithoutAListGiveNoProjects) {
    // Four ways to have no list: the member is missing, it is an object, the reply is a bare
    // array, and the body is empty. Each ends as a loaded list with no entries, not as an error.
    const std::vector<Response> replies = {Response::json(parseJson(R"({"other": 1})")),
                                           Response::json(parseJson(R"({"projects": {"id": "a"}})")),
                                           Response::json(parseJson(R"([1, 2])")), Response::empty(200)};
    for (const Response& reply : replies) {
        answer("GET", kBase, reply);
        controller->loadList();
        settle();
        EXPECT_TRUE(state().projects->empty());
        EXPECT_EQ(state().status, QStringLiteral("0 project(s)"));
    }
}

TEST_F(ResearchProjectsControllerTest, ListFailureKeepsTheListAndClearsTheLoadingLine) {
    seedProject("Kept");
    controller->loadList();
    settle();
    ASSERT_EQ(state().projects->size(), 1u);
    // The first load succeeded, so there is a list to lose. The failure must leave its one entry
    // in place, show the backend's message and empty the status, which would otherwise still say
    // that loading is under way.
    answer("GET", kBase, Response::error(500, "boom", "The list broke."));
    controller->loadList();
    settle();
    EXPECT_EQ(state().error, QStringLiteral("The list broke."));
    EXPECT_EQ(state().projects->size(), 1u);
    EXPECT_TRUE(state().status.isEmpty());
}

// --- Open, ids and replies ---

TEST_F(ResearchProjectsControllerTest, IdsTravelAsOneEncodedSegmentOfTheAbsolutePath) {
    struct Case {
        QString id;
        QString target;
    };
    // A slash inside an id has to become %2F, or the backend would see two path segments. So "a/b
    // c" travels as "a%2Fb%20c", and an id that looks like a path, such as "/api/notes", still
    // ends up below the base path.
    const std::vector<Case> cases = {{QStringLiteral("api"), kBase + QStringLiteral("/api")},
                                     {QStringLiteral("a/b c"), kBase + QStringLiteral("/a%2Fb%20c")},
                                     {QStringLiteral("/api/notes"), kBase + QStringLiteral("/%2Fapi%2Fnotes")}};
    for (const Case& c : cases) {
        answer("GET", kBase + QStringLiteral("/{id}"),
               Response::json(Json{{"id", c.id.toStdString()}, {"title", "Odd"}}));
        // The log keeps growing over the whole test. Taking its size before each call lets
        // logged(from) return just the requests of this round.
        const std::size_t from = logSize();
        controller->open(c.id);
        settle();
        EXPECT_EQ(logged(from), QStringList{QStringLiteral("GET ") + c.target}) << c.id.toStdString();
        EXPECT_EQ(state().selectedId, c.id);
    }
}

TEST_F(ResearchProjectsControllerTest, DotIdsAndBlankIdsSendNothing) {
    // Percent-encoding does not change dots, and URL handling resolves "." and ".." as steps
    // within the path, so such an id could reach another address. It ends in an error before
    // anything is sent.
    for (const QString& id : {QStringLiteral("."), QStringLiteral("..")}) {
        const std::size_t from = logSize();
        controller->open(id);
        settle();
        EXPECT_TRUE(logged(from).isEmpty());
        EXPECT_TRUE(state().error.has_value());
        EXPECT_TRUE(state().status.isEmpty()) << "the opening line goes with the failure";
    }
    const std::size_t from = logSize();
    controller->open(QString());
    controller->open(QStringLiteral("  "));
    // There is no settle() here on purpose: a blank id must not even start an operation, so busy
    // has to be false right after the calls.
    EXPECT_FALSE(state().busy);
    EXPECT_TRUE(logged(from).isEmpty());
}

TEST_F(ResearchProjectsControllerTest, OpenFillsTheFormShowsTheOverviewAndDropsTheLastResult) {
    const std::string first = seedProject("First", "Why", "Biology");
    const std::string second = seedProject("Second");
    openSeeded(first);
    EXPECT_EQ(state().field(ProjectField::title), QStringLiteral("First"));
    EXPECT_EQ(state().field(ProjectField::discipline), QStringLiteral("Biology"));
    EXPECT_EQ(state().field(ProjectField::problem), QStringLiteral("Why"));
    EXPECT_EQ(state().status, QStringLiteral("Opened First"));
    // The run leaves a result and moves to the Run tab, so that opening the second project has
    // something to clear and a tab to switch back from.
    controller->runTool();
    settle();
    ASSERT_TRUE(state().resultText);
    EXPECT_EQ(state().tab, QString::fromLatin1(kTabRun));

    snapshots.clear();
    controller->open(QString::fromStdString(second));
    ASSERT_FALSE(snapshots.empty());
    EXPECT_TRUE(snapshots.front().busy);
    EXPECT_EQ(snapshots.front().status, QString::fromUtf8(kOpeningProjectStatus));
    settle();
    EXPECT_EQ(state().field(ProjectField::title), QStringLiteral("Second"));
    // The second project has no problem text, so an empty field proves that "Why" from the first
    // one was replaced and not merged.
    EXPECT_TRUE(state().field(ProjectField::problem).isEmpty());
    EXPECT_EQ(state().tab, QString::fromLatin1(kTabOverview));
    EXPECT_FALSE(state().resultText);
    EXPECT_FALSE(state().resultLabel);
    EXPECT_EQ(state().status, QStringLiteral("Opened Second"));
}

TEST_F(ResearchProjectsControllerTest, AProjectWithoutTitleOpensAsProject) {
    // The null title falls back to "Project" in the status line only. The title field stays empty,
    // so the fallback cannot be saved as if it had been typed.
    answer("GET", kBase + QStringLiteral("/{id}"), Response::json(Json{{"id", "p"}, {"title", nullptr}}));
    controller->open(QStringLiteral("p"));
    settle();
    EXPECT_EQ(state().status, QStringLiteral("Opened Project"));
    EXPECT_TRUE(state().field(ProjectField::title).isEmpty());
}

TEST_F(ResearchProjectsControllerTest, AReplyThatIsNoProjectKeepsTheOpenOne) {
    const std::string id = seedProject("Kept", "Problem");
    openSeeded(id);
    // Kept to compare with after each bad reply: the open project, its id and the form must all
    // stay as they were, although another id was asked for.
    const auto before = state().project;
    for (Response reply :
         {Response::json(parseJson("[1]")), Response::empty(200), Response::json(parseJson("\"x\""))}) {
        answer("GET", kBase + QStringLiteral("/{id}"), reply);
        controller->open(QStringLiteral("other"));
        settle();
        EXPECT_EQ(state().error, QString::fromUtf8(kNoProjectReplyMessage));
        EXPECT_EQ(state().project, before);
        EXPECT_EQ(state().selectedId, QString::fromStdString(id));
        EXPECT_EQ(state().field(ProjectField::problem), QStringLiteral("Problem"));
    }
}

TEST_F(ResearchProjectsControllerTest, AReloadKeepsUnsavedFramingEditsAndRefreshesTheRest) {
    const std::string id = seedProject("Title", "Old problem", "Old discipline");
    openSeeded(id);
    // From here the field differs from what was loaded, which marks it as an edit to keep. The
    // discipline stays untouched, so the reload may replace it.
    type(ProjectField::problem, QStringLiteral("My unsaved problem"));
    // Someone else changes the discipline meanwhile.
    test::waitFor(
        api().researchProjectsApi("/api/v1/research-projects/" + id, "PATCH", Json{{"discipline", "New discipline"}}));
    type(ProjectField::note, QStringLiteral("A note"));
    // Adding a note serves as the trigger, because it reloads the project afterwards. The reload
    // then has to decide field by field: the typed problem stays, and the discipline changes from
    // "Old discipline" to "New discipline".
    controller->addNote();
    settle();
    EXPECT_EQ(state().field(ProjectField::problem), QStringLiteral("My unsaved problem"));
    EXPECT_EQ(state().field(ProjectField::discipline), QStringLiteral("New discipline"));
    EXPECT_EQ(state().projectList("notes").size(), 1u);
}

// --- Create ---

TEST_F(ResearchProjectsControllerTest, CreateSendsOnlyTheTitleAndShowsTheNewFraming) {
    const std::string old = seedProject("Old", "Old problem", "Old discipline");
    openSeeded(old);
    // Only the title is typed over. The problem and discipline fields still hold the old project's
    // text, which must not slip into the new one; the request carries those members as empty
    // strings.
    type(ProjectField::title, QStringLiteral("  New study  "));
    const std::size_t from = logSize();
    controller->create();
    settle();
    // The new project is opened without a GET of its own: after the POST only the list is loaded
    // again.
    EXPECT_EQ(logged(from), (QStringList{QStringLiteral("POST ") + kBase, QStringLiteral("GET ") + kBase}));
    const Json sent = lastBody("POST", kBase);
    EXPECT_EQ(sent["title"], "New study");
    for (const char* key : {"discipline", "research_problem", "research_questions", "objectives"})
        EXPECT_EQ(sent[key], "");
    EXPECT_EQ(state().field(ProjectField::title), QStringLiteral("New study"));
    EXPECT_TRUE(state().field(ProjectField::problem).isEmpty());
    EXPECT_TRUE(state().field(ProjectField::discipline).isEmpty());
    EXPECT_NE(state().selectedId, QString::fromStdString(old));
    EXPECT_EQ(state().tab, QString::fromLatin1(kTabOverview));
    EXPECT_EQ(state().status, QStringLiteral("2 project(s)"));
    EXPECT_EQ(state().projects->size(), 2u);
    // The status went through "Created …" and the list load.
    std::vector<QString> statuses;
    // Drops repeats of the same status in a row. The "Created …" line is soon replaced by those of
    // the list load, so the final state no longer has it and only the snapshots can show it.
    for (const auto& s : snapshots) {
        if (statuses.empty() || statuses.back() != s.status) statuses.push_back(s.status);
    }
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), QStringLiteral("Created New study")), statuses.end());
}

TEST_F(ResearchProjectsControllerTest, CreateWithABlankTitleSendsNothing) {
    // Spaces and a tab count as blank. The refusal comes before any operation starts, so the
    // checks below need no settle().
    type(ProjectField::title, QStringLiteral(" \t "));
    const std::size_t from = logSize();
    controller->create();
    EXPECT_FALSE(state().busy);
    EXPECT_EQ(state().error, QString::fromUtf8(kEnterProjectTitleMessage));
    EXPECT_TRUE(logged(from).isEmpty());
}

TEST_F(ResearchProjectsControllerTest, CreatedWithoutTitleInTheReplyNamesTheTypedOne) {
    // The reply has an id but no title, so the status uses the typed one. The list answered next
    // is empty, yet "n1" stays selected: the selection does not depend on the project being
    // listed.
    answer("POST", kBase, Response::json(201, Json{{"id", "n1"}}));
    answer("GET", kBase, Response::json(Json{{"projects", Json::array()}}));
    type(ProjectField::title, QStringLiteral("Typed"));
    controller->create();
    settle();
    const bool named = std::any_of(snapshots.begin(), snapshots.end(), [](const ResearchProjectsState& s) {
        return s.status == QStringLiteral("Created Typed");
    });
    EXPECT_TRUE(named);
    EXPECT_EQ(state().selectedId, QStringLiteral("n1"));
}

// --- Save overview ---

TEST_F(ResearchProjectsControllerTest, SaveOverviewSendsTheTrimmedFramingAndClearsTheError) {
    const std::string id = seedProject("T");
    openSeeded(id);
    // The refused save leaves an error behind on purpose, so that the successful save further down
    // has one to clear.
    type(ProjectField::title, QStringLiteral(" "));
    controller->saveOverview();
    EXPECT_EQ(state().error, QString::fromUtf8(kEnterProjectTitleMessage));
    EXPECT_FALSE(state().busy);
    type(ProjectField::title, QStringLiteral(" Renamed "));
    // Trimming applies to what is sent, not to the form: "  Aim  " goes out as "Aim", and the
    // title field keeps its spaces.
    type(ProjectField::objectives, QStringLiteral("  Aim  "));
    controller->saveOverview();
    settle();
    const Json sent = lastBody("PATCH", kBase + u'/' + *state().selectedId);
    EXPECT_EQ(sent["title"], "Renamed");
    EXPECT_EQ(sent["objectives"], "Aim");
    EXPECT_EQ(state().status, QString::fromUtf8(kOverviewSavedStatus));
    EXPECT_FALSE(state().error);
    EXPECT_EQ(state().field(ProjectField::title), QStringLiteral(" Renamed ")) << "the fields keep their text";
}

// --- Notes and tasks ---

TEST_F(ResearchProjectsControllerTest, ADoublePressPostsOnceAndHoldsBusyThroughTheReload) {
    const std::string id = seedProject("T");
    openSeeded(id);
    const QString other = QString::fromStdString(seedProject("Other"));
    type(ProjectField::note, QStringLiteral("  First finding  "));
    // Clears the states from opening the project, so that the busy check at the end sees only this
    // press.
    snapshots.clear();
    const std::size_t from = logSize();
    controller->addNote();
    // The first call has already set busy, so this one is dropped, not queued. Otherwise the log
    // would show two POSTs for one note.
    controller->addNote();
    controller->open(other);  // tapped meanwhile: ignored
    settle();
    const QString path = kBase + u'/' + QString::fromStdString(id);
    EXPECT_EQ(logged(from).filter(QStringLiteral("POST")), QStringList{QStringLiteral("POST ") + path + "/notes"});
    EXPECT_EQ(lastBody("POST", path + "/notes"), (Json{{"title", "Note"}, {"content", "First finding"}}));
    EXPECT_TRUE(state().field(ProjectField::note).isEmpty());
    EXPECT_EQ(state().selectedId, QString::fromStdString(id));
    // Busy from the press to the end of the reload, in one stretch.
    bool seenIdle = false;
    ASSERT_GE(snapshots.size(), 2u);
    // The last snapshot is left out, since that is where busy ends. With three snapshots, 0 and 1
    // are checked; an idle one among them would mean that buttons were released between the POST
    // and the reload. The size check above keeps the loop from passing without looking at
    // anything.
    for (std::size_t i = 0; i + 1 < snapshots.size(); ++i) seenIdle = seenIdle || !snapshots[i].busy;
    EXPECT_FALSE(seenIdle);
}

TEST_F(ResearchProjectsControllerTest, AFailedNoteOrTaskStaysInItsFieldWithTheMessageShown) {
    const std::string id = seedProject("T");
    openSeeded(id);
    // The field may be cleared only after the backend has accepted the note; here it refuses, so
    // the typed text must still be there to send again.
    answer("POST", kBase + "/{id}/notes", Response::error(500, "boom", "Notes are down."));
    type(ProjectField::note, QStringLiteral("Keep me"));
    controller->addNote();
    settle();
    EXPECT_EQ(state().error, QStringLiteral("Notes are down."));
    EXPECT_EQ(state().field(ProjectField::note), QStringLiteral("Keep me"));

    answer("POST", kBase + "/{id}/tasks", Response::error(503, "down", "Tasks are down."));
    type(ProjectField::task, QStringLiteral("Revise"));
    controller->addTask();
    settle();
    EXPECT_EQ(state().error, QStringLiteral("Tasks are down."));
    EXPECT_EQ(state().field(ProjectField::task), QStringLiteral("Revise"));

    // The scripted failure was used up by the first press, so the same text now goes through.
    // Success also clears the earlier error and brings the new task in with the reload.
    controller->addTask();
    settle();
    EXPECT_EQ(lastBody("POST", kBase + u'/' + QString::fromStdString(id) + "/tasks"),
              (Json{{"title", "Revise"}, {"kind", "revision"}, {"status", "pending"}}));
    EXPECT_FALSE(state().error);
    EXPECT_EQ(state().projectList("tasks").size(), 1u);
}

TEST_F(ResearchProjectsControllerTest, BlankNotesAndTasksSendNothing) {
    openSeeded(seedProject("T"));
    type(ProjectField::note, QStringLiteral("   "));
    // A lone line break is blank too. Neither call may start an operation, so busy is checked
    // straight away.
    type(ProjectField::task, QStringLiteral("\n"));
    const std::size_t from = logSize();
    controller->addNote();
    controller->addTask();
    EXPECT_FALSE(state().busy);
    EXPECT_TRUE(logged(from).isEmpty());
}

// --- Runs ---

TEST_F(ResearchProjectsControllerTest, RunSendsTheToolTheContextSwitchAndTheInstruction) {
    const std::string id = seedProject("Study", "Sleep and memory");
    openSeeded(id);
    controller->pickTool(QStringLiteral("qx_abstract_writer"));
    controller->setAbstractStyle(QString::fromLatin1(kAbstractUnstructured));
    type(ProjectField::instruction, QStringLiteral("  Keep it short  "));
    // This tool takes no evidence. Comparing the whole body below, not single members, shows that
    // the filled field is left out.
    type(ProjectField::evidence, QStringLiteral("not sent"));
    controller->runTool();
    // The running line is set before runTool() returns and names the tool by its catalog name, not
    // by its id.
    EXPECT_EQ(state().status, QStringLiteral("Running Abstract Writer…"));
    settle();
    const Json sent = lastBody("POST", kBase + u'/' + QString::fromStdString(id) + "/execute");
    EXPECT_EQ(sent, (Json{{"app_id", "qx_abstract_writer"},
                          {"use_project_context", true},
                          {"inputs", {{"text", "Keep it short"}, {"abstract_style", "unstructured"}}}}));
    ASSERT_TRUE(state().resultText);
    // The result quotes the project's title, which shows that the context switch had an effect on
    // the backend's side.
    EXPECT_TRUE(state().resultText->contains(QStringLiteral("Project context: Study")));
    EXPECT_EQ(state().resultLabel, QStringLiteral("Abstract Writer"));
    EXPECT_EQ(state().status, QString::fromUtf8(kResultReadyStatus));
    EXPECT_EQ(state().tab, QString::fromLatin1(kTabRun));
    EXPECT_EQ(state().projectList("analyses").size(), 1u) << "the history shows the new analysis";
    EXPECT_TRUE(state().lastAnalysisId);

    // The same tool with the same inputs again: the backend now reports the run as reused, and the
    // status says so in place of the usual line.
    controller->runTool();
    settle();
    EXPECT_EQ(state().status, QString::fromUtf8(kDeduplicatedStatus));
}

TEST_F(ResearchProjectsControllerTest, ReviewerPairToolsNeedBothTextsAndSendThemAsThePair) {
    const std::string id = seedProject("T");
    openSeeded(id);
    const QString path = kBase + u'/' + QString::fromStdString(id) + "/execute";
    controller->pickTool(QStringLiteral("qx_response_to_reviewers"));
    type(ProjectField::instruction, QStringLiteral("Comments"));
    // Spaces count as missing, so the pair is incomplete and the run is refused with a message
    // before anything is sent.
    type(ProjectField::evidence, QStringLiteral("   "));
    const std::size_t from = logSize();
    controller->runTool();
    EXPECT_EQ(state().error, QString::fromUtf8(kReviewerPairMissingMessage));
    EXPECT_FALSE(state().busy);
    EXPECT_TRUE(logged(from).isEmpty());

    type(ProjectField::evidence, QStringLiteral("Evidence"));
    controller->runTool();
    settle();
    EXPECT_EQ(lastBody("POST", path)["inputs"],
              (Json{{"reviewer_comments", "Comments"}, {"revision_evidence", "Evidence"}, {"text", ""}}));
    // With the project context on, the inputs also carry an empty "text"; with it off, that member
    // is left out altogether. The comments and the evidence are sent the same way in both cases.
    controller->setUseProjectContext(false);
    controller->runTool();
    settle();
    EXPECT_EQ(lastBody("POST", path)["inputs"],
              (Json{{"reviewer_comments", "Comments"}, {"revision_evidence", "Evidence"}}));
    EXPECT_EQ(lastBody("POST", path)["use_project_context"], false);
}

TEST_F(ResearchProjectsControllerTest, TheStandInRefusesAReviewerPairRunWithoutBoth) {
    const std::string id = seedProject("T");
    try {
        test::waitFor(api().researchProjectsApi(
            "/api/v1/research-projects/" + id + "/execute", "POST",
            Json{{"app_id", "qx_reviewer_response_drafter"}, {"inputs", {{"reviewer_comments", "c"}}}}));
        FAIL() << "the run should be refused";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.statusCode(), 422);
        EXPECT_EQ(error.code(), "app_input_invalid");
    }
}

TEST_F(ResearchProjectsControllerTest, ResultTextComesFromTheFirstUsableMember) {
    struct Case {
        const char* reply;
        std::optional<QString> text;
        const char* status;
    };
    // The rows walk down the order of choice: the result's text, its content, a text inside that
    // content, then the analysis's result_text. A blank member is passed over, so "" followed by "
    // word  " gives "word". When nothing is left there is no text at all, not an empty one, and
    // the status says so. A reused run has its own status even though it has text.
    const std::vector<Case> cases = {
        {R"({"result": {"text": "", "content": "  word  "}})", QStringLiteral("word"), kResultReadyStatus},
        {R"({"result": {"content": {"text": " inner "}}})", QStringLiteral("inner"), kResultReadyStatus},
        {R"({"result": 3, "analysis": {"id": 7, "result_text": "from history"}})", QStringLiteral("from history"),
         kResultReadyStatus},
        {R"({"result": {"text": "  "}, "analysis": {}})", std::nullopt, kNoResultTextStatus},
        {R"([1, 2])", std::nullopt, kNoResultTextStatus},
        {R"({"result": {"text": "t"}, "deduplicated": true})", QStringLiteral("t"), kDeduplicatedStatus},
    };
    openSeeded(seedProject("T"));
    for (const Case& c : cases) {
        answer("POST", kBase + "/{id}/execute", Response::json(parseJson(c.reply)));
        controller->runTool();
        settle();
        EXPECT_EQ(state().resultText, c.text) << c.reply;
        EXPECT_EQ(state().status, QString::fromUtf8(c.status)) << c.reply;
        EXPECT_EQ(state().tab, QString::fromLatin1(kTabRun));
    }
    // The third row set an analysis id of 7. The later replies have none, so it must be gone; a
    // kept id would tie a saved output to the wrong run.
    EXPECT_EQ(state().lastAnalysisId, std::nullopt);
}

TEST_F(ResearchProjectsControllerTest, ARunFailureClearsTheRunningLineAndShowsTheLlmText) {
    openSeeded(seedProject("T"));
    // This makes the backend refuse the run for want of a language model. That case is shown in
    // the app's own words, while the plain 500 further down shows the message from the reply.
    server->settings().llmNotConfigured = true;
    controller->pickTool(QStringLiteral("qx_grant_proposal_developer"));
    controller->runTool();
    settle();
    EXPECT_EQ(state().error, QString::fromUtf8(kProjectLlmUnavailable));
    EXPECT_TRUE(state().status.isEmpty());
    EXPECT_FALSE(state().resultText);

    // The setting above is still on, but the scripted answer comes first, so this run fails with
    // its own error.
    answer("POST", kBase + "/{id}/execute", Response::error(500, "boom", "Run failed."));
    controller->pickTool(QStringLiteral("qx_scientific_proofread"));
    controller->runTool();
    settle();
    EXPECT_EQ(state().error, QStringLiteral("Run failed."));
}

TEST_F(ResearchProjectsControllerTest, SaveOutputKeepsTheRunsToolWhateverIsChosenAfter) {
    const std::string id = seedProject("T");
    openSeeded(id);
    controller->pickTool(QStringLiteral("qx_scientific_proofread"));
    controller->runTool();
    settle();
    const QString analysis = state().lastAnalysisId.value_or(QString());
    // Changes the choice between the run and the save. The output must still be filed under the
    // tool that produced the text, so its id and title come from the run and not from the current
    // choice.
    controller->pickTool(QStringLiteral("qx_abstract_writer"));
    controller->saveOutput();
    settle();
    const Json sent = lastBody("POST", kBase + u'/' + QString::fromStdString(id) + "/outputs");
    EXPECT_EQ(sent["app_id"], "qx_scientific_proofread");
    EXPECT_EQ(sent["title"], "Approved: Scientific Proofread");
    EXPECT_EQ(sent["analysis_id"], analysis.toStdString());
    EXPECT_EQ(sent["content"], state().resultText->toStdString());
    EXPECT_EQ(state().tab, QString::fromLatin1(kTabOutputs));
    EXPECT_EQ(state().status, QString::fromUtf8(kOutputSavedStatus));
    EXPECT_EQ(state().projectList("outputs").size(), 1u);
}

TEST_F(ResearchProjectsControllerTest, SaveOutputWithoutAnalysisIdSendsAnEmptyOne) {
    const std::string id = seedProject("T");
    openSeeded(id);
    // This reply has a text but no analysis. The output can still be saved, and analysis_id is
    // then sent as an empty string.
    answer("POST", kBase + "/{id}/execute", Response::json(parseJson(R"({"result": {"text": "Loose"}})")));
    controller->runTool();
    settle();
    controller->saveOutput();
    settle();
    EXPECT_EQ(lastBody("POST", kBase + u'/' + QString::fromStdString(id) + "/outputs")["analysis_id"], "");
}

TEST_F(ResearchProjectsControllerTest, ClosingDuringARunDropsItsReply) {
    const std::string id = seedProject("T");
    openSeeded(id);
    // Holds the reply back for 150 ms, which leaves time to destroy the controller while the run
    // is still open.
    server->script(ScriptRule::on("POST", kBase + "/{id}/execute").forNext(1).deliver(Delivery().withHeadDelay(150ms)));
    controller->runTool();
    ASSERT_TRUE(state().busy);
    // Taken after runTool() has returned, so the wait below counts on the request reaching the log
    // only later.
    const std::size_t from = logSize();
    // The same order as in TearDown(), which later resets both again without effect, as they are
    // already empty.
    recording.reset();
    controller.reset();
    ASSERT_TRUE(waitUntil([&] { return logSize() > from; }, 10s));
    // Waits longer than the 150 ms delay, so the late reply has time to arrive and a reload caused
    // by it would show up in the log.
    processEventsFor(300ms);
    // The run reached the backend, but no reload followed it.
    EXPECT_EQ(logged(from),
              QStringList{QStringLiteral("POST ") + kBase + u'/' + QString::fromStdString(id) + "/execute"});
}

// --- Uploads ---

TEST_F(ResearchProjectsControllerTest, UploadsGoToTheAreaAndKindOfTheirLowerCasedExtension) {
    struct Case {
        const char* name;
        const char* area;
        const char* kind;
    };
    // The mixed case in "Data.XLSX" and "paper.PDF" checks that the extension is compared in lower
    // case. The two table formats go to the sheets area as datasets, the other two to the reader
    // as papers.
    const std::vector<Case> cases = {{"Data.XLSX", "sheets", "dataset"},
                                     {"table.csv", "sheets", "dataset"},
                                     {"paper.PDF", "reader", "paper"},
                                     {"notes.txt", "reader", "paper"}};
    const std::string id = seedProject("T");
    openSeeded(id);
    for (const Case& c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each file gets the same bytes, whatever its name, so the area and kind can only follow
        // from the extension.
        file.write("a,b\n1,2\n");
        file.close();
        dialogs->answerWith(path);
        const std::size_t from = logSize();
        controller->uploadDocument();
        settle();
        const QStringList sent = logged(from);
        // One upload takes three requests: the import into the area, the POST that attaches the
        // document to the project, and the reload that shows it.
        ASSERT_EQ(sent.size(), 3) << sent.join(u'|').toStdString();
        EXPECT_EQ(sent[0], QStringLiteral("POST /api/v1/") + c.area + "/import");
        EXPECT_EQ(lastBody("POST", kBase + u'/' + QString::fromStdString(id) + "/documents")["kind"], c.kind);
        // Only the comparison uses lower case; the status keeps the name as it is on disk, as in
        // "Attached Data.XLSX".
        EXPECT_EQ(state().status, QStringLiteral("Attached ") + c.name);
        EXPECT_FALSE(state().error);
    }
    // The documents add up over the loop, as the four uploads go to the same project.
    EXPECT_EQ(state().projectList("documents").size(), cases.size());
    ASSERT_FALSE(dialogs->requests().empty());
    EXPECT_EQ(dialogs->requests().front().groups.front().label, QString::fromLatin1(kResearchFilesLabel));
}

TEST_F(ResearchProjectsControllerTest, ACancelledDialogUploadsNothing) {
    openSeeded(seedProject("T"));
    dialogs->answerCancel();
    // Holds the line left by opening the project. Cancelling must not replace it with an upload
    // status or empty it.
    const QString before = state().status;
    const std::size_t from = logSize();
    controller->uploadDocument();
    settle();
    EXPECT_TRUE(logged(from).isEmpty());
    EXPECT_EQ(state().status, before);
}

// A failure on this computer (here the file dialog's) is told in the runner's words for it, not
// as a reply that could not be read.
TEST_F(ResearchProjectsControllerTest, AFailureOnThisComputerIsNoUnreadableReply) {
    openSeeded(seedProject("T"));
    // Throws a standard exception from inside the dialog, before any request is made, so there is
    // no reply to blame. Its own text is not shown either; the general message takes its place,
    // and the project stays open.
    dialogs->onRequest = [](const FakeFileDialogService::Request&) {
        throw std::runtime_error("The dialog channel failed.");
    };
    controller->uploadDocument();
    settle();
    EXPECT_EQ(state().error, QString::fromUtf8(kOperationFailedMessage));
    EXPECT_TRUE(state().hasOpenProject());
}

// --- Tool choice ---

TEST_F(ResearchProjectsControllerTest, CategoryAndToolChoiceFollowEachOther) {
    controller->pickTool(QStringLiteral("qx_scientific_proofread"));
    // The chosen tool is not among the grant tools, so the choice moves to the first one in that
    // category.
    controller->pickCategory(ProjectToolCategory::grants);
    EXPECT_EQ(state().appId, projectToolsFor(ProjectToolCategory::grants).front().id);
    const QString grant = state().appId;
    // Widening to all categories still includes the chosen tool, so the choice stays.
    controller->pickCategory(ProjectToolCategory::all);
    EXPECT_EQ(state().appId, grant);
    controller->pickTool(QStringLiteral("qx_scientific_proofread"));
    EXPECT_EQ(state().category, ProjectToolCategory::all);
    // Proofreading belongs to the writing category, so narrowing to it keeps the tool instead of
    // jumping to the first in the list.
    controller->pickCategory(ProjectToolCategory::writing);
    EXPECT_EQ(state().appId, QStringLiteral("qx_scientific_proofread"));
    controller->pickCategory(ProjectToolCategory::grants);
    // The other direction: a tool from outside the current category is picked. The category falls
    // back to all instead of moving to the tool's own, so the chosen tool stays within the list on
    // show.
    controller->pickTool(QStringLiteral("qx_scientific_proofread"));
    EXPECT_EQ(state().category, ProjectToolCategory::all);
}

}  // namespace
}  // namespace quillon::test
