// TranscriptLine: one segment of a meeting's transcript: who spoke, what was said and when,
// measured from the start of the meeting. A line of the live stream may be interim, a
// provisional guess that the next transcript frame replaces.
//
// An immutable value with two builders, one per place the backend sends lines from: a
// "transcript" frame of the live meeting stream, and an element of a saved meeting's transcript
// list. Neither throws. The meeting recorder keeps the lines in its state; UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <QString>

#include <cstdint>

namespace quillon {

struct TranscriptLine {
    QString id = QString();
    QString text = QString();
    // Empty when the backend names no speaker.
    QString speakerLabel = QString();
    // Milliseconds from the start of the meeting; never negative.
    std::int64_t startMs = 0;
    bool interim = false;

    // A "transcript" frame: `segment_id` (default "interim"), `text`, `speaker`, `start_ms`, and
    // interim only when `interim` is exactly true. `end_ms` is not kept.
    static TranscriptLine fromLiveFrame(const Json& frame);
    // An element of the saved transcript list: `id`, `text`, `speaker_label`, `start_ms`; never
    // interim.
    static TranscriptLine fromSavedSegment(const Json& segment);

    // "62:05": whole minutes with at least two digits (not capped at 59), a colon and the
    // whole seconds of the minute.
    QString stamp() const;

    bool operator==(const TranscriptLine&) const = default;
};

}  // namespace quillon
