// SseEventDecoder: turns the body of a tool-run event stream into event objects.
//
// Only lines that begin with "data:" (lower case, at the very start) carry anything; the text
// after it, trimmed, is JSON. A JSON object is one event; any other JSON value is skipped; text
// that is not JSON throws JsonFormatError, as do bytes that are not UTF-8. Each "data:" line is
// one event: lines are not joined. Other field lines, comments and blank lines are skipped.
//
// Owned by the one stream reader that feeds it; pure (no event loop); any thread, one at a time.
#pragma once

#include "app/core/api/sse_line_parser.h"
#include "app/core/kit/json.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quillon {

class SseEventDecoder {
public:
    // Appends the events that `bytes` completes.
    void feed(std::string_view bytes, std::vector<Json>& events);
    // The body has ended: appends the event of a last line that had no line end.
    void finish(std::vector<Json>& events);

    // The event one line carries, if any.
    static std::optional<Json> decodeLine(std::string_view line);

private:
    void decodeLines(std::vector<Json>& events);

    SseLineParser _lines;
    std::vector<std::string> _pending;
};

}  // namespace quillon
