// MeetingRecorder: the one meeting note-taker of the application, an observable holder of its
// MeetingRecorderState. The assistant view watches the state (the orb shows recording and busy);
// the shell controller reads it when the panel opens and brings the note-taker back to its
// set-up page with showSetup.
//
// This recorder does not record yet: it publishes the idle state it was made with and only
// moves between pages. Owned by the provider container (meetingRecorderProvider), which calls
// dispose(); UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/core/kit/provider_container.h"
#include "app/features/meeting_notetaker/meeting_recorder_state.h"

#include <functional>

namespace quillon {

class MeetingRecorder {
public:
    explicit MeetingRecorder(MeetingRecorderState initial = {});
    ~MeetingRecorder();
    MeetingRecorder(const MeetingRecorder&) = delete;
    MeetingRecorder& operator=(const MeetingRecorder&) = delete;

    const MeetingRecorderState& state() const { return _state.value(); }
    [[nodiscard]] ListenerHandle listen(std::function<void(const MeetingRecorderState&)> listener) {
        return _state.listen(std::move(listener));
    }

    // Back to the set-up page with no message, unless a recording runs (then nothing changes,
    // so a note-taker reopened during a recording stays on its live page). Never fails.
    void showSetup();

    // Later changes reach no listener.
    void dispose();
    bool disposed() const { return _disposed; }

private:
    void _publish(MeetingRecorderState next);

    Observable<MeetingRecorderState> _state;
    bool _disposed = false;
};

// The application's meeting recorder; disposed with the container.
extern const Provider<MeetingRecorder> meetingRecorderProvider;

}  // namespace quillon
