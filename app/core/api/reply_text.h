// Reading a reply body as text in the charset its Content-Type names.
//
// Reading a reply body as JSON or as text.
//
// A reply of type application/json without a charset is UTF-8; any other reply without one, or
// with a charset this build cannot decode, is Latin-1 (every byte is a character, so nothing is
// lost). Pure functions; any thread.
#pragma once

#include "app/core/kit/json.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

namespace quillon {

// The charset parameter of a Content-Type value, lower case, without quotes; empty when none.
QByteArray contentTypeCharset(const QByteArray& contentType);

// Strict decoding: nothing when the bytes are not valid in that charset.
std::optional<QString> decodeReplyText(const QByteArray& body, const QByteArray& contentType);
// Lossy decoding for error bodies: bad bytes become U+FFFD.
QString decodeReplyTextLossy(const QByteArray& body, const QByteArray& contentType);

// parseJson, with every way the text can fail to be JSON a JsonFormatError: a number too large
// for a double ("1e999") is one too, where the parser itself reports it as a range error.
Json parseReplyJson(std::string_view text);

}  // namespace quillon
