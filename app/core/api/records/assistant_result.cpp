/*
 * Turns the assistant's reply into its preview text and list of missing items, and type-checks
 * four further members whose values are dropped.
 */
#include "app/core/api/records/assistant_result.h"

#include "app/core/api/records/record_reading.h"

namespace quillon {

AssistantResult AssistantResult::fromJson(const Json& object) {
    AssistantResult r;
    r._previewText = stringOr(object, "preview_text", "");
    r._missing = stringListMember(object, "missing");
    checkString(object, "tool");
    for (const char* key : {"sends_email", "changes_calendar", "used_llm"}) {
        checkBool(object, key);
    }
    return r;
}

}  // namespace quillon
