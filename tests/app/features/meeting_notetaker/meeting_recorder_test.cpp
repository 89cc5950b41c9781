// The meeting recorder as the shell sees it: showSetup brings the note-taker back to its set-up
// page unless a recording runs, and a disposed recorder tells nobody.
#include "app/features/meeting_notetaker/meeting_recorder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <vector>

namespace quillon {
namespace {

// Drives a recorder from a chosen starting state and records what it publishes to a listener. The
// table-driven test passes each starting state to the constructor, listens, calls showSetup and
// compares the whole list of published states, so an extra or missing publication fails as well as
// a wrong one. The other two tests cover the default state and the silence after dispose.
struct SetupCase {
    const char* name;
    // GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
    // bytes of the case.
    friend void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }
    MeetingRecorderState before;
    std::vector<MeetingRecorderState> published;
};

class MeetingRecorderShowSetup : public ::testing::TestWithParam<SetupCase> {};

TEST_P(MeetingRecorderShowSetup, PublishesTheSetupPageOnlyWhenNotRecording) {
    const SetupCase& c = GetParam();
    MeetingRecorder recorder(c.before);
    std::vector<MeetingRecorderState> seen;
    const auto handle = recorder.listen([&](const MeetingRecorderState& s) { seen.push_back(s); });
    recorder.showSetup();
    // An empty expected list also shows that listen does not replay the current state to a new
    // listener.
    EXPECT_EQ(seen, c.published);
}

// Leaving the workspace publishes a state with all other fields at their defaults, so the old
// "Notes saved." message goes too. While recording, the live page stays and nothing is published.
INSTANTIATE_TEST_SUITE_P(
    Meetings, MeetingRecorderShowSetup,
    ::testing::Values(
        SetupCase{"FromASavedMeeting",
                  {.page = QStringLiteral("workspace"), .message = QStringLiteral("Notes saved.")},
                  {{.page = QStringLiteral("setup")}}},
        SetupCase{"WhileRecordingNothingChanges",
                  {.page = QStringLiteral("live"), .recording = true, .busy = true},
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeetingRecorder, StartsIdleOnTheSetupPage) {
    const MeetingRecorder recorder;
    EXPECT_EQ(recorder.state().page, QStringLiteral("setup"));
    EXPECT_FALSE(recorder.state().recording);
    EXPECT_FALSE(recorder.state().busy);
}

TEST(MeetingRecorder, ADisposedRecorderPublishesNothing) {
    // This state is on the workspace and not recording, so showSetup would publish if the recorder
    // were not disposed first.
    MeetingRecorder recorder({.page = QStringLiteral("workspace")});
    int calls = 0;
    const auto handle = recorder.listen([&](const MeetingRecorderState&) { ++calls; });
    recorder.dispose();
    recorder.showSetup();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace quillon
