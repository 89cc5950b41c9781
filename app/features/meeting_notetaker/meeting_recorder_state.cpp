/*
 * Builds the next state out of the current one and a set of optional changes, moving what was
 * given and copying the rest.
 */
#include "app/features/meeting_notetaker/meeting_recorder_state.h"

namespace quillon {

namespace {

// Takes the optional by reference so that its value can be moved out; it is left holding a
// moved-from value, so each change is picked once.
template <typename T>
T pick(std::optional<T>& change, const T& current) {
    if (change) return std::move(*change);
    return current;
}

}  // namespace

MeetingRecorderState MeetingRecorderState::copyWith(Changes changes) const {
    std::optional<MeetingSummary> nextMeeting;
    // pick does not fit a field that is itself optional: an empty change means keep, so only the
    // flag can ask for none.
    if (!changes.clearMeeting) nextMeeting = changes.meeting ? std::move(changes.meeting) : meeting;
    return MeetingRecorderState{
        .page = pick(changes.page, page),
        .meetings = pick(changes.meetings, meetings),
        .meeting = std::move(nextMeeting),
        .lines = pick(changes.lines, lines),
        .notes = pick(changes.notes, notes),
        .outputs = pick(changes.outputs, outputs),
        .status = pick(changes.status, status),
        .elapsed = pick(changes.elapsed, elapsed),
        .level = pick(changes.level, level),
        .message = pick(changes.message, message),
        .recording = pick(changes.recording, recording),
        .paused = pick(changes.paused, paused),
        .busy = pick(changes.busy, busy),
        .tab = pick(changes.tab, tab),
    };
}

}  // namespace quillon
