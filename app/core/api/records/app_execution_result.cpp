/*
 * Reads a tool run's reply, taking the text from "text" first and from "content" only when that is
 * a string. Members without a getter are still type-checked, so one of the wrong type fails the
 * whole reading.
 */
#include "app/core/api/records/app_execution_result.h"

#include "app/core/api/records/record_reading.h"

namespace quillon {

AppExecutionResult AppExecutionResult::fromJson(const Json& object) {
    AppExecutionResult r;
    const auto contentIt = object.find("content");
    const bool hasContent = contentIt != object.end();
    // With "text" as "a" and "content" as "b" the result is "a", and "b" is dropped.
    if (auto text = optString(object, "text")) {
        r._text = std::move(*text);
    } else if (hasContent && contentIt->is_string()) {
        r._text = contentIt->get<std::string>();
    }
    if (hasContent && contentIt->is_object()) {
        r._content = *contentIt;
    }
    r._note = stringOr(object, "note", "");
    for (const char* key : {"app_id", "output_type", "model", "provider"}) {
        checkString(object, key);
    }
    (void)stringListMember(object, "allowed_actions");
    return r;
}

}  // namespace quillon
