#include "app/core/files/save_bytes.h"

#include <QFileInfo>
#include <QSaveFile>

namespace quillon {

SaveBytesResult saveBytes(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return {false, QStringLiteral("No file name was given.")};
    // A folder at the path would only fail at the rename; say so before writing anything.
    if (QFileInfo(path).isDir()) return {false, QStringLiteral("A folder has that name.")};
    QSaveFile file(path);
    // Never fall back to writing the target in place (QSaveFile does when it may not create a
    // file beside it): that is exactly what destroys the old file on a failed write.
    file.setDirectWriteFallback(false);
    // Unbuffered, so a short write (a full disk, a size limit) shows in the count written here
    // rather than vanishing in the final flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return {false, file.errorString()};
    if (file.write(bytes) != bytes.size() || file.size() != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return {false, error};
    }
    // commit() flushes, renames and removes the temporary file when any of it fails.
    if (!file.commit()) return {false, file.errorString()};
    return {true, {}};
}

}  // namespace quillon
