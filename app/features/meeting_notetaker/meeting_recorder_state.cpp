#include "app/features/meeting_notetaker/meeting_recorder_state.h"

namespace quillon {

namespace {

template <typename T>
void take(T& field, const std::optional<T>& change) {
    if (change) field = *change;
}

}  // namespace

MeetingRecorderState MeetingRecorderState::copyWith(const Changes& changes) const {
    MeetingRecorderState next = *this;
    take(next.page, changes.page);
    take(next.meetings, changes.meetings);
    if (changes.clearMeeting) {
        next.meeting.reset();
    } else if (changes.meeting) {
        next.meeting = changes.meeting;
    }
    take(next.lines, changes.lines);
    take(next.notes, changes.notes);
    take(next.outputs, changes.outputs);
    take(next.status, changes.status);
    take(next.elapsed, changes.elapsed);
    take(next.level, changes.level);
    take(next.message, changes.message);
    take(next.recording, changes.recording);
    take(next.paused, changes.paused);
    take(next.busy, changes.busy);
    take(next.tab, changes.tab);
    return next;
}

}  // namespace quillon
