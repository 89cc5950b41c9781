// saveBytes: the one routine that writes a file the user chose to save.
//
// The bytes go to a temporary file beside the target, which is renamed over the target only
// once every byte is written and flushed, so a failure half-way leaves an existing file as it
// was and no temporary file behind. Binary: the bytes are written as they are. Blocks the
// calling thread for the write; callers on the UI thread keep the size bounded (a download
// under its time limit). Any thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace quillon {

struct SaveBytesResult {
    bool saved = false;
    // Why the file could not be written (the system's words); empty when saved.
    QString error;

    explicit operator bool() const { return saved; }
};

SaveBytesResult saveBytes(const QString& path, const QByteArray& bytes);

}  // namespace quillon
