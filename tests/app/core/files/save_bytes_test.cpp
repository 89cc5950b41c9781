/*
 * Checks that saving either puts the complete new bytes at the path or reports an error and leaves
 * what was there untouched. Each test works in its own temporary folder and then lists that
 * folder, so a leftover temporary file fails it too. The later tests provoke failures through
 * folder permissions and the process's file-size limit, and both must be restored before the test
 * ends.
 */
#include "app/core/files/save_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace quillon {
namespace {

class SaveBytesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString path(const QString& name) const { return folder.filePath(name); }

    // A file that cannot be opened reads as empty, so compare only with non-empty contents; an
    // empty expectation would also accept a missing file.
    static QByteArray read(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }
    // The file is closed when f goes out of scope, so the bytes are on disk before the code under
    // test runs.
    static void write(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Everything in `dir` (temporary files included).
    static QStringList entries(const QString& dir) {
        // Hidden and system entries are included because a temporary file may have a name that a
        // plain listing leaves out.
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
};

TEST_F(SaveBytesTest, WritesNewFileBytesExactly) {
    // The length is explicit because the literal holds a null byte after its first four bytes,
    // where a plain construction would stop.
    const QByteArray bytes("PK\x03\x04\0\r\n\x1a binary", 16);
    const SaveBytesResult result = saveBytes(path("out.docx"), bytes);
    EXPECT_TRUE(result.saved);
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_EQ(read(path("out.docx")), bytes);
    EXPECT_EQ(entries(folder.path()), QStringList{"out.docx"});
}

TEST_F(SaveBytesTest, ReplacesAnExistingFileWhole) {
    // The old file is far longer than the new one (4096 bytes against 10), so writing over it
    // without truncation would leave a visible tail.
    write(path("out.pdf"), QByteArray(4096, 'x'));
    ASSERT_TRUE(saveBytes(path("out.pdf"), "%PDF-short"));
    EXPECT_EQ(read(path("out.pdf")), QByteArray("%PDF-short"));
    EXPECT_EQ(entries(folder.path()), QStringList{"out.pdf"});
}

TEST_F(SaveBytesTest, AFolderAtThePathFailsAndStaysAsItWas) {
    ASSERT_TRUE(QDir(folder.path()).mkdir("taken"));
    // The file inside shows that the folder was not removed and replaced.
    write(path("taken/inner.txt"), "inner");
    const SaveBytesResult result = saveBytes(path("taken"), "bytes");
    EXPECT_FALSE(result.saved);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(read(path("taken/inner.txt")), QByteArray("inner"));
    EXPECT_EQ(entries(folder.path()), QStringList{"taken"});
}

TEST_F(SaveBytesTest, AMissingFolderFails) {
    EXPECT_FALSE(saveBytes(path("absent/out.docx"), "bytes"));
    EXPECT_FALSE(saveBytes(QString(), "bytes"));
    // The missing parent folder must not be created along the way.
    EXPECT_TRUE(entries(folder.path()).isEmpty());
}

TEST_F(SaveBytesTest, AReadOnlyFolderKeepsTheOldFileAndLeavesNoTemporaryFile) {
    write(path("out.docx"), "old contents");
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        // Some users, such as root, may write despite the permission bits. The probe detects this,
        // and the test is skipped because its failure cannot be provoked.
        QFile probe(path("probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.close();
            probe.remove();
            QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            GTEST_SKIP() << "this user may write into read-only folders";
        }
    }
    const SaveBytesResult result = saveBytes(path("out.docx"), "new contents");
    // Write permission has to return before the temporary folder is deleted, since removing its
    // entries needs it.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(result.saved);
    // The old file itself is still writable, so this also rules out a fallback that overwrites it
    // in place.
    EXPECT_EQ(read(path("out.docx")), QByteArray("old contents"));
    EXPECT_EQ(entries(folder.path()), QStringList{"out.docx"});
}

// The disk refuses the rest of the file half-way (a file-size limit stands in for a full disk):
// a limit below one buffer's worth (the last write comes up short) and one far past it.
class SaveBytesHalfWayTest : public SaveBytesTest, public ::testing::WithParamInterface<rlim_t> {};

TEST_P(SaveBytesHalfWayTest, KeepsTheOldFileAndLeavesNoTemporaryFile) {
    const rlim_t limitBytes = GetParam();
    const QByteArray old(1000, 'o');
    // The old file is written before the limit applies, as its 1000 bytes would not fit under the
    // 16-byte one.
    write(path("out.docx"), old);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write past the limit fails with
    // an error that the code can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, because an unprivileged process could not raise the hard one
    // again.
    limited.rlim_cur = limitBytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const SaveBytesResult result = saveBytes(path("out.docx"), QByteArray(static_cast<qsizetype>(4 * limitBytes), 'n'));
    // The limit holds for the whole process, so it is lifted before the checks write any output.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(result.saved);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(read(path("out.docx")), old);
    EXPECT_EQ(entries(folder.path()), QStringList{"out.docx"});
}

// The saved data is four times the limit: 64 bytes against 16, and 256 KiB against 64 KiB.
INSTANTIATE_TEST_SUITE_P(Limits, SaveBytesHalfWayTest, ::testing::Values(rlim_t{16}, rlim_t{64 * 1024}));

}  // namespace
}  // namespace quillon
