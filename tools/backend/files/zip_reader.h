// ZipReader: reads the entries of a ZIP archive that a client uploaded (a DOCX to combine, later
// spreadsheets and slides), stored or deflated.
//
// The archive is outside input: every offset and size is checked against the bytes, and an
// entry that would inflate past kMaxZipEntryBytes is refused, so a small upload cannot make the
// stand-in allocate without bound. Names are compared exactly. Plain value; any thread.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <optional>

namespace quillon::backend {

inline constexpr qsizetype kMaxZipEntryBytes = 64 * 1024 * 1024;

class ZipReader {
public:
    // An archive without a readable central directory has no entries.
    explicit ZipReader(QByteArray archive);

    bool isValid() const { return _valid; }
    QByteArrayList names() const;
    // The entry's content, or none when there is no such entry or it cannot be read.
    std::optional<QByteArray> read(const QByteArray& name) const;

private:
    struct Entry {
        QByteArray name;
        quint16 method = 0;
        quint32 crc = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 localOffset = 0;
    };

    QByteArray _archive;
    QList<Entry> _entries;
    bool _valid = false;
};

}  // namespace quillon::backend
