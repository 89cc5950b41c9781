/*
 * Collects named entries and lays them out as an uncompressed ZIP archive. Adding only records the
 * content and its checksum; the layout happens in finish(), which writes headers and data to one
 * buffer and the matching directory records to a second. The directory is then appended, followed
 * by the end record that says where it starts. Finishing changes no state, so it can be repeated,
 * also after further entries.
 */
#include "tools/backend/files/zip_writer.h"

#include "tools/backend/files/zip_format.h"

#include <zlib.h>

namespace quillon::backend {

namespace {

using namespace zip;

constexpr quint16 kVersion = 20;
// Bit 11: the names are UTF-8.
constexpr quint16 kUtf8Names = 0x0800;
// MS-DOS date of 1980-01-01 (the format's first day) at midnight.
constexpr quint16 kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr quint16 kDosTime = 0;

// Writes the low byte first whatever the machine's own order: 0x0800 becomes 00 08.
void put16(QByteArray& out, quint16 value) {
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>((value >> 8) & 0xff));
}

void put32(QByteArray& out, quint32 value) {
    put16(out, static_cast<quint16>(value & 0xffff));
    put16(out, static_cast<quint16>(value >> 16));
}

}  // namespace

void ZipWriter::add(const QByteArray& name, const QByteArray& content) {
    const auto crc = static_cast<quint32>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(content.constData()),
              static_cast<uInt>(content.size())));
    _entries.push_back({name, content, crc});
}

QByteArray ZipWriter::finish() const {
    QByteArray out;
    QByteArray central;
    for (const Entry& entry : _entries) {
        // Taken before the local header is written, because the directory must point at the
        // header's first byte. After a first entry with a 10-byte name and 100 bytes of content,
        // the second starts at 30 + 10 + 100 = 140.
        const auto offset = static_cast<quint32>(out.size());
        const auto size = static_cast<quint32>(entry.content.size());
        const auto nameLength = static_cast<quint16>(entry.name.size());
        put32(out, kLocalHeaderSignature);
        put16(out, kVersion);
        put16(out, kUtf8Names);
        put16(out, kStored);
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, entry.crc);
        // Compressed and uncompressed size, equal because the content is stored.
        put32(out, size);
        put32(out, size);
        put16(out, nameLength);
        put16(out, 0);
        out.append(entry.name);
        out.append(entry.content);

        // Repeats the local header's values, and the two must agree.
        put32(central, kCentralHeaderSignature);
        put16(central, kVersion);
        put16(central, kVersion);
        put16(central, kUtf8Names);
        put16(central, kStored);
        put16(central, kDosTime);
        put16(central, kDosDate);
        put32(central, entry.crc);
        put32(central, size);
        put32(central, size);
        put16(central, nameLength);
        put16(central, 0);  // extra field
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, 0);  // external attributes
        put32(central, offset);
        central.append(entry.name);
    }
    // Has to be read before the directory is appended, while the buffer's size is still the
    // directory's start.
    const auto centralOffset = static_cast<quint32>(out.size());
    out.append(central);
    const auto count = static_cast<quint16>(_entries.size());
    put32(out, kEndSignature);
    put16(out, 0);
    put16(out, 0);
    // Entries on this disk and entries in total, the same for a single-disk archive.
    put16(out, count);
    put16(out, count);
    put32(out, static_cast<quint32>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

}  // namespace quillon::backend
