#include "app/core/api/sse_event_decoder.h"

#include "app/core/api/reply_text.h"
#include "app/core/kit/text.h"

namespace quillon {

namespace {
constexpr std::string_view kDataField = "data:";
}

std::optional<Json> SseEventDecoder::decodeLine(std::string_view line) {
    if (line.substr(0, kDataField.size()) != kDataField) return std::nullopt;
    const std::string text = trimWhiteSpace(line.substr(kDataField.size()));
    if (text.empty()) return std::nullopt;
    Json value = parseReplyJson(text);
    if (!value.is_object()) return std::nullopt;
    return value;
}

void SseEventDecoder::decodeLines(std::vector<Json>& events) {
    // Lines already cut are decoded even when a later one fails, so the events before a broken
    // line still reach the reader in order, followed by the error.
    std::vector<std::string> lines = std::move(_pending);
    _pending.clear();
    for (const std::string& line : lines) {
        if (auto event = decodeLine(line)) {
            events.push_back(std::move(*event));
        }
    }
}

void SseEventDecoder::feed(std::string_view bytes, std::vector<Json>& events) {
    try {
        _lines.feed(bytes, _pending);
    } catch (...) {
        decodeLines(events);
        throw;
    }
    decodeLines(events);
}

void SseEventDecoder::finish(std::vector<Json>& events) {
    try {
        _lines.finish(_pending);
    } catch (...) {
        decodeLines(events);
        throw;
    }
    decodeLines(events);
}

}  // namespace quillon
