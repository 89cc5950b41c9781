// Reading a reply body as JSON or as text, in the charset its Content-Type names.
//
// A reply of type application/json without a charset is UTF-8; any other reply without one, or
// with a charset this build cannot decode, is Latin-1 (every byte is a character, so nothing is
// lost). Pure functions; any thread.
#pragma once

#include "app/core/kit/json.h"
#include "app/core/kit/reply_messages.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// The message of a reply nested deeper than kMaxJsonDepth.
std::string replyTooDeepMessage();
// The message of a reply whose body passed its bound of `maxBytes`.
std::string replyTooLargeMessage(qint64 maxBytes);

// The charset parameter of a Content-Type value, lower case, without quotes; empty when none.
QByteArray contentTypeCharset(const QByteArray& contentType);

// Strict decoding: nothing when the bytes are not valid in that charset.
std::optional<QString> decodeReplyText(const QByteArray& body, const QByteArray& contentType);
// Lossy decoding for error bodies: bad bytes become U+FFFD.
QString decodeReplyTextLossy(const QByteArray& body, const QByteArray& contentType);

// parseJson, with every way the text can fail to be JSON (a number too large for a double,
// "1e999", included) a JsonFormatError whose message is kUnexpectedPayloadMessage, and text
// nested deeper than kMaxJsonDepth a JsonDepthError with replyTooDeepMessage().
Json parseReplyJson(std::string_view text);

// A reply body as JSON; nothing for a body without a single character. A UTF-8 body (the usual
// case) is parsed where it lies, so a large reply is not copied on the way. Bytes that are not
// valid in the charset are a JsonFormatError kUnreadableReplyMessage, a body nested too deep an
// ApiException with replyTooDeepMessage(), the rest as parseReplyJson.
std::optional<Json> parseReplyBody(const QByteArray& body, const QByteArray& contentType);

}  // namespace quillon
