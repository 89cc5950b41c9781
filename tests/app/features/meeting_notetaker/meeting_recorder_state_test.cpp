// The recorder state's copies: each given field replaces its value, the others stay, and only
// clearMeeting empties the meeting.
#include "app/features/meeting_notetaker/meeting_recorder_state.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using namespace std::chrono_literals;

// Checks the recorder state as a plain value: what a fresh one holds, and what copyWith makes of a
// set of changes. This helper builds a state in which each field but recording and paused differs
// from its default, so a copy that lost or reset one of them would compare unequal. The tests
// share nothing; each calls the helper anew and compares whole states, which also catches a change
// to a field the test does not name.
MeetingRecorderState populated() {
    return {.page = "workspace",
            .meetings = {MeetingSummary{.id = "m1"}, MeetingSummary{.id = "m2"}},
            .meeting = MeetingSummary{.id = "m1", .title = "Lab sync"},
            .lines = {TranscriptLine{.id = "s1", .text = "Hello"}},
            .notes = LiveNotes{.id = "n1", .summary = "Agreed.", .provisional = false},
            .outputs = {MeetingOutput{.id = "o1"}},
            .status = "completed",
            .elapsed = 62s,
            .level = 40,
            .message = "Notes saved.",
            .recording = false,
            .paused = false,
            .busy = true,
            .tab = "Notes"};
}

TEST(MeetingRecorderState, StartsOnTheSetupPageWithTheEmptyNotes) {
    const MeetingRecorderState state;
    EXPECT_EQ(state.page, QStringLiteral("setup"));
    EXPECT_TRUE(state.meetings.empty());
    EXPECT_FALSE(state.meeting.has_value());
    EXPECT_TRUE(state.lines.empty());
    // This alone would hold whatever LiveNotes defaults to, so the next two lines pin the defaults
    // that matter: provisional, and without an id.
    EXPECT_EQ(state.notes, LiveNotes{});
    EXPECT_TRUE(state.notes.provisional);
    EXPECT_TRUE(state.notes.id.isEmpty());
    EXPECT_TRUE(state.outputs.empty());
    EXPECT_EQ(state.status, QStringLiteral("draft"));
    EXPECT_EQ(state.elapsed, 0us);
    EXPECT_EQ(state.level, 0);
    EXPECT_TRUE(state.message.isEmpty());
    EXPECT_FALSE(state.recording || state.paused || state.busy);
    EXPECT_EQ(state.tab, QStringLiteral("Transcript"));
}

TEST(MeetingRecorderState, ACopyWithNothingGivenIsEqual) {
    EXPECT_EQ(populated().copyWith({}), populated());
}

TEST(MeetingRecorderState, EachGivenFieldReplacesItsValueAndTheRestStay) {
    const MeetingRecorderState before = populated();
    // An empty list and a null QString count as given values here, so they replace the old ones
    // and are not taken for "not given".
    const MeetingRecorderState after = before.copyWith({.meetings = std::vector<MeetingSummary>{},
                                                        .lines = std::vector<TranscriptLine>{},
                                                        .elapsed = 1500ms,
                                                        .message = QString(),
                                                        .recording = true,
                                                        .tab = QStringLiteral("Outputs")});
    // Starting from the old state and editing only the six given fields makes the comparison below
    // cover the untouched ones too.
    MeetingRecorderState expected = before;
    expected.meetings.clear();
    expected.lines.clear();
    expected.elapsed = 1500ms;
    // QString compares a null and an empty text as equal, so this matches the QString() given
    // above.
    expected.message.clear();
    expected.recording = true;
    expected.tab = QStringLiteral("Outputs");
    EXPECT_EQ(after, expected);
    EXPECT_EQ(after.meeting, before.meeting);
}

TEST(MeetingRecorderState, OnlyClearMeetingEmptiesTheMeetingAndItWinsOverAGivenOne) {
    const MeetingRecorderState before = populated();
    EXPECT_EQ(before.copyWith({.meeting = MeetingSummary{.id = "m2"}}).meeting->id, QStringLiteral("m2"));
    EXPECT_FALSE(before.copyWith({.clearMeeting = true}).meeting.has_value());
    // With both given, m2 is dropped and the result has no meeting.
    EXPECT_FALSE(before.copyWith({.meeting = MeetingSummary{.id = "m2"}, .clearMeeting = true}).meeting.has_value());
    const MeetingRecorderState cleared = before.copyWith({.clearMeeting = true});
    // A later copy that does not mention the meeting keeps it empty; m1 does not come back.
    EXPECT_EQ(cleared.copyWith({.status = QStringLiteral("draft")}).meeting, std::nullopt);
}

}  // namespace
}  // namespace quillon
