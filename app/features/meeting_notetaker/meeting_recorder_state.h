// MeetingRecorderState: the meeting note-taker's immutable state as the rest of the application
// reads it: the page the note-taker shows, its one hint line, and whether a recording runs, is
// paused, or the recorder is busy (starting a recording, opening a saved meeting, generating
// notes).
//
// Replaced as a whole by the MeetingRecorder on every change; the assistant view and the shell
// read it. A plain value; UI thread.
#pragma once

#include <QString>

#include <optional>

namespace quillon {

struct MeetingRecorderState {
    // "setup", "live" or "workspace".
    QString page = QStringLiteral("setup");
    // The hint line of the note-taker screen; empty for none.
    QString message = QString();
    bool recording = false;
    bool paused = false;
    bool busy = false;

    // The fields a copy changes; a field left empty keeps its value.
    struct Changes {
        std::optional<QString> page = std::nullopt;
        std::optional<QString> message = std::nullopt;
        std::optional<bool> recording = std::nullopt;
        std::optional<bool> paused = std::nullopt;
        std::optional<bool> busy = std::nullopt;
    };
    MeetingRecorderState copyWith(const Changes& changes) const;

    bool operator==(const MeetingRecorderState&) const = default;
};

}  // namespace quillon
