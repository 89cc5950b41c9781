/*
 * Turns the raw bytes of a reply into text or JSON. encodingFor picks the charset, and the strict
 * decoder, the lossy decoder and parseReplyBody all go through it, so they agree on how a body is
 * read. parseReplyBody hands UTF-8 bytes straight to the parser and sends any other charset
 * through decodeReplyText first. Parse failures are rethrown on the way out with messages worded
 * for a reply.
 */
#include "app/core/api/reply_text.h"

#include "app/core/api/api_exception.h"

#include <QList>
#include <QStringDecoder>

namespace quillon {

namespace {

QByteArray mediaType(const QByteArray& contentType) {
    const qsizetype semicolon = contentType.indexOf(';');
    return (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
}

// The converter for a reply, or Latin-1 when the charset names none this build can decode.
QStringConverter::Encoding encodingFor(const QByteArray& contentType) {
    QByteArray charset = contentTypeCharset(contentType);
    if (charset.isEmpty()) {
        return mediaType(contentType) == "application/json" ? QStringConverter::Utf8
                                                            : QStringConverter::Latin1;
    }
    // ASCII is read as Latin-1 because the two agree on all bytes below 0x80.
    if (charset == "latin1" || charset == "iso8859-1" || charset == "us-ascii" ||
        charset == "ascii") {
        return QStringConverter::Latin1;
    }
    const auto encoding = QStringConverter::encodingForName(charset.constData());
    // System is the machine's own locale encoding, so the same reply would read differently from
    // one machine to the next.
    if (!encoding || *encoding == QStringConverter::System) {
        return QStringConverter::Latin1;
    }
    return *encoding;
}

}  // namespace

QByteArray contentTypeCharset(const QByteArray& contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    // Part 0 is the media type, so the search starts at 1. The first charset parameter decides:
    // text/html; Charset="UTF-8" gives utf-8.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        const qsizetype eq = part.indexOf('=');
        if (eq < 0 || part.left(eq).trimmed().toLower() != "charset") continue;
        QByteArray value = part.mid(eq + 1).trimmed();
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
            value = value.mid(1, value.size() - 2);
        }
        return value.toLower();
    }
    return {};
}

std::string replyTooDeepMessage() {
    return "The backend's reply is nested more than " + std::to_string(kMaxJsonDepth) +
           " levels deep.";
}

std::string replyTooLargeMessage(qint64 maxBytes) {
    constexpr qint64 kMebibyte = 1024 * 1024;
    // Integer division rounds down, so a bound of 1.5 MiB is shown as "1 MB".
    const std::string size = maxBytes >= kMebibyte ? std::to_string(maxBytes / kMebibyte) + " MB"
                                                   : std::to_string(maxBytes / 1024) + " KB";
    return "The backend's reply is larger than " + size + ", more than this app reads.";
}

Json parseReplyJson(std::string_view text) {
    try {
        return parseJson(text);
    } catch (const JsonDepthError&) {
        throw JsonDepthError(replyTooDeepMessage());
    } catch (const JsonFormatError&) {
        // The exception type stays the same and only the message changes, so callers can still
        // tell bad JSON from JSON nested too deep.
        throw JsonFormatError(kUnexpectedPayloadMessage);
    }
}

namespace {

// A reply too deep is the backend's fault, told as the client tells every unusable reply.
Json parseReplyJsonOrRefuse(std::string_view text) {
    try {
        return parseReplyJson(text);
    } catch (const JsonDepthError& error) {
        throw ApiException(error.what());
    }
}

}  // namespace

std::optional<Json> parseReplyBody(const QByteArray& body, const QByteArray& contentType) {
    if (encodingFor(contentType) != QStringConverter::Utf8) {
        const auto text = decodeReplyText(body, contentType);
        if (!text) throw JsonFormatError(kUnreadableReplyMessage);
        if (text->isEmpty()) return std::nullopt;
        return parseReplyJsonOrRefuse(text->toStdString());
    }
    // Checked before parsing, so that bad bytes are reported as unreadable and not as malformed
    // JSON.
    if (!body.isValidUtf8()) throw JsonFormatError(kUnreadableReplyMessage);
    std::string_view text(body.constData(), static_cast<std::size_t>(body.size()));
    // The decoder drops a leading byte-order mark, and so does this.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // substr stops at the end of a body shorter than the mark, which then simply compares unequal.
    // A body that is only the mark ends up empty and gives nothing.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    if (text.empty()) return std::nullopt;
    return parseReplyJsonOrRefuse(text);
}

std::optional<QString> decodeReplyText(const QByteArray& body, const QByteArray& contentType) {
    // Stateless makes a sequence cut off by the end of the body an error, where a stateful decoder
    // would wait for more bytes. hasError() is meaningful only once the decoded text has been
    // stored in the QString.
    QStringDecoder decoder(encodingFor(contentType), QStringConverter::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

QString decodeReplyTextLossy(const QByteArray& body, const QByteArray& contentType) {
    QStringDecoder decoder(encodingFor(contentType), QStringConverter::Flag::Stateless);
    return decoder.decode(body);
}

}  // namespace quillon
