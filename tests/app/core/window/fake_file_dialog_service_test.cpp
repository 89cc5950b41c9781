#include "app/core/window/fake_file_dialog_service.h"
#include "tests/support/qt_test_support.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(FakeFileDialogServiceTest, AnswersInScriptedOrderThenCancelsAndRecordsEachRequest) {
    FakeFileDialogService dialogs;
    dialogs.answerWith("/tmp/one.docx");
    dialogs.answerCancel();
    dialogs.answerWithFiles({"/tmp/a.csv", "/tmp/b.csv"});
    const FileTypeGroup word{"Word", {"docx"}};
    const FileTypeGroup csv{"CSV", {"csv"}};

    EXPECT_EQ(test::waitFor(dialogs.saveLocation("suggested.docx", word)), std::optional<QString>("/tmp/one.docx"));
    EXPECT_EQ(test::waitFor(dialogs.openFile({csv})), std::nullopt);
    EXPECT_EQ(test::waitFor(dialogs.openFiles({csv})), std::optional<QStringList>({"/tmp/a.csv", "/tmp/b.csv"}));
    // The three scripted answers are used up by now, so this fourth call comes back as a cancel,
    // and it is recorded as a request all the same.
    EXPECT_EQ(test::waitFor(dialogs.openFile({csv})), std::nullopt);

    ASSERT_EQ(dialogs.requests().size(), 4u);
    EXPECT_EQ(dialogs.requests()[0].kind, FakeFileDialogService::RequestKind::saveLocation);
    EXPECT_EQ(dialogs.requests()[0].suggestedName, QStringLiteral("suggested.docx"));
    EXPECT_EQ(dialogs.requests()[0].groups, std::vector<FileTypeGroup>{word});
    EXPECT_EQ(dialogs.requests()[2].kind, FakeFileDialogService::RequestKind::openFiles);
}

TEST(FakeFileDialogServiceTest, AnswersFromTheEventLoopAfterTheRequestCallback) {
    FakeFileDialogService dialogs;
    dialogs.answerWith("/tmp/x.pdf");
    int seen = 0;
    dialogs.onRequest = [&seen](const FakeFileDialogService::Request&) { ++seen; };
    auto task = dialogs.saveLocation("x.pdf", FileTypeGroup{"PDF", {"pdf"}});
    // The callback has already run inside saveLocation(), before the task is waited for.
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(test::waitFor(std::move(task)), std::optional<QString>("/tmp/x.pdf"));
}

struct SuffixCase {
    const char* path;
    const char* expected;
};

class DefaultSuffixTest : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(DefaultSuffixTest, SaveAnswerGetsTheGroupsExtensionOnlyWhenItHasNone) {
    FakeFileDialogService dialogs;
    dialogs.answerWith(GetParam().path);
    const std::optional<QString> path = test::waitFor(dialogs.saveLocation("n.docx", FileTypeGroup{"Word", {"docx"}}));
    // An expected text without characters means that the call must give no path at all.
    if (*GetParam().expected == '\0') {
        EXPECT_EQ(path, std::nullopt);
    } else {
        EXPECT_EQ(path, std::optional<QString>(GetParam().expected));
    }
}

// A trailing dot counts as no extension, so "/d/report." becomes "/d/report.docx" with a single
// dot. An extension from outside the group, such as .txt, is kept. The dot in "/d.v2/report"
// belongs to the folder, so the file name still gets .docx.
INSTANTIATE_TEST_SUITE_P(Paths, DefaultSuffixTest,
                         ::testing::Values(SuffixCase{"/d/report", "/d/report.docx"},
                                           SuffixCase{"/d/report.", "/d/report.docx"},
                                           SuffixCase{"/d/report.docx", "/d/report.docx"},
                                           SuffixCase{"/d/report.txt", "/d/report.txt"},
                                           SuffixCase{"/d.v2/report", "/d.v2/report.docx"},
                                           SuffixCase{"", ""}));

}  // namespace
}  // namespace quillon
