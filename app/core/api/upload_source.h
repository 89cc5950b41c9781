// UploadSource: the content of one file part of a multipart upload — a file on disk, read as
// the request goes out so that a large file is never held in memory, or bytes the caller
// already has (text a view produced).
//
// Plain value, made by the caller of importAnalysis or combineDocuments; the file is opened only
// when the upload is sent. UI thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class QIODevice;
class QObject;

namespace quillon {

class UploadSource {
public:
    static UploadSource fromFile(QString path);
    static UploadSource fromBytes(QByteArray bytes);
    // Bytes in memory convert on their own, so a caller holding them need not spell it out.
    UploadSource(QByteArray bytes) : _bytes(std::move(bytes)) {}  // NOLINT: implicit on purpose
    UploadSource(const char* bytes) : _bytes(bytes) {}            // NOLINT: implicit on purpose

    bool isFile() const { return _path.has_value(); }
    const std::optional<QString>& path() const { return _path; }
    const QByteArray& bytes() const { return _bytes; }

    // A device positioned at the start of the content, owned by `owner`; nullptr when the file
    // cannot be opened for reading.
    QIODevice* openDevice(QObject* owner) const;

private:
    UploadSource() = default;

    std::optional<QString> _path;
    QByteArray _bytes;
};

}  // namespace quillon
