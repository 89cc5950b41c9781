// The recorder's saved-meeting operations against the stand-in over loopback.
#include "app/core/api/api_client.h"
#include "app/core/api/api_exception.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"
#include "tests/app/features/meeting_notetaker/meeting_backend_fixture.h"
#include "tools/backend/script_rule.h"

#include <gtest/gtest.h>

namespace quillon::test {
namespace {

using backend::Delivery;
using backend::Response;
using backend::ScriptRule;

// Runs the recorder's search, open, delete, patch and export calls against a scripted backend, and
// checks both the state they leave and the requests they send. Calling recorder() for the first
// time creates it and schedules a first list load, which goes out only once events are processed.
// Most tests therefore note logSize() before acting and read the log from there, often leaving
// list loads out. waitFor runs an asynchronous call to its end before the state is read.
struct SearchCase {
    const char* query;
    const char* target;
};

class MeetingSearchPath : public ::testing::TestWithParam<SearchCase> {};

TEST_P(MeetingSearchPath, EncodesTheQueryAsAFormComponent) {
    EXPECT_EQ(meetingListPath(QString::fromUtf8(GetParam().query)), GetParam().target);
}

// A blank becomes "+", so a real plus has to be sent as %2B. Non-ASCII text is encoded byte by
// byte in UTF-8, and "/" and "?" are escaped so that they cannot end the value. An empty query
// drops the q parameter altogether.
INSTANTIATE_TEST_SUITE_P(Queries, MeetingSearchPath,
                         ::testing::Values(SearchCase{"weekly sync", "/api/v1/meetings?q=weekly+sync"},
                                           SearchCase{"\xC3\xA4/?", "/api/v1/meetings?q=%C3%A4%2F%3F"},
                                           SearchCase{"", "/api/v1/meetings"},
                                           SearchCase{" a-b._~+", "/api/v1/meetings?q=+a-b._~%2B"}));

class SavedMeetings : public MeetingBackendTest {};

TEST_F(SavedMeetings, ASearchRequestsTheEncodedPath) {
    seedMeeting("Weekly sync");
    seedMeeting("Budget");
    const std::size_t from = logSize();
    test::waitFor(recorder().refreshMeetings(QStringLiteral("weekly sync")));
    // The search began in the step that made the recorder, so it is the first load as well.
    processEventsFor(50ms);
    EXPECT_EQ(listLoads(from), QStringList{QStringLiteral("GET /api/v1/meetings?q=weekly+sync")});
    ASSERT_EQ(recorder().state().meetings.size(), 1u);
    EXPECT_EQ(recorder().state().meetings[0].title, QStringLiteral("Weekly sync"));
}

TEST_F(SavedMeetings, TheRecorderLoadsTheListOnceRightAfterItsCreation) {
    seedMeeting("Weekly sync");
    seedMeeting("Budget");
    const std::size_t from = logSize();
    // This call creates the recorder. No events have run yet, so both the list and the log are
    // still empty.
    EXPECT_TRUE(recorder().state().meetings.empty());
    EXPECT_TRUE(listLoads(from).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return recorder().state().meetings.size() == 2; }));
    // The extra wait gives a mistaken second load time to show up in the log.
    processEventsFor(50ms);
    EXPECT_EQ(listLoads(from), QStringList{QStringLiteral("GET /api/v1/meetings")});
}

TEST_F(SavedMeetings, ADisposedRecorderLoadsNoList) {
    const std::size_t from = logSize();
    // The recorder is created and disposed before any event runs, so the scheduled first load must
    // be dropped when its turn comes.
    recorder().dispose();
    processEventsFor(50ms);
    EXPECT_TRUE(logged(from).isEmpty());
}

struct ListShape {
    const char* name;
    const char* reply;
    std::size_t count;
};

// The fixture already derives from a GoogleTest class, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ListReplyShapes : public MeetingBackendTest, public ::testing::WithParamInterface<ListShape> {};

TEST_P(ListReplyShapes, TakeOnlyAListOrAMeetingsList) {
    server->script(ScriptRule::on("GET", "/api/v1/meetings").answer(Response::json(parseJson(GetParam().reply))));
    test::waitFor(recorder().refreshMeetings());
    EXPECT_EQ(recorder().state().meetings.size(), GetParam().count);
    // A reply of another shape counts as an empty list and not as a failure, so the user sees no
    // message.
    EXPECT_TRUE(recorder().state().message.isEmpty());
}

// The 3 in the first list is not an object and is skipped, which leaves two meetings. An object
// counts only through its meetings member, so items gives none.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ListReplyShapes,
    ::testing::Values(ListShape{"list", R"([{"id":"a"},3,{"id":"b"}])", 2},
                      ListShape{"object", R"({"meetings":[{"id":"a"}]})", 1},
                      ListShape{"otherMember", R"({"items":[{"id":"a"}]})", 0}, ListShape{"text", R"("x")", 0},
                      ListShape{"null", "null", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavedMeetings, OnlyTheLatestSearchIsApplied) {
    seedMeeting("Alpha");
    seedMeeting("Beta");
    // Holds back only the next list reply, the one for "alpha", so the answer to the later "beta"
    // search arrives first.
    server->script(ScriptRule::on("GET", "/api/v1/meetings").forNext(1).deliver(Delivery{}.withHeadDelay(300ms)));
    bool firstDone = false;
    // The recorder and the flag are passed as parameters because the lambda object is gone once
    // the statement ends; captures would dangle when the coroutine resumes.
    runDetached([](MeetingRecorder& r, bool& done) -> QCoro::Task<> {
        co_await r.refreshMeetings(QStringLiteral("alpha"));
        done = true;
    }(recorder(), firstDone));
    test::waitFor(recorder().refreshMeetings(QStringLiteral("beta")));
    // The late "alpha" reply must have been handled before the checks below; otherwise they would
    // pass without testing that it is ignored. It also keeps firstDone alive until the coroutine
    // has written to it.
    ASSERT_TRUE(waitUntil([&] { return firstDone; }));
    ASSERT_EQ(recorder().state().meetings.size(), 1u);
    EXPECT_EQ(recorder().state().meetings[0].title, QStringLiteral("Beta"));
}

TEST_F(SavedMeetings, OpenLoadsFourPartsAndNotesTakeTheLastObject) {
    const QString id = seedMeeting("Review", 2);
    // The backend gives the notes as a list; n2 stands last and must win over n1.
    server->script(ScriptRule::on("GET", "/api/v1/meetings/{id}/notes")
                       .answer(Response::json(parseJson(R"([{"id":"n1","summary":"old"},{"id":"n2","summary":"new"}])"))));
    const std::size_t from = logSize();
    test::waitFor(recorder().openMeeting(id));
    const std::string base = "/api/v1/meetings/" + id.toStdString();
    // Comparing the whole list fixes the order of the requests as well as their number: meeting,
    // transcript, notes, outputs.
    EXPECT_EQ(loggedWithoutListLoads(from), (QStringList{QString::fromStdString("GET " + base), QString::fromStdString("GET " + base + "/transcript"),
                                         QString::fromStdString("GET " + base + "/notes"),
                                         QString::fromStdString("GET " + base + "/outputs")}));
    const MeetingRecorderState& s = recorder().state();
    EXPECT_EQ(s.page, QStringLiteral("workspace"));
    EXPECT_FALSE(s.busy);
    EXPECT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.notes.id, QStringLiteral("n2"));
    EXPECT_EQ(s.notes.summary, QStringLiteral("new"));
    EXPECT_EQ(s.tab, QStringLiteral("Transcript"));
}

TEST_F(SavedMeetings, AFailedOpenKeepsThePreviousPage) {
    const QString id = seedMeeting("Kept", 1);
    test::waitFor(recorder().openMeeting(id));
    // Scripted only after the first open has succeeded. A list is no meeting object, so the second
    // open has to fail.
    server->script(ScriptRule::on("GET", "/api/v1/meetings/{id}").answer(Response::json(parseJson("[1]"))));
    test::waitFor(recorder().openMeeting(QStringLiteral("other")));
    const MeetingRecorderState& s = recorder().state();
    EXPECT_FALSE(s.busy);
    // The failed open must leave the earlier meeting and its line in place, clear busy and report
    // a message.
    EXPECT_EQ(s.meeting->id, id);
    EXPECT_EQ(s.lines.size(), 1u);
    EXPECT_FALSE(s.message.isEmpty());
}

TEST_F(SavedMeetings, DeletingTheOpenMeetingReturnsToSetup) {
    const QString id = seedMeeting("Gone", 1);
    test::waitFor(recorder().openMeeting(id));
    // The meeting has to be open at this point, since only then does deleting it also reset the
    // page.
    EXPECT_TRUE(test::waitFor(recorder().deleteMeeting(id)));
    const MeetingRecorderState& s = recorder().state();
    EXPECT_EQ(s.page, QStringLiteral("setup"));
    EXPECT_FALSE(s.meeting.has_value());
    EXPECT_TRUE(s.lines.empty());
    EXPECT_EQ(s.message, QString::fromUtf8(kMeetingDeletedMessage));
}

TEST_F(SavedMeetings, DeletingAnotherMeetingKeepsThePage) {
    const QString open = seedMeeting("Open", 1);
    const QString other = seedMeeting("Other");
    test::waitFor(recorder().openMeeting(open));
    EXPECT_TRUE(test::waitFor(recorder().deleteMeeting(other)));
    EXPECT_EQ(recorder().state().page, QStringLiteral("workspace"));
    // Two meetings were seeded, so one left shows that the list was brought up to date after the
    // deletion.
    EXPECT_EQ(recorder().state().meetings.size(), 1u);
}

TEST_F(SavedMeetings, DeletingTheRecordedMeetingIsRefusedWithoutARequest) {
    MeetingSummary meeting;
    meeting.id = QStringLiteral("rec");
    // A fresh container replaces the fixture's before the first recorder() call, so the recorder
    // can start in a recording state without a real recording. Its own config override is needed
    // to reach the test server.
    container = std::make_unique<ProviderContainer>();
    container->overrideWithValue(appConfigProvider, std::make_shared<AppConfig>(baseUrl(), "quillon-test"));
    container->overrideWith<MeetingRecorder>(meetingRecorderProvider, [meeting](ProviderContainer& ref) {
        return std::make_shared<MeetingRecorder>(ref, MeetingRecorderState{.meeting = meeting, .recording = true});
    });
    const std::size_t from = logSize();
    // The refusal is reported as false together with a message, not as an exception.
    EXPECT_FALSE(test::waitFor(recorder().deleteMeeting(QStringLiteral("rec"))));
    EXPECT_EQ(recorder().state().message, QString::fromUtf8(kStopBeforeDeleteMessage));
    EXPECT_TRUE(loggedWithoutListLoads(from).isEmpty());
}

TEST_F(SavedMeetings, PatchNotesWithoutANotesIdSendsNothing) {
    const QString id = seedMeeting("No notes");
    test::waitFor(recorder().openMeeting(id));
    // Makes sure that the early return is what is tested: without a notes id there is no address
    // to send the change to.
    ASSERT_TRUE(recorder().state().notes.id.isEmpty());
    const std::size_t from = logSize();
    test::waitFor(recorder().patchNotes(Json::object(), false));
    EXPECT_TRUE(loggedWithoutListLoads(from).isEmpty());
}

TEST_F(SavedMeetings, HostileIdsTravelAsOneEncodedSegment) {
    const QString id = seedMeeting("Real", 1);
    test::waitFor(recorder().openMeeting(id));
    // The list and the open meeting's records name ids that would climb out of their path.
    const QString hostile = QStringLiteral("x/../../personal-apps/y");
    const std::size_t from = logSize();
    test::waitFor(recorder().deleteMeeting(hostile));
    // Percent-encoding leaves dots as they are, so an id of ".." cannot be made harmless that way;
    // the call is expected to throw.
    EXPECT_THROW(test::waitFor(recorder().patchSegment(QStringLiteral(".."), std::nullopt, QStringLiteral("t"))), ApiException);
    EXPECT_THROW(test::waitFor(recorder().patchOutput(hostile, QStringLiteral("c"))), ApiException);
    const QStringList log = loggedWithoutListLoads(from);
    // Stops the test here if nothing was logged, because the next line reads the first entry.
    ASSERT_FALSE(log.isEmpty());
    // Each slash in the id becomes %2F, so the dots between them stay inside one path segment.
    EXPECT_EQ(log[0], QStringLiteral("DELETE /api/v1/meetings/x%2F..%2F..%2Fpersonal-apps%2Fy"));
    for (const QString& line : log) {
        EXPECT_FALSE(line.contains(QStringLiteral("/../"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("personal-apps/"))) << line.toStdString();
    }
}

TEST_F(SavedMeetings, ExportWithoutAnOpenMeetingGivesNothing) {
    const std::size_t from = logSize();
    // With no meeting open there is no id to export, so the result is empty and no request goes
    // out.
    EXPECT_FALSE(test::waitFor(recorder().exportMeeting(QStringLiteral("docx"), QStringLiteral("transcript"))).has_value());
    EXPECT_TRUE(loggedWithoutListLoads(from).isEmpty());
}

}  // namespace
}  // namespace quillon::test
