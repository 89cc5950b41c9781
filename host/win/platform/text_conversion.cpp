/*
 * Converts in two passes through the Windows converters: a first call without a buffer returns the
 * length needed, and a second fills a string of that size. Empty input is turned away beforehand,
 * because the converters treat a length of zero as an error.
 */
#include "host/win/platform/text_conversion.h"

#include <windows.h>

#include <climits>

namespace quillon::host {

std::string ToUtf8(const wchar_t* text) {
    if (text == nullptr) {
        return {};
    }
    return ToUtf8(std::wstring_view(text));
}

std::string ToUtf8(std::wstring_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    // The explicit length keeps a terminator out of the count and lets embedded nulls through:
    // L"é" goes in as 1 unit and comes out as 2 bytes.
    const int length = static_cast<int>(text.size());
    const int needed = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        return {};
    }
    std::string result(static_cast<std::size_t>(needed), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, result.data(), needed, nullptr, nullptr) !=
        needed) {
        return {};
    }
    return result;
}

std::wstring ToUtf16(std::string_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    std::wstring result(static_cast<std::size_t>(needed), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, result.data(), needed) != needed) {
        return {};
    }
    return result;
}

}  // namespace quillon::host
