// Text helpers. Trimming removes white space as users see it: every Unicode White_Space
// character and U+FEFF (a byte-order mark pasted from another program), not only ASCII.
// Word splitting and the routing patterns use the `\s` set of ECMAScript expressions instead
// (isEcmaWhiteSpace, kEcmaWhiteSpaceClass). Pure functions, safe on any thread.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace quillon {

// Unicode White_Space and U+FEFF: the ECMAScript set below plus U+0085 (NEXT LINE).
bool isWhiteSpace(char32_t codePoint);

// `\s` of ECMAScript without the Unicode flag: its WhiteSpace (TAB, VT, FF, SP, NBSP, U+FEFF and
// the space separators) and LineTerminator (LF, CR, U+2028, U+2029) characters. Every member
// lies in the Basic Multilingual Plane, so a UTF-16 unit can be tested on its own.
bool isEcmaWhiteSpace(char32_t codePoint);

// The same set as a bracketed class for QRegularExpression patterns: PCRE's own `\s` is ASCII
// only.
inline constexpr char kEcmaWhiteSpaceClass[] =
    "[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]";

QString trimWhiteSpace(const QString& text);
// UTF-8 in, UTF-8 out; bytes that are not UTF-8 are left as they are.
std::string trimWhiteSpace(std::string_view utf8);

bool isBlank(const QString& text);

}  // namespace quillon
