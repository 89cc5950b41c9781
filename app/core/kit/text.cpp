#include "app/core/kit/text.h"

namespace quillon {

bool isEcmaWhiteSpace(char32_t c) {
    switch (c) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
    case 0x0020: case 0x00A0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool isWhiteSpace(char32_t c) { return c == 0x0085 || isEcmaWhiteSpace(c); }

QString trimWhiteSpace(const QString& text) {
    // Every character in the set lies in the Basic Multilingual Plane, so UTF-16 units will do.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text.at(begin).unicode())) ++begin;
    while (end > begin && isWhiteSpace(text.at(end - 1).unicode())) --end;
    return text.mid(begin, end - begin);
}

namespace {

// Decodes the code point at `pos`; returns its length in bytes, or 0 if the bytes there are not
// well-formed UTF-8.
std::size_t decodeAt(std::string_view s, std::size_t pos, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    std::size_t len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
    if (len == 0 || b0 > 0xF4 || pos + len > s.size()) return 0;
    char32_t cp = b0 & (0x3F >> (len - 1));
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    out = cp;
    return len;
}

// Finds the start of the code point that ends just before `end`.
std::size_t startOfLast(std::string_view s, std::size_t end) {
    std::size_t pos = end - 1;
    while (pos > 0 && end - pos < 4 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
    return pos;
}

}  // namespace

std::string trimWhiteSpace(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        char32_t cp = 0;
        const std::size_t len = decodeAt(s, begin, cp);
        if (len == 0 || !isWhiteSpace(cp)) break;
        begin += len;
    }
    std::size_t end = s.size();
    while (end > begin) {
        const std::size_t start = startOfLast(s, end);
        char32_t cp = 0;
        const std::size_t len = decodeAt(s, start, cp);
        if (len == 0 || start + len != end || !isWhiteSpace(cp)) break;
        end = start;
    }
    return std::string(s.substr(begin, end - begin));
}

bool isBlank(const QString& text) { return trimWhiteSpace(text).isEmpty(); }

}  // namespace quillon
