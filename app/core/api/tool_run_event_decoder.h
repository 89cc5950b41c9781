// ToolRunEventDecoder: what one event of a streamed tool run means, read once so that the run
// that consumes the stream switches on a type instead of on member texts.
//
// Members are taken in their text form (3 becomes "3"); a missing or null member is absent. An
// event that is no object, has no "event" or names a kind the client does not know decodes as
// ToolRunIgnored; only its run id still counts. Pure functions, any thread.
#pragma once

#include "app/core/kit/json.h"

#include <optional>
#include <string>
#include <variant>

namespace quillon {

// The next piece of the result; a missing "text" adds nothing.
struct ToolRunDelta {
    std::string text;
    bool operator==(const ToolRunDelta&) const = default;
};

// The final result. `text` absent: the text built from the pieces stands. `note` empty: no note.
struct ToolRunFinal {
    std::optional<std::string> text = std::nullopt;
    std::string note = {};
    bool operator==(const ToolRunFinal&) const = default;
};

// The run failed on the backend.
struct ToolRunFailure {
    std::string message;
    std::optional<std::string> code = std::nullopt;
    bool operator==(const ToolRunFailure&) const = default;
};

// The backend stopped the run.
struct ToolRunStopped {
    bool operator==(const ToolRunStopped&) const = default;
};

struct ToolRunIgnored {
    bool operator==(const ToolRunIgnored&) const = default;
};

using ToolRunEventKind = std::variant<ToolRunIgnored, ToolRunDelta, ToolRunFinal, ToolRunFailure, ToolRunStopped>;

struct ToolRunEvent {
    // Present only when the event carries a run id that is not empty.
    std::optional<std::string> runId = std::nullopt;
    ToolRunEventKind kind = ToolRunIgnored{};
    bool operator==(const ToolRunEvent&) const = default;
};

class ToolRunEventDecoder {
public:
    // Never throws for the shape of `event`.
    static ToolRunEvent decode(const Json& event);
};

}  // namespace quillon
