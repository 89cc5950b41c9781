/*
 * Cuts a form upload into parts by searching the body for the boundary and reading the head that
 * follows each match. parse() checks size and media type, finds the opening delimiter and then
 * loops: delimiterAt() tells whether a match starts a part, closes the body or is plain content,
 * parseHead() reads the header lines, and makePart() takes the name and file name from them. The
 * helpers report bad input by throwing, so a caller gets the whole list of parts or none of it.
 */
#include "tools/backend/multipart_parser.h"

#include "tools/backend/route_error.h"

#include <QStringDecoder>

#include <utility>

namespace quillon::backend {

namespace {

const QByteArray kCrLf = "\r\n";

// Being noreturn, it lets callers use an index or dereference an optional right after their check,
// with no else branch.
[[noreturn]] void malformed(const std::string& message) {
    throw RouteError(400, "invalid_multipart", message);
}

bool isLinearSpace(char c) {
    return c == ' ' || c == '\t';
}

// A header value split into its leading value ("form-data", "multipart/form-data") and its
// parameters, names lower-cased, values unquoted. Nullopt when a quoted string never closes.
struct HeaderValue {
    QByteArray value;
    std::vector<std::pair<QByteArray, QByteArray>> params;

    // Stored names are lower case, so `name` must be too. Of a repeated parameter the first one
    // wins.
    std::optional<QByteArray> param(const QByteArray& name) const {
        for (const auto& [n, v] : params) {
            if (n == name) return v;
        }
        return std::nullopt;
    }
};

// Semicolons inside quotes do not split: `form-data; name="a;b"` gives the value "form-data" and
// the parameter name = a;b.
std::optional<HeaderValue> parseHeaderValue(const QByteArray& text) {
    HeaderValue out;
    qsizetype at = text.indexOf(';');
    out.value = (at < 0 ? text : text.left(at)).trimmed().toLower();
    if (at < 0) return out;
    const qsizetype n = text.size();
    // Each round begins on the ';' that ended the previous one, so the loop moves on even over
    // empty parameters such as ";;".
    while (at < n) {
        while (at < n && (text[at] == ';' || isLinearSpace(text[at]))) ++at;
        if (at >= n) break;
        const qsizetype nameStart = at;
        while (at < n && text[at] != '=' && text[at] != ';') ++at;
        const QByteArray name = text.mid(nameStart, at - nameStart).trimmed().toLower();
        QByteArray value;
        if (at < n && text[at] == '=') {
            ++at;
            while (at < n && isLinearSpace(text[at])) ++at;
            if (at < n && text[at] == '"') {
                ++at;
                bool closed = false;
                while (at < n) {
                    const char c = text[at++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    // A backslash makes the next character literal, so `a\"b` yields a"b and the
                    // inner quote does not end the string.
                    if (c == '\\' && at < n) {
                        value.append(text[at++]);
                    } else {
                        value.append(c);
                    }
                }
                // Text between the closing quote and the next ';' is dropped.
                if (!closed) return std::nullopt;
                while (at < n && text[at] != ';') ++at;
            } else {
                const qsizetype valueStart = at;
                while (at < n && text[at] != ';') ++at;
                value = text.mid(valueStart, at - valueStart).trimmed();
            }
        }
        // A parameter without '=' is kept with an empty value; one without a name, as in "=x", is
        // left out.
        if (!name.isEmpty()) out.params.emplace_back(name, value);
    }
    return out;
}

// Only the three escapes that form encoders write for characters a header cannot carry.
QByteArray decodeFormEscapes(const QByteArray& value) {
    if (!value.contains('%')) return value;
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // The bound makes sure both digits exist: in "a%22" the '%' is at 1, the size is 4, and 1
        // + 2 < 4 holds.
        if (value[i] == '%' && i + 2 < value.size()) {
            // Upper-casing lets "%0d" match as well. Other escapes stay as written, so "%20"
            // remains three characters.
            const QByteArray code = value.mid(i + 1, 2).toUpper();
            if (code == "22" || code == "0D" || code == "0A") {
                out.append(static_cast<char>(code.toInt(nullptr, 16)));
                i += 2;
                continue;
            }
        }
        out.append(value[i]);
    }
    return out;
}

QString utf8Text(const QByteArray& bytes, const char* what) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder works only when its result is converted to QString, so this line must come
    // before hasError() is asked.
    const QString text = decoder(bytes);
    if (decoder.hasError()) malformed(std::string("The part's ") + what + " is not valid UTF-8.");
    return text;
}

// RFC 5987: charset'language'percent-encoded; UTF-8 and ISO-8859-1 are the charsets it names.
std::optional<QString> decodeExtendedValue(const QByteArray& value) {
    // For "UTF-8''a%20b.txt" the quotes are at 5 and 6, the charset is the text before 5, and the
    // bytes from 7 on decode to "a b.txt". The language between the quotes is ignored.
    const qsizetype first = value.indexOf('\'');
    const qsizetype second = first < 0 ? -1 : value.indexOf('\'', first + 1);
    if (second < 0) return std::nullopt;
    const QByteArray charset = value.left(first).toLower();
    const QByteArray bytes = QByteArray::fromPercentEncoding(value.mid(second + 1));
    if (charset == "utf-8") return utf8Text(bytes, "file name");
    if (charset == "iso-8859-1") return QString::fromLatin1(bytes);
    // With no value returned, makePart() falls back to the plain "filename".
    return std::nullopt;
}

// Expects the head without its final LF, so that "A: 1\r\nB: 2\r" splits into two lines that both
// still end in CR.
HttpHeaders parseHead(const QByteArray& head) {
    HttpHeaders headers;
    if (head.isEmpty()) return headers;
    for (const QByteArray& line : head.split('\n')) {
        // Lines were split on LF; each but a bare LF must end in CR. A bare CR or LF would be a
        // raw line break inside a value, e.g. an unescaped newline in a file name.
        if (!line.endsWith('\r')) malformed("A part header line is not ended by CRLF.");
        const QByteArray content = line.chopped(1);
        if (content.contains('\r')) malformed("A part header line is not ended by CRLF.");
        // Zero is refused along with -1, because a line that starts with the colon has an empty
        // name.
        const qsizetype colon = content.indexOf(':');
        if (colon <= 0) malformed("A part header line has no name.");
        const QByteArray name = content.left(colon).trimmed();
        for (const char c : name) {
            // Where char is signed, bytes above 127 are negative and the first test catches them;
            // where it is unsigned, the second does.
            if (c <= ' ' || c >= 127) malformed("A part header name is not a token.");
        }
        headers.add(name, content.mid(colon + 1).trimmed());
    }
    return headers;
}

MultipartParser::Part makePart(HttpHeaders headers, QByteArray body) {
    MultipartParser::Part part;
    const QByteArray dispositionText = headers.value("Content-Disposition");
    if (dispositionText.isEmpty()) malformed("A part has no Content-Disposition header.");
    const std::optional<HeaderValue> disposition = parseHeaderValue(dispositionText);
    if (!disposition) malformed("A part's Content-Disposition has an unclosed quoted string.");
    if (disposition->value != "form-data") malformed("A part's Content-Disposition is not form-data.");
    const std::optional<QByteArray> name = disposition->param("name");
    // Only a missing name is refused; name="" gives a part with an empty name.
    if (!name) malformed("A part has no name.");
    part.name = utf8Text(decodeFormEscapes(*name), "name");
    if (const auto extended = disposition->param("filename*")) {
        part.filename = decodeExtendedValue(*extended);
    }
    if (!part.filename) {
        if (const auto filename = disposition->param("filename")) {
            part.filename = utf8Text(decodeFormEscapes(*filename), "file name");
        }
    }
    part.contentType = headers.value("Content-Type").trimmed();
    // Moved only now, since the lookups above still read from `headers`.
    part.headers = std::move(headers);
    part.body = std::move(body);
    return part;
}

// What follows a "--boundary" found at `at`: the start of a part's head, the close, or neither
// (the text only begins like a delimiter). Running out of body first counts as truncated.
struct Delimiter {
    enum Kind { none, part, close } kind = none;
    // Meaningful only when `kind` is part.
    qsizetype headStart = 0;
};

// With the boundary "x" and a body starting "--x  \r\n", afterBoundary is 3, the two blanks are
// skipped and the head starts at 7. For "--xy" the result is none, and the caller searches on.
Delimiter delimiterAt(const QByteArray& body, qsizetype afterBoundary) {
    const qsizetype n = body.size();
    if (afterBoundary + 2 <= n && body[afterBoundary] == '-' && body[afterBoundary + 1] == '-') {
        return {Delimiter::close, 0};
    }
    qsizetype at = afterBoundary;
    while (at < n && isLinearSpace(body[at])) ++at;
    if (at + 2 <= n && body[at] == '\r' && body[at + 1] == '\n') return {Delimiter::part, at + 2};
    // Three endings count as cut off: nothing after the boundary and its blanks, a lone CR, or a
    // lone '-' that could have begun the closing "--".
    if (at >= n || (at + 1 == n && body[at] == '\r') ||
        (afterBoundary + 1 == n && body[afterBoundary] == '-')) {
        malformed("The multipart body ends before its closing boundary.");
    }
    return {};
}

}  // namespace

std::vector<MultipartParser::Part> MultipartParser::parse(const QByteArray& contentType,
                                                          const QByteArray& body, const Limits& limits) {
    if (body.size() > limits.maxBodyBytes) {
        throw RouteError(413, "payload_too_large", "The upload is too large.");
    }
    const std::optional<HeaderValue> type = parseHeaderValue(contentType);
    if (!type || type->value != "multipart/form-data") {
        throw RouteError(415, "unsupported_media_type", "The request must be multipart/form-data.");
    }
    const std::optional<QByteArray> boundary = type->param("boundary");
    // An empty boundary would turn any line starting with "--" into a possible delimiter.
    if (!boundary || boundary->isEmpty() || boundary->size() > kMaxBoundaryBytes) {
        malformed("The multipart body has no usable boundary.");
    }
    const QByteArray dash = "--" + *boundary;
    const QByteArray delimiter = kCrLf + dash;

    // The first delimiter may open the body or follow a preamble line.
    Delimiter current;
    // A body may open with the delimiter itself, which then has no CRLF before it; the search
    // below needs that CRLF.
    if (body.startsWith(dash)) current = delimiterAt(body, dash.size());
    qsizetype searchFrom = 0;
    while (current.kind == Delimiter::none) {
        const qsizetype found = body.indexOf(delimiter, searchFrom);
        if (found < 0) malformed("The multipart body holds no parts.");
        current = delimiterAt(body, found + delimiter.size());
        // Stepping one byte past a false match keeps the search moving. A closing delimiter also
        // ends this loop, and the part loop below is then skipped.
        searchFrom = found + 1;
    }

    std::vector<Part> parts;
    while (current.kind == Delimiter::part) {
        const qsizetype headStart = current.headStart;
        qsizetype contentStart = 0;
        QByteArray head;
        // A blank line straight after the delimiter means a part without headers, which makePart()
        // then refuses.
        if (body.mid(headStart, 2) == kCrLf) {
            contentStart = headStart + 2;
        } else {
            const qsizetype headEnd = body.indexOf("\r\n\r\n", headStart);
            if (headEnd < 0 && body.size() - headStart > limits.maxHeadBytes) {
                malformed("A part's headers are too long.");
            }
            if (headEnd < 0) malformed("The multipart body ends inside a part's headers.");
            if (headEnd - headStart > limits.maxHeadBytes) malformed("A part's headers are too long.");
            // The last header line keeps its CRLF. With headStart 10 and "A: 1\r\n\r\n", headEnd
            // is 14, the head is 6 bytes long and the content starts at 18.
            head = body.mid(headStart, headEnd + 2 - headStart);
            contentStart = headEnd + 4;
        }
        HttpHeaders headers = parseHead(head.isEmpty() ? QByteArray() : head.chopped(1));

        // The part ends at the next CRLF--boundary that really is a delimiter.
        // A sender that ends an empty part's head and the part with one CRLF is read
        // leniently: the search starts on that CRLF.
        qsizetype from = contentStart - 2;
        Delimiter next;
        qsizetype contentEnd = -1;
        while (next.kind == Delimiter::none) {
            const qsizetype found = body.indexOf(delimiter, from);
            if (found < 0) malformed("The multipart body ends before its closing boundary.");
            next = delimiterAt(body, found + delimiter.size());
            contentEnd = found;
            from = found + 1;
        }
        // When the delimiter's CRLF is the one that ended the head, contentEnd is two less than
        // contentStart, and mid() does not read a negative length as empty.
        QByteArray content =
            contentEnd < contentStart ? QByteArray() : body.mid(contentStart, contentEnd - contentStart);
        parts.push_back(makePart(std::move(headers), std::move(content)));
        // Checked after the part is added, so a limit of 32 lets 32 parts through and throws on
        // the 33rd.
        if (static_cast<int>(parts.size()) > limits.maxParts) {
            throw RouteError(413, "payload_too_large", "The upload has too many parts.");
        }
        current = next;
    }
    // Reached with no parts when the first delimiter found is already the closing one.
    if (parts.empty()) malformed("The multipart body holds no parts.");
    return parts;
}

std::vector<MultipartParser::Part> MultipartParser::parse(const QByteArray& contentType,
                                                          const QByteArray& body) {
    return parse(contentType, body, Limits{});
}

std::vector<MultipartParser::Part> MultipartParser::parse(const Request& request) {
    return parse(request.headers.value("Content-Type"), request.body, Limits{});
}

// The pointer leads into `parts`, so it must not outlive that vector or a change to it. Names are
// compared case-sensitively.
const MultipartParser::Part* MultipartParser::find(const std::vector<Part>& parts, const QString& name) {
    for (const Part& part : parts) {
        if (part.name == name) return &part;
    }
    return nullptr;
}

// These pointers depend on `parts` in the same way; the result is empty when no name matches.
std::vector<const MultipartParser::Part*> MultipartParser::findAll(const std::vector<Part>& parts,
                                                                   const QString& name) {
    std::vector<const Part*> out;
    for (const Part& part : parts) {
        if (part.name == name) out.push_back(&part);
    }
    return out;
}

}  // namespace quillon::backend
