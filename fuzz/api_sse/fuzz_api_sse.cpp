// The event-stream reader on arbitrary bytes. Beyond not crashing, the events and the outcome
// must not depend on where the network cuts the body: the input is decoded whole and again in
// pieces whose sizes come from its first bytes, and the two must agree.
#include "app/core/api/sse_event_decoder.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Outcome {
    std::vector<std::string> events;
    bool failed = false;
};

Outcome decode(std::string_view body, std::string_view sizes) {
    quillon::SseEventDecoder decoder;
    Outcome out;
    std::vector<quillon::Json> events;
    try {
        std::size_t pos = 0;
        std::size_t i = 0;
        while (pos < body.size()) {
            const std::size_t size =
                sizes.empty() ? body.size() : 1 + static_cast<unsigned char>(sizes[i++ % sizes.size()]) % 16;
            decoder.feed(body.substr(pos, size), events);
            pos += size;
        }
        decoder.finish(events);
    } catch (const quillon::JsonFormatError&) {
        out.failed = true;
    }
    for (const auto& e : events) {
        if (!e.is_object()) std::abort();
        out.events.push_back(quillon::toJsonText(e));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first byte says how many of the next bytes give the piece sizes; the rest is the body.
    const std::size_t count = std::min<std::size_t>(static_cast<unsigned char>(input[0]) % 8, size - 1);
    const std::string_view sizes = input.substr(1, count);
    const std::string_view body = input.substr(1 + count);
    const Outcome whole = decode(body, {});
    const Outcome pieces = decode(body, sizes.empty() ? std::string_view("\x00", 1) : sizes);
    if (whole.failed != pieces.failed || whole.events != pieces.events) std::abort();
    return 0;
}
