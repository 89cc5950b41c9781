#include "app/features/meeting_notetaker/meeting_recorder_state.h"

namespace quillon {

MeetingRecorderState MeetingRecorderState::copyWith(const Changes& changes) const {
    MeetingRecorderState next = *this;
    if (changes.page) next.page = *changes.page;
    if (changes.message) next.message = *changes.message;
    if (changes.recording) next.recording = *changes.recording;
    if (changes.paused) next.paused = *changes.paused;
    if (changes.busy) next.busy = *changes.busy;
    return next;
}

}  // namespace quillon
