// Text rules shared by capture, validation and replacement: UTF-8/UTF-16 conversion, the byte
// limit of captured text, line-break trimming, the comparison that tells whether a selection is
// still the captured one, and the classification of window classes and executables.
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon::host {

// Captured text is cut to this many UTF-8 bytes.
inline constexpr std::size_t kMaxCapturedBytes = 100000;

// Invalid sequences (unpaired surrogates, bad UTF-8) become U+FFFD, as the system's own
// converters do.
std::string toUtf8(std::u16string_view text);
std::u16string toUtf16(std::string_view text);

// The longest prefix of `text` that is whole UTF-8 characters and at most `maxBytes` long.
std::string cutUtf8(std::string text, std::size_t maxBytes = kMaxCapturedBytes);

// Drops trailing CR, LF and BEL: Word ends a selection with its paragraph or cell mark.
std::u16string trimTrailingBreaks(std::u16string text);

// The form in which two selections are compared: trailing breaks trimmed, CR LF and CR turned
// into LF, and the control characters the application strips from captured text removed
// (U+0000-U+0008, U+000B, U+000C, U+000E-U+001F). The application sends captured text back in
// that stripped form, so a selection with Word's soft line breaks or cell marks must be compared
// the same way or it would always read as changed.
std::u16string normalizeForCompare(std::u16string_view text);
bool sameSelectionText(std::string_view a, std::string_view b);

// "edit" exactly, or anything containing "richedit", in any letter case.
bool isEditLikeClass(std::u16string_view className);
// Rich edit controls count a paragraph break as one position but hand out CR LF in their text.
bool isRichEditClass(std::u16string_view className);
bool isConsoleClass(std::u16string_view className);

// The lower-cased file name after the last backslash.
std::string imageFileName(std::u16string_view imagePath);
// "word", "powerpoint", "notepad", ... or "generic".
std::string appKindForProcess(std::string_view processName);

// An unsigned decimal window handle; 0 for anything else (empty, signs, letters, overflow).
std::uint64_t parseHandle(std::string_view text);
std::string formatHandle(std::uint64_t handle);

}  // namespace quillon::host
