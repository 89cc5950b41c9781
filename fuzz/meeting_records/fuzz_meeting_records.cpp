// The meeting record readers on arbitrary JSON: every reader takes any value without throwing
// (a wrong type falls back to its default), every number is clamped before it is converted, and
// the labels of whatever was read can be built. The input text is also tried as a meeting time
// and as a meeting id made into a file name, whose rules are checked.
#include "app/core/api/records/live_notes.h"
#include "app/features/meeting_notetaker/local_wav_copy.h"
#include "app/core/api/records/meeting_labels.h"
#include "app/core/api/records/meeting_output.h"
#include "app/core/api/records/meeting_record_reading.h"
#include "app/core/api/records/meeting_summary.h"
#include "app/core/api/records/transcript_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace quillon;

void readAll(const Json& value) {
    const MeetingSummary meeting = MeetingSummary::fromJson(value);
    if (meeting.segmentCount < 0) std::abort();
    (void)meeting.savedDetail();
    (void)meetingStatusLabel(meeting.status);
    for (const TranscriptLine& line : {TranscriptLine::fromLiveFrame(value), TranscriptLine::fromSavedSegment(value)}) {
        if (line.startMs < 0) std::abort();
        (void)line.stamp();
    }
    const LiveNotes notes = LiveNotes::fromJson(value);
    for (const Json& decision : notes.decisions) {
        if (!decision.is_object()) std::abort();
    }
    (void)MeetingOutput::fromJson(value);
}

// The rules a file name made from a meeting id must keep.
void checkFileName(const QString& id) {
    const QString name = safeMeetingFileName(id);
    if (name.isEmpty() || name.size() > 120 || name.startsWith(u'.') || name.endsWith(u'.')) std::abort();
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                          u == '_' || u == '.';
        if (!kept) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const QString asText = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (const auto time = parseMeetingTime(asText)) {
        if (!time->isValid()) std::abort();
        (void)formatMeetingWhen(*time);
        (void)defaultMeetingTitle(*time);
    }
    checkFileName(asText);

    Json value;
    try {
        value = parseJson(text);
    } catch (const JsonFormatError&) {
        return 0;
    }
    readAll(value);
    // A list reply holds the records one level down, and notes hold their content in a member.
    if (value.is_array() || value.is_object()) {
        for (const Json& item : value) readAll(item);
    }
    return 0;
}
