/*
 * Maps one output object to a value using the shared lenient readers, so a malformed member
 * affects only its own field.
 */
#include "app/core/api/records/meeting_output.h"

#include "app/core/api/records/meeting_record_reading.h"

#include <limits>

namespace quillon {

// The int limits handed to clampedIntegerOr make the narrowing cast exact: 3000000000 becomes
// 2147483647, and the text "3" falls back to 1.
MeetingOutput MeetingOutput::fromJson(const Json& object) {
    return {.id = meetingTextOr(object, "id", QString()),
            .appId = meetingTextOr(object, "app_id", QString()),
            .content = meetingTextOr(object, "content", QString()),
            .stale = isExactly(object, "stale", true),
            .version = static_cast<int>(clampedIntegerOr(object, "version", std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max(), 1))};
}

}  // namespace quillon
