/*
 * Builds transcript lines from two reply shapes that name the id and speaker differently, and
 * formats their start time. Both builders share startOf, so live and saved lines follow the same
 * rule for a bad start.
 */
#include "app/core/api/records/transcript_line.h"

#include "app/core/api/records/meeting_record_reading.h"

#include <algorithm>
#include <limits>

namespace quillon {

namespace {

// A negative start is a broken reply, not a time before the meeting.
std::int64_t startOf(const Json& object) {
    return clampedIntegerOr(object, "start_ms", 0, std::numeric_limits<std::int64_t>::max(), 0);
}

}  // namespace

TranscriptLine TranscriptLine::fromLiveFrame(const Json& frame) {
    // Frames without a segment id all get the same id, "interim".
    return {.id = meetingTextOr(frame, "segment_id", QStringLiteral("interim")),
            .text = meetingTextOr(frame, "text", QString()),
            .speakerLabel = meetingTextOr(frame, "speaker", QString()),
            .startMs = startOf(frame),
            .interim = isExactly(frame, "interim", true)};
}

TranscriptLine TranscriptLine::fromSavedSegment(const Json& segment) {
    return {.id = meetingTextOr(segment, "id", QString()),
            .text = meetingTextOr(segment, "text", QString()),
            .speakerLabel = meetingTextOr(segment, "speaker_label", QString()),
            .startMs = startOf(segment),
            .interim = false};
}

QString TranscriptLine::stamp() const {
    // startMs is a public member and may be set without startOf, so the floor is applied again
    // here.
    const std::int64_t ms = std::max<std::int64_t>(startMs, 0);
    // 3725000 ms gives 3725000 / 60000 = 62 minutes and 3725 % 60 = 5 seconds, so "62:05";
    // fractions of a second are cut, not rounded.
    return QStringLiteral("%1:%2")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace quillon
