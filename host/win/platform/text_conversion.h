// UTF-16 ↔ UTF-8 at the operating-system boundary. Conversions are strict: text that is not
// valid (an unpaired surrogate, a broken UTF-8 sequence) converts to nothing rather than to
// replacement characters. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace quillon::host {

// An absent, empty or invalid string gives the empty string.
std::string ToUtf8(const wchar_t* text);
std::string ToUtf8(std::wstring_view text);
// Invalid UTF-8 gives the empty string.
std::wstring ToUtf16(std::string_view text);

}  // namespace quillon::host
