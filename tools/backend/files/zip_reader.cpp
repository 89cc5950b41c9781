/*
 * Opens a ZIP archive held in memory, working from its end towards its entries. Construction finds
 * the end record and walks the central directory into a list; reading an entry then goes from that
 * list to the local header and on to the data. Sizes, method and CRC come from the directory, and
 * the local header only serves to find where the data starts. The archive counts as valid once all
 * announced directory records have been read.
 */
#include "tools/backend/files/zip_reader.h"

#include "tools/backend/files/zip_format.h"

#include <zlib.h>

#include <algorithm>

namespace quillon::backend {

namespace {

using namespace zip;

// The end record may be followed by a comment of up to 65535 bytes.
constexpr qsizetype kMaxCommentSize = 0xffff;
// Output grows by this step, so memory follows the data really produced and not the size
// announced.
constexpr qsizetype kInflateChunk = 64 * 1024;

// Compares length with the bytes left instead of adding at and length, which could overflow. In
// 100 bytes, 10 bytes at 90 fit and 11 do not.
bool has(const QByteArray& bytes, qsizetype at, qsizetype length) {
    return at >= 0 && length >= 0 && at <= bytes.size() && length <= bytes.size() - at;
}

// ZIP numbers are little-endian: the bytes 34 12 give 0x1234. The casts keep a byte above 0x7f
// from spreading its sign bit. The caller has to check the range first.
quint16 get16(const QByteArray& bytes, qsizetype at) {
    return static_cast<quint16>(static_cast<unsigned char>(bytes[at]) |
                                (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

quint32 get32(const QByteArray& bytes, qsizetype at) {
    return static_cast<quint32>(get16(bytes, at)) | (static_cast<quint32>(get16(bytes, at + 2)) << 16);
}

// Returns content only if the deflate stream reaches its end and yields exactly the expected
// number of bytes.
std::optional<QByteArray> inflateRaw(const QByteArray& input, qsizetype expected) {
    z_stream stream{};
    // Negative window bits: raw deflate data, as ZIP stores it (no zlib header).
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::nullopt;
    // zlib declares its input pointer without const by default; inflate only reads from it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = static_cast<uInt>(input.size());
    QByteArray out;
    int status = Z_OK;
    while (status == Z_OK) {
        // Tested before each further chunk, so the output passes a limit by at most one chunk.
        // With 100 bytes expected, a stream that fills the first 64 KiB is refused on the second
        // round.
        if (out.size() > kMaxZipEntryBytes || out.size() > expected) {
            inflateEnd(&stream);
            return std::nullopt;
        }
        const qsizetype before = out.size();
        out.resize(before + kInflateChunk);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        stream.avail_out = static_cast<uInt>(kInflateChunk);
        status = inflate(&stream, Z_NO_FLUSH);
        // Cuts off the unused tail of the chunk, so size() is the true count and the next round
        // appends without a gap.
        out.resize(before + (kInflateChunk - static_cast<qsizetype>(stream.avail_out)));
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END || out.size() != expected) return std::nullopt;
    return out;
}

}  // namespace

ZipReader::ZipReader(QByteArray archive) : _archive(std::move(archive)) {
    if (_archive.size() < kEndRecordSize) return;
    qsizetype end = -1;
    // The search runs backwards from the last place an end record fits. For 1000 bytes it starts
    // at 978 and may go down to 0.
    const qsizetype lowest = std::max<qsizetype>(0, _archive.size() - kEndRecordSize - kMaxCommentSize);
    for (qsizetype at = _archive.size() - kEndRecordSize; at >= lowest; --at) {
        if (get32(_archive, at) == kEndSignature) {
            end = at;
            break;
        }
    }
    if (end < 0) return;
    const quint16 count = get16(_archive, end + 10);
    const qsizetype centralSize = get32(_archive, end + 12);
    qsizetype at = get32(_archive, end + 16);
    if (!has(_archive, at, centralSize)) return;
    for (quint16 i = 0; i < count; ++i) {
        // Checked anew for each record, because the position moves by lengths taken from the
        // archive itself.
        if (!has(_archive, at, kCentralHeaderSize) || get32(_archive, at) != kCentralHeaderSignature) return;
        Entry entry;
        entry.method = get16(_archive, at + 10);
        entry.crc = get32(_archive, at + 16);
        entry.compressedSize = get32(_archive, at + 20);
        entry.size = get32(_archive, at + 24);
        const quint16 nameLength = get16(_archive, at + 28);
        const quint16 extraLength = get16(_archive, at + 30);
        const quint16 commentLength = get16(_archive, at + 32);
        entry.localOffset = get32(_archive, at + 42);
        if (!has(_archive, at + kCentralHeaderSize, nameLength)) return;
        entry.name = _archive.mid(at + kCentralHeaderSize, nameLength);
        _entries.append(entry);
        // A record is its fixed part plus three variable ones: a 9-byte name, no extra field and a
        // 5-byte comment move on by 46 + 14 = 60.
        at += kCentralHeaderSize + nameLength + extraLength + commentLength;
    }
    _valid = true;
}

QByteArrayList ZipReader::names() const {
    QByteArrayList out;
    for (const Entry& entry : _entries) out.append(entry.name);
    return out;
}

std::optional<QByteArray> ZipReader::read(const QByteArray& name) const {
    // If a name occurs twice, the first directory record wins.
    const auto found = std::find_if(_entries.begin(), _entries.end(), [&name](const Entry& e) { return e.name == name; });
    if (found == _entries.end()) return std::nullopt;
    const Entry& entry = *found;
    const qsizetype local = entry.localOffset;
    if (!has(_archive, local, kLocalHeaderSize) || get32(_archive, local) != kLocalHeaderSignature) return std::nullopt;
    // The local header's own lengths are used here, since its extra field may differ in size from
    // the one in the directory.
    const qsizetype data = local + kLocalHeaderSize + get16(_archive, local + 26) + get16(_archive, local + 28);
    if (!has(_archive, data, entry.compressedSize)) return std::nullopt;
    // Tested on the announced size, before the data is copied or inflated.
    if (static_cast<qsizetype>(entry.size) > kMaxZipEntryBytes) return std::nullopt;
    const QByteArray raw = _archive.mid(data, entry.compressedSize);
    std::optional<QByteArray> content;
    if (entry.method == kStored) {
        if (raw.size() != static_cast<qsizetype>(entry.size)) return std::nullopt;
        content = raw;
    } else if (entry.method == kDeflated) {
        // Any other method leaves content empty and so ends in a refusal.
        content = inflateRaw(raw, entry.size);
    }
    if (!content) return std::nullopt;
    // The CRC covers the uncompressed content, so it is checked after inflating.
    const auto crc = static_cast<quint32>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(content->constData()),
                                                static_cast<uInt>(content->size())));
    if (crc != entry.crc) return std::nullopt;
    return content;
}

}  // namespace quillon::backend
