// MeetingRecorderState: the meeting note-taker's immutable state: the page it shows, the saved
// meetings, the meeting being recorded or shown with its transcript, notes and generated
// documents, its status, the recorded time and input level, the one hint line, whether a
// recording runs or is paused, whether a start or a load is busy, and the selected tab of the
// saved-meeting page.
//
// Replaced as a whole by the MeetingRecorder on every change, always through copyWith; the
// assistant view and the shell read `recording` and `busy`. A plain value; UI thread.
#pragma once

#include "app/core/api/records/live_notes.h"
#include "app/core/api/records/meeting_output.h"
#include "app/core/api/records/meeting_summary.h"
#include "app/core/api/records/transcript_line.h"

#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace quillon {

struct MeetingRecorderState {
    // "setup", "live" or "workspace".
    QString page = QStringLiteral("setup");
    // The saved-meeting list.
    std::vector<MeetingSummary> meetings = {};
    // The meeting being recorded or shown.
    std::optional<MeetingSummary> meeting = std::nullopt;
    std::vector<TranscriptLine> lines = {};
    LiveNotes notes = {};
    std::vector<MeetingOutput> outputs = {};
    // "draft", "recording", "paused", "processing", "completed", "failed", or whatever the
    // backend sends.
    QString status = QStringLiteral("draft");
    // Recorded time with the pauses left out.
    std::chrono::microseconds elapsed = std::chrono::microseconds::zero();
    // Input level, 0 to 100.
    int level = 0;
    // The hint line of the note-taker screen; empty for none.
    QString message = QString();
    bool recording = false;
    bool paused = false;
    bool busy = false;
    // The selected tab of the saved-meeting page.
    QString tab = QStringLiteral("Transcript");

    // The fields a copy changes; a field left empty keeps its value. `meeting` can only be
    // emptied with clearMeeting, which wins over a meeting given alongside it.
    struct Changes {
        std::optional<QString> page = std::nullopt;
        std::optional<std::vector<MeetingSummary>> meetings = std::nullopt;
        std::optional<MeetingSummary> meeting = std::nullopt;
        std::optional<std::vector<TranscriptLine>> lines = std::nullopt;
        std::optional<LiveNotes> notes = std::nullopt;
        std::optional<std::vector<MeetingOutput>> outputs = std::nullopt;
        std::optional<QString> status = std::nullopt;
        std::optional<std::chrono::microseconds> elapsed = std::nullopt;
        std::optional<int> level = std::nullopt;
        std::optional<QString> message = std::nullopt;
        std::optional<bool> recording = std::nullopt;
        std::optional<bool> paused = std::nullopt;
        std::optional<bool> busy = std::nullopt;
        std::optional<QString> tab = std::nullopt;
        bool clearMeeting = false;
    };
    // The changes are moved in and only the fields kept are copied: a copy with new lines
    // copies the transcript once, not the old lines and then the new ones.
    MeetingRecorderState copyWith(Changes changes) const;

    bool operator==(const MeetingRecorderState&) const = default;
};

}  // namespace quillon
