/*
 * Converts text between UTF-8 and UTF-16, reduces it to a comparable form, and sorts window
 * classes and process names into kinds. Both converters decode one code point at a time and pass
 * it to an append helper, so malformed input costs a replacement character and never fails the
 * call. sameSelectionText chains conversion, trimming and normalisation. No state is kept between
 * calls.
 */
#include "host/logic/selection/selection_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace quillon::host {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Trusts the caller to pass a code point that is no surrogate and at most U+10FFFF. U+20AC takes
// the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // The remaining 20 bits are split into two halves of ten: U+1F600 leaves 0xF600, which
        // gives D83D DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
    }
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

char16_t asciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

std::u16string lowerAscii(std::u16string_view text) {
    std::u16string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

// Tab, LF and CR fall in the gaps between these ranges and so survive.
bool isStrippedControl(char16_t c) {
    return c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F);
}

}  // namespace

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // falls through to the replacement branch.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t cp = 0;
        // The smallest code point that needs this length. C0 80 decodes to 0, below 0x80, and is
        // refused as an overlong form.
        char32_t minimum = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
            minimum = 0x10000;
        }
        // Length is still 0 for a stray continuation byte or a lead of F8 and above. A sequence
        // cut off by the end of the text fails here, before the loop could index past it.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = isContinuation(next);
            cp = (cp << 6) | (next & 0x3F);
        }
        // Well-formed bits can still name no character: F4 90 80 80 decodes to 0x110000, and ED A0
        // 80 to the surrogate D800.
        if (valid && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
        if (valid) {
            appendUtf16(out, cp);
            i += length;
        } else {
            appendUtf16(out, kReplacement);
            // The continuation bytes behind a bad lead are skipped with it, so a broken sequence
            // yields one replacement instead of one per byte: E2 82 41 becomes U+FFFD and "A".
            ++i;
            while (i < text.size() && isContinuation(static_cast<unsigned char>(text[i]))) ++i;
        }
    }
    return out;
}

std::string cutUtf8(std::string text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // Reading text[end] stays in bounds because the text is longer than maxBytes here. Cutting 61
    // E2 82 AC at 2 lands on 82, steps back to E2 at index 1 and keeps only 61.
    std::size_t end = maxBytes;
    // Step back to the lead byte of the character that straddles the limit (or starts right at
    // it); everything before that lead byte is whole characters.
    while (end > 0 && isContinuation(static_cast<unsigned char>(text[end]))) --end;
    text.resize(end);
    return text;
}

std::u16string trimTrailingBreaks(std::u16string text) {
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == 0x07)) {
        text.pop_back();
    }
    return text;
}

std::u16string normalizeForCompare(std::u16string_view text) {
    const std::u16string trimmed = trimTrailingBreaks(std::u16string(text));
    std::u16string out;
    out.reserve(trimmed.size());
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i];
        if (c == u'\r') {
            out.push_back(u'\n');
            // Consumes the LF of a CR LF pair so that it counts as one break; CR LF CR between two
            // letters becomes two LFs.
            if (i + 1 < trimmed.size() && trimmed[i + 1] == u'\n') ++i;
        } else if (!isStrippedControl(c)) {
            out.push_back(c);
        }
    }
    return out;
}

bool sameSelectionText(std::string_view a, std::string_view b) {
    // Malformed bytes are already U+FFFD when compared, so two texts that differ only in which bad
    // byte they hold can count as the same.
    return normalizeForCompare(toUtf16(a)) == normalizeForCompare(toUtf16(b));
}

bool isEditLikeClass(std::u16string_view className) {
    const std::u16string lower = lowerAscii(className);
    // The plain class must match whole, while rich edit is found as a substring, so names with a
    // version suffix such as "RICHEDIT50W" match.
    return lower == u"edit" || lower.find(u"richedit") != std::u16string::npos;
}

bool isRichEditClass(std::u16string_view className) {
    return lowerAscii(className).find(u"richedit") != std::u16string::npos;
}

bool isConsoleClass(std::u16string_view className) {
    // Unlike the edit classes, these are compared with their exact letter case.
    return className == u"ConsoleWindowClass" || className == u"CASCADIA_HOSTING_WINDOW_CLASS";
}

std::string imageFileName(std::u16string_view imagePath) {
    const std::size_t slash = imagePath.find_last_of(u'\\');
    // A path without a backslash is taken whole; one that ends in a backslash gives an empty name.
    const std::u16string_view name =
        slash == std::u16string_view::npos ? imagePath : imagePath.substr(slash + 1);
    return toUtf8(lowerAscii(name));
}

// Expects a bare file name, as imageFileName returns it; a full path matches no entry and ends as
// "generic". Letter case does not matter.
std::string appKindForProcess(std::string_view processName) {
    struct Kind {
        std::string_view name;
        std::string_view kind;
    };
    // The size must follow the number of entries: too many do not compile, while too few leave
    // trailing entries with an empty name and kind.
    static constexpr std::array<Kind, 20> kKinds{{
        {"notepad.exe", "notepad"},       {"winword.exe", "word"},
        {"powerpnt.exe", "powerpoint"},   {"outlook.exe", "outlook"},
        {"olk.exe", "outlook"},           {"excel.exe", "excel"},
        {"chrome.exe", "browser"},        {"msedge.exe", "browser"},
        {"firefox.exe", "browser"},       {"brave.exe", "browser"},
        {"teams.exe", "teams"},           {"ms-teams.exe", "teams"},
        {"acrobat.exe", "pdf"},           {"acrord32.exe", "pdf"},
        {"foxitreader.exe", "pdf"},       {"foxitpdfreader.exe", "pdf"},
        {"sumatrapdf.exe", "pdf"},        {"nitropdf.exe", "pdf"},
        {"pdfxedit.exe", "pdf"},          {"pdfxceview.exe", "pdf"},
    }};
    std::string lower(processName);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
    // Keeps an empty process name from ever matching an unfilled table entry, which would return
    // an empty kind instead of "generic".
    if (!lower.empty()) {
        for (const Kind& entry : kKinds) {
            if (entry.name == lower) return std::string(entry.kind);
        }
    }
    return "generic";
}

std::uint64_t parseHandle(std::string_view text) {
    if (text.empty()) return 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number that does not fit, such as 18446744073709551616, is reported as out of range and
    // becomes 0 rather than a wrapped handle.
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

std::string formatHandle(std::uint64_t handle) { return std::to_string(handle); }

}  // namespace quillon::host
