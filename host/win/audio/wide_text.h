// UTF-16 ⇄ UTF-8 at the system boundary of the audio component. Lenient both ways: no text gives
// the empty string, and invalid sequences become U+FFFD instead of failing.
#pragma once

#include <string>

namespace quillon::host::audio {

std::string toUtf8(const wchar_t* text);
std::wstring toWide(const std::string& text);

}  // namespace quillon::host::audio
