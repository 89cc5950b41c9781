// MultipartParser: reads a multipart/form-data request body into its parts, for the upload
// routes (imports, combining documents).
//
// The boundary comes from the Content-Type header (quoted or not). Each part must carry a
// Content-Disposition of type form-data with a name; a filename makes it a file part. Parameter
// values may be tokens or quoted strings with backslash escapes, and "filename*" (RFC 5987)
// wins over "filename". Browsers and most HTTP stacks write a double quote, CR and LF inside a
// name or file name as %22, %0D and %0A, since a header line cannot hold them raw; those three
// escapes are decoded, nothing else is. Part bodies are kept byte for byte, so binary content
// with CRLF inside survives. A body that is not well formed is refused with 400, one that is not
// multipart/form-data with 415, one past the limits with 413, all as RouteError. Stateless; any
// thread.
#pragma once

#include "tools/backend/http_headers.h"
#include "tools/backend/request.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace quillon::backend {

class MultipartParser {
public:
    // Eight files of up to 8 MiB each are the largest form a client sends (combining
    // documents); the rest is room for the fields and the part heads.
    static constexpr qsizetype kMaxFormBytes = 72LL * 1024 * 1024;
    static constexpr int kMaxFormParts = 32;
    static constexpr qsizetype kMaxPartHeadBytes = 8 * 1024;
    // RFC 2046 caps a boundary at 70 characters.
    static constexpr qsizetype kMaxBoundaryBytes = 70;

    struct Limits {
        qsizetype maxBodyBytes = kMaxFormBytes;
        int maxParts = kMaxFormParts;
        qsizetype maxHeadBytes = kMaxPartHeadBytes;
    };

    struct Part {
        QString name;
        std::optional<QString> filename;  // set for file parts, also when empty
        QByteArray contentType;           // as sent, empty when the part has none
        HttpHeaders headers;
        QByteArray body;

        bool isFile() const { return filename.has_value(); }
        QString text() const { return QString::fromUtf8(body); }
    };

    static std::vector<Part> parse(const QByteArray& contentType, const QByteArray& body,
                                   const Limits& limits);
    static std::vector<Part> parse(const QByteArray& contentType, const QByteArray& body);
    static std::vector<Part> parse(const Request& request);

    // The first part of that name, or null.
    static const Part* find(const std::vector<Part>& parts, const QString& name);
    // Every part of that name, in body order.
    static std::vector<const Part*> findAll(const std::vector<Part>& parts, const QString& name);
};

}  // namespace quillon::backend
