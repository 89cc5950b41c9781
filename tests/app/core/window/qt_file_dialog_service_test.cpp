/*
 * Opens real Qt file dialogs through the service and answers them from code, as a user would. Each
 * test starts the call detached, waits until the dialog is visible, accepts or rejects it or
 * destroys its owner, and then waits for the outcome. This works only because the service awaits
 * the dialog without a nested event loop, so the test body keeps running while the dialog is open.
 */
#include "app/core/kit/async.h"
#include "app/core/window/qt_file_dialog_service.h"
#include "tests/support/qt_test_support.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace quillon {
namespace {

using namespace std::chrono_literals;

// A cancelled dialog also leaves value empty, so done is needed to tell a finished call from a
// pending one.
template <typename T>
struct Outcome {
    std::optional<T> value;
    bool done = false;
};

// The shared pointer is held in the coroutine's frame, so the outcome stays alive even if the test
// returns early. done is set last: whoever sees it can already read the value.
template <typename T>
QCoro::Task<> keep(QCoro::Task<std::optional<T>> task, std::shared_ptr<Outcome<T>> out) {
    out->value = co_await std::move(task);
    out->done = true;
}

class QtFileDialogServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        owner = std::make_unique<QWidget>();
        owner->resize(360, 480);
        owner->show();
        service = std::make_unique<QtFileDialogService>(owner.get());
    }

    // Gives null if no dialog appeared in time, which is why callers check the result first.
    QFileDialog* waitForDialog() {
        test::waitUntil([this] { return service->openDialog() && service->openDialog()->isVisible(); });
        return service->openDialog();
    }

    // The service is declared last and so destroyed first, while the owner widget it was given
    // still exists.
    QTemporaryDir folder;
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<QtFileDialogService> service;
};

TEST_F(QtFileDialogServiceTest, AcceptedSaveGivesThePathWithTheGroupsSuffixWhileTheLoopRuns) {
    auto outcome = std::make_shared<Outcome<QString>>();
    runDetached(keep<QString>(service->saveLocation("report.docx", FileTypeGroup{"Word", {"docx"}}), outcome));
    QFileDialog* dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), owner.get());
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("docx"));
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Word (*.docx)"});
    // The test reaches into the dialog's child widgets, which a native dialog would not offer.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);

    // The dialog is open and nothing has answered it: timers still fire, since no nested loop runs.
    bool ticked = false;
    QTimer::singleShot(10ms, [&ticked] { ticked = true; });
    ASSERT_TRUE(test::waitUntil([&ticked] { return ticked; }));
    EXPECT_FALSE(outcome->done);

    // The user types a name without an extension into the dialog's name field.
    dialog->setDirectory(folder.path());
    auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameField, nullptr);
    EXPECT_EQ(nameField->text(), QStringLiteral("report.docx"));
    nameField->setText(QStringLiteral("typed-name"));
    // QFileDialog makes accept protected, while it is public in QDialog. The call is virtual, so
    // QFileDialog's own version still runs and adds the suffix.
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->value.has_value());
    EXPECT_EQ(outcome->value->toStdString(), folder.filePath("typed-name.docx").toStdString());
    EXPECT_TRUE(test::waitUntil([this] { return service->openDialog() == nullptr; }));
}

TEST_F(QtFileDialogServiceTest, RejectedDialogGivesNothing) {
    auto outcome = std::make_shared<Outcome<QString>>();
    runDetached(keep<QString>(service->saveLocation("report.pdf", FileTypeGroup{"PDF", {"pdf"}}), outcome));
    QFileDialog* dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->value.has_value());
}

TEST_F(QtFileDialogServiceTest, OpenFilesGivesEveryChosenFile) {
    for (const char* name : {"a.csv", "b.csv"}) {
        // The dialog accepts only existing files in this mode, so they are created first.
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto outcome = std::make_shared<Outcome<QStringList>>();
    runDetached(keep<QStringList>(service->openFiles({FileTypeGroup{"CSV", {"csv"}}}), outcome));
    QFileDialog* dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    dialog->setDirectory(folder.path());
    // Several names go into the one name field, each in quotes.
    dialog->selectFile(QStringLiteral("\"a.csv\" \"b.csv\""));
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->value.has_value());
    QStringList chosen = *outcome->value;
    // Sorted, so the test does not depend on the order in which the dialog lists them.
    chosen.sort();
    EXPECT_EQ(chosen, (QStringList{folder.filePath("a.csv"), folder.filePath("b.csv")}));
}

TEST_F(QtFileDialogServiceTest, OwnerGoingWhileOpenEndsAsCancelled) {
    auto outcome = std::make_shared<Outcome<QString>>();
    runDetached(keep<QString>(service->openFile({FileTypeGroup{"Text", {"txt"}}}), outcome));
    ASSERT_NE(waitForDialog(), nullptr);
    // The dialog is a child of the owner, and Qt deletes it along with its parent without any
    // answer. The awaiting call must still finish, with no value, or its caller would wait
    // forever.
    owner.reset();
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->value.has_value());
}

}  // namespace
}  // namespace quillon
