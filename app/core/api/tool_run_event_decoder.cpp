/*
 * Sorts a stream event into a typed variant by its "event" text. The run id is read apart from the
 * kind, so an unknown kind still keeps it. Lookups by name go through member(), which yields
 * nothing for a value that is no object.
 */
#include "app/core/api/tool_run_event_decoder.h"

#include "app/core/api/records/record_reading.h"

namespace quillon {

namespace {

const char* const kDefaultFailureMessage = "Tool failed.";

std::optional<std::string> member(const Json& object, std::string_view key) {
    if (!object.is_object()) return std::nullopt;
    return textFormMember(object, key);
}

// A "result" object whose "text" is not null wins; else a top-level "text" that is not empty.
ToolRunFinal readFinal(const Json& event) {
    // find() is reached only for an event whose "event" member was read, so it is an object.
    const auto result = event.find("result");
    if (result != event.end() && result->is_object()) {
        // An empty text inside "result" still wins, while an empty top-level one is passed over.
        // The note is kept only together with the result's text.
        if (auto text = member(*result, "text")) return {std::move(text), member(*result, "note").value_or("")};
    }
    if (auto top = member(event, "text"); top && !top->empty()) return {std::move(top), {}};
    return {};
}

ToolRunEventKind readKind(const Json& event) {
    const std::string kind = member(event, "event").value_or("");
    if (kind == "delta") return ToolRunDelta{member(event, "text").value_or("")};
    if (kind == "result") return readFinal(event);
    if (kind == "error") {
        return ToolRunFailure{member(event, "message").value_or(kDefaultFailureMessage), member(event, "code")};
    }
    if (kind == "cancelled") return ToolRunStopped{};
    return ToolRunIgnored{};
}

}  // namespace

ToolRunEvent ToolRunEventDecoder::decode(const Json& event) {
    ToolRunEvent decoded{.runId = member(event, "run_id"), .kind = readKind(event)};
    if (decoded.runId && decoded.runId->empty()) decoded.runId.reset();
    return decoded;
}

}  // namespace quillon
