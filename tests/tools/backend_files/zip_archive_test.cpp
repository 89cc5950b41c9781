// The ZIP container the office writers share: what the writer stores the reader gives back,
// deflated entries (as Word writes them) inflate, and a damaged archive or entry reads as
// nothing instead of as wrong bytes.
#include "tools/backend/files/zip_reader.h"
#include "tools/backend/files/zip_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace quillon::backend {
namespace {

// One entry, deflated without a zlib header, as Word and most ZIP tools write it.
QByteArray deflatedArchive(const QByteArray& name, const QByteArray& content) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray packed(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(content.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    packed.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);

    // A stored archive of the same entry, with the method and sizes changed to the deflated ones.
    ZipWriter writer;
    writer.add(name, content);
    QByteArray stored = writer.finish();
    const qsizetype dataAt = 30 + name.size();
    QByteArray archive = stored.left(dataAt) + packed + stored.mid(dataAt + content.size());
    auto put16 = [&archive](qsizetype at, quint16 v) {
        archive[at] = static_cast<char>(v & 0xff);
        archive[at + 1] = static_cast<char>(v >> 8);
    };
    auto put32 = [&put16](qsizetype at, quint32 v) {
        put16(at, static_cast<quint16>(v & 0xffff));
        put16(at + 2, static_cast<quint16>(v >> 16));
    };
    const auto packedSize = static_cast<quint32>(packed.size());
    put16(8, 8);
    put32(18, packedSize);
    const qsizetype central = dataAt + packed.size();
    put16(central + 10, 8);
    put32(central + 20, packedSize);
    // The end record's central directory offset moved with the shorter data.
    put32(archive.size() - 6, static_cast<quint32>(central));
    return archive;
}

TEST(ZipArchive, WhatIsStoredReadsBackByNameInOrder) {
    ZipWriter writer;
    writer.add("[Content_Types].xml", "<Types/>");
    writer.add("word/document.xml", QByteArray("<w:document>caf\xC3\xA9</w:document>"));
    writer.add("empty.txt", QByteArray());
    const ZipReader reader(writer.finish());
    ASSERT_TRUE(reader.isValid());
    EXPECT_EQ(reader.names(), (QByteArrayList{"[Content_Types].xml", "word/document.xml", "empty.txt"}));
    EXPECT_EQ(reader.read("word/document.xml"), QByteArray("<w:document>caf\xC3\xA9</w:document>"));
    EXPECT_EQ(reader.read("empty.txt"), QByteArray());
    EXPECT_FALSE(reader.read("missing.xml").has_value());
}

TEST(ZipArchive, DeflatedEntriesInflate) {
    const QByteArray content = QByteArray("<w:p><w:r><w:t>Budget line</w:t></w:r></w:p>").repeated(200);
    const ZipReader reader(deflatedArchive("word/document.xml", content));
    ASSERT_TRUE(reader.isValid());
    EXPECT_EQ(reader.read("word/document.xml"), content);
}

TEST(ZipArchive, DamagedArchivesAndEntriesReadAsNothing) {
    ZipWriter writer;
    writer.add("word/document.xml", "<w:document>text</w:document>");
    const QByteArray archive = writer.finish();

    EXPECT_FALSE(ZipReader(QByteArray("not a zip at all")).isValid());
    EXPECT_FALSE(ZipReader(archive.left(archive.size() / 2)).isValid());

    QByteArray flipped = archive;
    flipped[30 + 17 + 3] = 'X';  // a byte of the content, after the header and the name
    const ZipReader crcReader(flipped);
    ASSERT_TRUE(crcReader.isValid());
    EXPECT_FALSE(crcReader.read("word/document.xml").has_value());

    // The central directory claims a local header far past the end of the bytes.
    QByteArray outside = archive;
    const qsizetype central = archive.indexOf(QByteArray("PK\x01\x02", 4));
    outside[central + 42] = '\xff';
    outside[central + 45] = '\x7f';
    const ZipReader outsideReader(outside);
    EXPECT_FALSE(outsideReader.read("word/document.xml").has_value());
}

}  // namespace
}  // namespace quillon::backend
