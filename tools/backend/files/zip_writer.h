// ZipWriter: builds a ZIP archive in memory from named entries, for the stand-in's office files
// (DOCX now; the spreadsheet and slide writers build on it).
//
// Entries are stored (no compression), each with its CRC-32 and UTF-8 name, in the order added;
// the archive carries a fixed 1980-01-01 time so the same content always gives the same bytes.
// Sizes stay within the 32-bit ZIP format: the stand-in never writes anything near 4 GiB.
// Plain value; any thread.
#pragma once

#include <QByteArray>

#include <vector>

namespace quillon::backend {

class ZipWriter {
public:
    // `name` is the path inside the archive ("word/document.xml"), without a leading "/".
    void add(const QByteArray& name, const QByteArray& content);
    // The whole archive: the entries, the central directory and its end record.
    QByteArray finish() const;

private:
    struct Entry {
        QByteArray name;
        QByteArray content;
        quint32 crc = 0;
    };
    std::vector<Entry> _entries;
};

}  // namespace quillon::backend
