// SseLineParser: cuts the body of a server-sent event stream into lines as the bytes arrive.
//
// Lines end at "\n", "\r\n" or "\r"; a "\r" that ends one chunk and a "\n" that starts the next
// are one line end, so the lines never depend on where the network cut the body. The bytes are
// checked as UTF-8 on the way, across chunk boundaries: a broken sequence throws
// JsonFormatError, as does a sequence the body ends in the middle of. Line ends are ASCII and
// never occur inside a multi-byte sequence, so splitting before decoding is safe.
//
// Both what is held and what is read are bounded: a line longer than kMaxLineBytes, or a body
// longer than kMaxStreamBytes, throws JsonFormatError as soon as the bound is passed, so a
// backend that never sends a line end cannot make the client hold its whole body. The messages
// are the user's words; the byte offsets stay out of them.
//
// Owned by the one stream reader that feeds it; pure (no event loop); any thread, one at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class SseLineParser {
public:
    // Far above any event the backend sends (a whole result is one line of a few kilobytes).
    static constexpr std::size_t kMaxLineBytes = 1024 * 1024;
    // The longest tool-run body read; a run's text with its deltas and its result stays far
    // below it.
    static constexpr std::uint64_t kMaxStreamBytes = 8ull * 1024 * 1024;

    // Appends the lines that `bytes` completes to `lines` (without their line ends).
    void feed(std::string_view bytes, std::vector<std::string>& lines);
    // The body has ended: appends the last line when it had no line end.
    void finish(std::vector<std::string>& lines);

    // Bytes held for a line that has not ended yet.
    std::size_t pendingBytes() const { return _line.size(); }

private:
    void checkUtf8(unsigned char byte);

    std::string _line;
    bool _afterCr = false;
    bool _finished = false;
    // Continuation bytes still owed by the current UTF-8 sequence, and the range the next one
    // must fall in (narrower than 80..BF right after some lead bytes, which rules out overlong
    // forms, surrogates and code points past U+10FFFF).
    int _owed = 0;
    std::uint8_t _low = 0x80;
    std::uint8_t _high = 0xBF;
    std::uint64_t _offset = 0;
};

}  // namespace quillon
