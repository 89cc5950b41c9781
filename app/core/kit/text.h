// Text helpers. Trimming removes white space as users see it: every Unicode White_Space
// character and U+FEFF (a byte-order mark pasted from another program), not only ASCII.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace quillon {

bool isWhiteSpace(char32_t codePoint);

QString trimWhiteSpace(const QString& text);
// UTF-8 in, UTF-8 out; bytes that are not UTF-8 are left as they are.
std::string trimWhiteSpace(std::string_view utf8);

bool isBlank(const QString& text);

}  // namespace quillon
