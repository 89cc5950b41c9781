#include "app/features/meeting_notetaker/meeting_recorder.h"

#include <memory>

namespace quillon {

MeetingRecorder::MeetingRecorder(MeetingRecorderState initial) : _state(std::move(initial)) {}

MeetingRecorder::~MeetingRecorder() = default;

void MeetingRecorder::showSetup() {
    if (state().recording) return;
    _publish(state().copyWith({.page = QStringLiteral("setup"), .message = QString()}));
}

void MeetingRecorder::dispose() { _disposed = true; }

void MeetingRecorder::_publish(MeetingRecorderState next) {
    if (_disposed) return;
    _state.set(std::move(next));
}

const Provider<MeetingRecorder> meetingRecorderProvider(
    "meetingRecorderProvider", [](ProviderContainer&) { return std::make_shared<MeetingRecorder>(); },
    [](MeetingRecorder& recorder) { recorder.dispose(); });

}  // namespace quillon
