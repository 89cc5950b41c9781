/*
 * Feeds each byte through the UTF-8 check, then adds it to the held line or ends that line. The
 * state lives in members between calls, so a chunk may stop anywhere. When feed() throws partway,
 * the lines already cut remain in the caller's vector.
 */
#include "app/core/api/sse_line_parser.h"

#include "app/core/api/reply_text.h"
#include "app/core/kit/json.h"

#include <algorithm>

namespace quillon {

namespace {

[[noreturn]] void unreadable() { throw JsonFormatError(kUnreadableReplyMessage); }

}  // namespace

void SseLineParser::checkUtf8(unsigned char b) {
    if (_owed > 0) {
        if (b < _low || b > _high) unreadable();
        --_owed;
        // A narrowed range holds for the first continuation byte only. After E0 that byte must be
        // A0..BF, and the one after it may again be 80..BF.
        _low = 0x80;
        _high = 0xBF;
        return;
    }
    if (b < 0x80) return;
    if (b >= 0xC2 && b <= 0xDF) {
        _owed = 1;
    } else if (b == 0xE0) {
        _owed = 2;
        _low = 0xA0;
    } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
        _owed = 2;
    } else if (b == 0xED) {
        _owed = 2;
        _high = 0x9F;
    } else if (b == 0xF0) {
        _owed = 3;
        _low = 0x90;
    } else if (b >= 0xF1 && b <= 0xF3) {
        _owed = 3;
    } else if (b == 0xF4) {
        _owed = 3;
        _high = 0x8F;
    } else {
        unreadable();
    }
}

void SseLineParser::feed(std::string_view bytes, std::vector<std::string>& lines) {
    // Subtracting avoids an overflowing sum, and min keeps the difference from wrapping. At offset
    // 8388600, 8 more bytes pass and 9 throw before any is read.
    if (bytes.size() > kMaxStreamBytes - std::min(_offset, kMaxStreamBytes)) unreadable();
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        checkUtf8(b);
        ++_offset;
        if (b == '\n') {
            if (_afterCr) {
                _afterCr = false;  // the second half of "\r\n": that line has ended already
                continue;
            }
            lines.push_back(std::move(_line));
            _line.clear();
        } else if (b == '\r') {
            lines.push_back(std::move(_line));
            _line.clear();
            _afterCr = true;
        } else {
            _afterCr = false;
            if (_line.size() >= kMaxLineBytes) unreadable();
            _line.push_back(ch);
        }
    }
}

void SseLineParser::finish(std::vector<std::string>& lines) {
    if (_finished) return;
    // Set before the check below, so a call after a failed finish() does nothing.
    _finished = true;
    if (_owed > 0) unreadable();
    if (!_line.empty()) {
        lines.push_back(std::move(_line));
        _line.clear();
    }
}

}  // namespace quillon
