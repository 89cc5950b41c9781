// The production opener hands the path to xdg-open as its one argument, with no shell between:
// a stand-in xdg-open first on PATH records the arguments it was started with. The fake records
// and answers as told; the temporary folders are new, uniquely named and left in place.
#include "app/core/files/fake_temporary_folder_service.h"
#include "app/core/files/system_temporary_folder_service.h"
#include "app/core/window/fake_document_opener.h"
#include "app/core/window/system_document_opener.h"
#include "tests/support/qt_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillon {
namespace {

// Puts a recording xdg-open ahead of the real one for each test. The script writes next to itself,
// in bin, so a test knows where to look for the record.
class SystemDocumentOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        bin = folder.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        QFile script(bin + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // One line with the count, then each argument ended by a NUL byte; written to a temporary
        // name and renamed, so the test never reads half a record.
        script.write("#!/bin/sh\nout=\"$(dirname \"$0\")/argv\"\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do "
                     "printf '%s\\0' \"$a\"; done; } > \"$out.part\"\nmv \"$out.part\" \"$out\"\n");
        script.close();
        // A file created by QFile is not executable, and the search along PATH would pass over it.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        savedPath = qgetenv("PATH");
        // The folder is put in front of the old PATH instead of replacing it, because the script
        // itself needs dirname and mv.
        qputenv("PATH", bin.toLocal8Bit() + ':' + savedPath);
    }

    // The environment belongs to the whole process, so the old value must return for later tests,
    // also after a test that replaces PATH itself.
    void TearDown() override { qputenv("PATH", savedPath); }

    QTemporaryDir folder;
    QString bin;
    QByteArray savedPath;
};

TEST_F(SystemDocumentOpenerTest, ThePathArrivesAsOneArgumentExactly) {
    const QString dir = folder.filePath(QStringLiteral("brindlex-doc-x"));
    ASSERT_TRUE(QDir().mkpath(dir));
    // The name holds spaces, an ampersand, a semicolon, both forms of command substitution and
    // quotes. A shell in between would split it or run parts of it, and the record would differ.
    const QString path = dir + QStringLiteral("/Q1 & notes; $(id) `id` \"quoted\".docx");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK");
    file.close();

    SystemDocumentOpener opener;
    ASSERT_TRUE(opener.open(path));
    const QString record = bin + QStringLiteral("/argv");
    // The program runs as a process of its own, so its record may appear only after open has
    // returned.
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(record); }));
    QFile argv(record);
    ASSERT_TRUE(argv.open(QIODevice::ReadOnly));
    const QByteArray content = argv.readAll();
    // The count of 1 comes first, then the path and its closing NUL. The NUL is added as a char,
    // since a "\0" literal would append nothing.
    EXPECT_EQ(content, "1\n" + path.toLocal8Bit() + '\0');
}

TEST_F(SystemDocumentOpenerTest, AMissingFileOrProgramIsRefused) {
    SystemDocumentOpener opener;
    // The recording program is still on PATH here, so the refusal can only come from the missing
    // file.
    EXPECT_FALSE(opener.open(folder.filePath(QStringLiteral("absent.pdf"))));
    // Now the reverse: the file below exists, but no xdg-open can be found.
    qputenv("PATH", QByteArray("/nonexistent"));
    const QString path = folder.filePath(QStringLiteral("here.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(opener.open(path));
}

TEST(FakeDocumentOpener, RecordsAndAnswersAsTold) {
    FakeDocumentOpener opener;
    EXPECT_TRUE(opener.open(QStringLiteral("/tmp/a.docx")));
    opener.accepts = false;
    EXPECT_FALSE(opener.open(QStringLiteral("/tmp/b.pdf")));
    // Refused paths are recorded as well, in the order of the calls.
    EXPECT_EQ(opener.opened(), (QStringList{QStringLiteral("/tmp/a.docx"), QStringLiteral("/tmp/b.pdf")}));
}

TEST(TemporaryFolders, EachRequestGivesANewFolderThatStays) {
    // The service leaves its folders in place; those made in here go when this parent is
    // destroyed.
    QTemporaryDir parent;
    FakeTemporaryFolderService folders(parent.path());
    const std::optional<QString> first = folders.create(QStringLiteral("brindlex-doc-"));
    const std::optional<QString> second = folders.create(QStringLiteral("brindlex-doc-"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const QString& made : {*first, *second}) {
        EXPECT_TRUE(QFileInfo(made).isDir());
        EXPECT_TRUE(QFileInfo(made).fileName().startsWith(QStringLiteral("brindlex-doc-")));
        // The new folder must lie directly in the parent, not somewhere deeper.
        EXPECT_EQ(QFileInfo(made).absolutePath(), QFileInfo(parent.path()).absoluteFilePath());
    }
    // A missing parent is not created on the way; the request gives no folder.
    EXPECT_FALSE(FakeTemporaryFolderService(parent.filePath(QStringLiteral("missing/deeper"))).create(QStringLiteral("x-")));

    const std::optional<QString> system = SystemTemporaryFolderService().create(QStringLiteral("quillon-test-"));
    ASSERT_TRUE(system.has_value());
    EXPECT_EQ(QFileInfo(*system).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    // This folder lies in the system's own temporary directory, where no QTemporaryDir cleans up,
    // so the test removes it itself.
    QDir(*system).removeRecursively();
}

}  // namespace
}  // namespace quillon
