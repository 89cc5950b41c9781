#include "app/core/api/reply_text.h"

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
    if (charset == "latin1" || charset == "iso8859-1" || charset == "us-ascii" ||
        charset == "ascii") {
        return QStringConverter::Latin1;
    }
    const auto encoding = QStringConverter::encodingForName(charset.constData());
    if (!encoding || *encoding == QStringConverter::System) {
        return QStringConverter::Latin1;
    }
    return *encoding;
}

}  // namespace

QByteArray contentTypeCharset(const QByteArray& contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        const qsizetype eq = part.indexOf('=');
        if (eq < 0 || part.left(eq).trimmed().toLower() != "charset") continue;
        QByteArray value = part.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
            value = value.mid(1, value.size() - 2);
        }
        return value.toLower();
    }
    return {};
}

Json parseReplyJson(std::string_view text) {
    try {
        return parseJson(text);
    } catch (const std::exception&) {
        throw JsonFormatError(kUnexpectedPayloadMessage);
    }
}

std::optional<QString> decodeReplyText(const QByteArray& body, const QByteArray& contentType) {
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
