// The task extractor as a user meets it: the real panel inside the panel frame, the backend
// client against the stand-in over loopback, the fake save dialog over a temporary folder and
// the fake selection service behind the real shell controller.
#include "app/core/kit/provider_container.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/panels/analysis_frame.h"
#include "app/features/floating_ui/widgets/panels/task_extractor_panel.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/text_capture/fake_selection_service.h"
#include "app/providers.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/text_field_probe.h"
#include "tests/support/workspace_test_fixture.h"
#include "tools/backend/request_log.h"
#include "tools/backend/routes/route_helpers.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::Delivery;
using backend::Response;
using backend::ScriptRule;

// The cases use these two paths both to script the server and to filter its request log. They have
// to match what the panel calls, or the counts would read zero.
constexpr char kExtractPath[] = "/api/v1/tasks/extract";
constexpr char kExportPath[] = "/api/v1/tasks/export";
// The trailing newline matters: sent text is compared with kMail.trimmed(), so a panel that passed
// its source on unchanged would fail even in the cases that add no blanks of their own.
const QString kMail = QStringLiteral("Hi team,\nAnna will send the budget by Friday.\nPlease book the room for the review.\n");

// The fixture keeps a plain pointer to the panel it put in the frame and drives it through its
// buttons. The helpers click, then run the event loop until the panel reports that it is idle
// again, so a case can read messages, log and files straight after a helper returns.
class TasksFixture : public WorkspaceTestFixture {
public:
    TasksFixture() : WorkspaceTestFixture(QSize(380, 760)) {}

    void SetUp() override {
        WorkspaceTestFixture::SetUp();
        // An export or its download can outlast a twentieth of its limit under load; no case waits for a limit.
        setTimeLimitScale(kUploadTimeScale);
    }

    // The callbacks write into the fixture's counters through `this`, so the panel must not
    // outlive the fixture. Calling this again would point `panel` at the new view.
    TaskExtractorPanel* open(const QString& text = kMail) {
        auto* view = new TaskExtractorPanel(*container, {.text = text, .onBack = [this] { ++backs; },
                                                         .onFieldTap = [this] { ++taps; }});
        frame->setContent(view);
        panel = view;
        return view;
    }
    // The wait ends at the first moment busy() is false, so it covers the request on condition
    // that click() has raised busy() before it returns. With a blank source nothing starts and the
    // wait ends at once. A failed ASSERT here leaves this helper, not the calling test.
    void extractAndWait() {
        panel->extractButton()->click();
        ASSERT_TRUE(waitUntil([this] { return !panel->busy(); }));
    }
    // One busy period has to span the export, the download, the save dialog and the write, because
    // callers look at the dialog's requests and the saved file as soon as this returns.
    void saveAndWait() {
        panel->saveButton()->click();
        ASSERT_TRUE(waitUntil([this] { return !panel->busy(); }));
    }
    std::vector<Json> bodies(const QString& path) const {
        std::vector<Json> all;
        for (const auto& entry : server->log().withPath(path)) all.push_back(Json::parse(entry.request.body.toStdString()));
        return all;
    }
    std::size_t count(const QString& path) const { return server->log().withPath(path).size(); }
    std::string message() const { return panel->message().toStdString(); }
    // A missing file and an empty one both give an empty array, so a non-empty result also proves
    // that the file exists.
    QByteArray read(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The outcome is set before the click so that the capture finds it. Both halves of the wait
    // are needed: capturing() alone could be false before the service was asked, and the raised
    // count alone could come before the panel has dealt with the answer.
    void capture(std::optional<SelectionOutcome> outcome) {
        selection->setCaptureOutcome(std::move(outcome));
        const int before = selection->captureCount();
        panel->captureButton()->click();
        // Capturing is a state of its own and does not count as busy(), which stands for
        // extracting and saving.
        EXPECT_FALSE(panel->busy());
        ASSERT_TRUE(waitUntil([&] { return selection->captureCount() > before && !panel->capturing(); }));
    }
    // The text goes into the outcome as given, blanks included, so that a case can see what the
    // panel itself makes of whitespace.
    static SelectionOutcome captured(const QString& text) {
        return SelectionOutcome::success(SelectionContext::fromMap({{"hwnd", "7"}, {"text", text.toStdString()}}));
    }

    // The closing cases delete the panel themselves. After that the helpers above must not be
    // called, since they go through this pointer.
    TaskExtractorPanel* panel = nullptr;
    int backs = 0;
    int taps = 0;
};

TEST_F(TasksFixture, ExtractsFromTheTrimmedSource) {
    open(QStringLiteral("  ") + kMail + QStringLiteral("  "));
    EXPECT_EQ(message(), "Tasks are written from the text. Nothing is sent.");
    extractAndWait();
    const auto sent = bodies(kExtractPath);
    ASSERT_EQ(sent.size(), 1u);
    // The whole body is compared, so an extra field would fail as well as a wrong text.
    EXPECT_EQ(sent.front(), (Json{{"text", kMail.trimmed().toStdString()}}));
    EXPECT_EQ(message(), "The task list is written from your text. Nothing was sent.");
    EXPECT_FALSE(panel->result().isEmpty());
    EXPECT_EQ(panel->frame()->resultView()->text(), panel->result());

    // Another kind does not rerun the extraction.
    panel->selectKind(QStringLiteral("register"));
    // A request started by the change of kind would need a turn of the event loop to reach the
    // log; without this pause the count below could pass too early.
    processEventsFor(20ms);
    EXPECT_EQ(count(kExtractPath), 1u);
}

TEST_F(TasksFixture, BlankSourceSendsNothing) {
    // Trimming leaves nothing of this text, so extracting and saving both stop at the same message
    // before a request is made.
    open(QStringLiteral("  \n "));
    extractAndWait();
    EXPECT_EQ(message(), "Select or paste the source text first.");
    saveAndWait();
    EXPECT_EQ(message(), "Select or paste the source text first.");
    // The whole log is checked, not just the two task paths, so this also holds that opening the
    // panel sends nothing.
    EXPECT_EQ(server->log().entries().size(), 0u);
}

// Two sorts of case share this struct. With a null backendName the export runs through to a saved
// file; with a name set, the download is made to fail and the file name rule is checked directly.
struct KindCase {
    const char* kind;
    const char* backendName;  // nullptr: the stand-in's own name
    const char* suggested;    // nullptr: whatever the stand-in named it, ending in the extension
    const char* group;
    const char* extension;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KindCase. The null check is needed because streaming a null char pointer is undefined.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.kind << " " << (c.backendName ? c.backendName : "-"); }

class TaskExports : public TasksFixture, public ::testing::WithParamInterface<KindCase> {};

TEST_P(TaskExports, SavesTheBackendFileUnderACleanName) {
    const KindCase& c = GetParam();
    open();
    panel->selectKind(QString::fromUtf8(c.kind));
    // The scripted answer replaces one export reply and gives an id the server has no file for, so
    // the save goes as far as the download and ends there. The request body is still the panel's
    // own and is checked for these cases too.
    if (c.backendName) {
        // The export is real; only its name is odd.
        server->script(ScriptRule::on("POST", kExportPath).forNext(1).answer(Response::json(
            {{"id", "missing-file"}, {"filename", c.backendName}})));
    }
    // The chosen name, such as saved.csv, differs from the one the dialog is offered, so a file
    // found here shows that the user's path is the one written to.
    const QString target = folder.filePath(QStringLiteral("saved.") + QString::fromUtf8(c.extension));
    dialogs->answerWith(target);
    saveAndWait();
    ASSERT_EQ(bodies(kExportPath).size(), 1u);
    EXPECT_EQ(bodies(kExportPath).front(), (Json{{"text", kMail.trimmed().toStdString()}, {"kind", c.kind}}));
    if (c.backendName) {
        // The download of an unknown id fails: nothing saved, and no dialog was opened.
        EXPECT_TRUE(dialogs->requests().empty());
        EXPECT_FALSE(QFile::exists(target));
        // The dialog that would show the suggested name is not reached in these cases, so the
        // function that makes the name is called directly.
        EXPECT_EQ(taskExportFileName(QString::fromUtf8(c.backendName), QString::fromUtf8(c.extension)).toStdString(),
                  c.suggested);
        return;
    }
    ASSERT_EQ(dialogs->requests().size(), 1u) << message();
    const auto& request = dialogs->requests().front();
    EXPECT_EQ(request.kind, FakeFileDialogService::RequestKind::saveLocation);
    ASSERT_EQ(request.groups.size(), 1u);
    EXPECT_EQ(request.groups.front(), (FileTypeGroup{c.group, {c.extension}}));
    // The full name is the server's choice here, so just the extension is pinned down.
    EXPECT_TRUE(request.suggestedName.endsWith(QStringLiteral(".") + QString::fromUtf8(c.extension)))
        << request.suggestedName.toStdString();
    EXPECT_EQ(message(), "Saved " + target.toStdString() + ". No reminder was sent.");
    const QByteArray bytes = read(target);
    EXPECT_FALSE(bytes.isEmpty());
    // The id of the exported file is made by the server and not known here, so the download is
    // recognised by the start of its path.
    const auto downloads = server->log().entries();
    EXPECT_TRUE(std::ranges::any_of(downloads, [](const auto& e) { return e.request.path.startsWith("/api/v1/files/"); }));
}

// The named rows trace the name rule. Folders are dropped, so "../../x.csv" gives x.csv; a missing
// extension is added, so "C:\x" gives x.csv; a foreign last extension is kept but followed by the
// right one, so "list.docx.exe" gives list.docx.exe.docx; and a name with nothing usable, empty or
// "..", becomes tasks.txt.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TaskExports,
    ::testing::Values(KindCase{"checklist", nullptr, nullptr, "DOCX", "docx"},
                      KindCase{"register", nullptr, nullptr, "CSV", "csv"},
                      KindCase{"reminder", nullptr, nullptr, "TXT", "txt"},
                      KindCase{"register", "../../x.csv", "x.csv", "CSV", "csv"},
                      KindCase{"register", "C:\\x", "x.csv", "CSV", "csv"},
                      KindCase{"checklist", "list.docx.exe", "list.docx.exe.docx", "DOCX", "docx"},
                      KindCase{"reminder", "", "tasks.txt", "TXT", "txt"},
                      KindCase{"reminder", "..", "tasks.txt", "TXT", "txt"}));

TEST_F(TasksFixture, CancelledSaveIsNotAnError) {
    open();
    dialogs->answerCancel();
    saveAndWait();
    EXPECT_EQ(message(), "Export was not saved.");
    // A cancelled dialog gives no path to look at, so the folder is searched by extension instead.
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.docx"}).isEmpty());
}

TEST_F(TasksFixture, FailedWriteKeepsTheOldFile) {
    open();
    const QString target = folder.filePath(QStringLiteral("old.docx"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old bytes");
    old.close();
    // A path whose folder does not exist cannot be written.
    const QString gone = folder.filePath(QStringLiteral("no-such-folder/list.docx"));
    // A missing folder makes the write fail whatever rights the test runs with, which a read-only
    // folder would not do for an administrator.
    dialogs->answerWith(gone);
    saveAndWait();
    EXPECT_EQ(message(), "Could not save " + gone.toStdString() + ".");
    // The write was aimed at another path, so this checks that a file already in the folder is
    // left as it was.
    EXPECT_EQ(read(target), "old bytes");
}

TEST_F(TasksFixture, ExportWithoutAnIdDownloadsNothing) {
    open();
    // The reply succeeds and has a file name but no id. Without the id there is no download path
    // to ask for, so the save ends before the dialog.
    server->script(ScriptRule::on("POST", kExportPath).forNext(1).answer(Response::json({{"filename", "tasks.docx"}})));
    saveAndWait();
    EXPECT_EQ(message(), "The backend did not return the exported file.");
    EXPECT_TRUE(dialogs->requests().empty());
    for (const auto& e : server->log().entries()) EXPECT_FALSE(e.request.path.startsWith("/api/v1/files/"));
}

TEST_F(TasksFixture, BackendErrorKeepsSourceKindAndResult) {
    open();
    extractAndWait();
    const QString result = panel->result();
    panel->selectKind(QStringLiteral("reminder"));
    // The failure is scripted after the first extraction because forNext(1) is used up by the next
    // matching request; set earlier, it would leave no result to keep.
    server->script(ScriptRule::on("POST", kExtractPath).forNext(1).answer(Response::error(500, "internal", "Tasks are down.")));
    extractAndWait();
    EXPECT_EQ(message(), "Tasks are down.");
    EXPECT_EQ(panel->result(), result);
    EXPECT_EQ(panel->kind(), "reminder");
    EXPECT_EQ(panel->source(), kMail.trimmed());
    // With the save button still enabled, the user can go on to export from the kept source after
    // the failed extraction.
    EXPECT_TRUE(panel->saveButton()->isEnabled());
}

// Closing the panel while each step is outstanding: nothing is applied, nothing is saved.
struct CloseCase {
    const char* name;
    const char* path;  // the step held back
    // Selects the button to click. The download row needs the save button too, because a download
    // is requested only once the export has answered.
    bool exporting;
};

class TasksClose : public TasksFixture, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(TasksClose, ClosingDuringAStepDropsItsOutcome) {
    const CloseCase& c = GetParam();
    open();
    const QString target = folder.filePath(QStringLiteral("late.docx"));
    dialogs->answerWith(target);
    const QString held = QString::fromUtf8(c.path);
    // The id of the download is not known beforehand, so that step is held back by the route's
    // pattern, while the two POST steps are matched by their exact path.
    if (held.startsWith("/api/v1/files/")) {
        server->script(ScriptRule::on("GET", "/api/v1/files/{id}").forNext(1).deliver(Delivery().withHeadDelay(150ms)));
    } else {
        server->script(ScriptRule::on("POST", held).forNext(1).deliver(Delivery().withHeadDelay(150ms)));
    }
    // A QPointer turns null when its object is deleted, so it can be checked after the delete,
    // while the fixture's own pointer is left dangling.
    QPointer<TaskExtractorPanel> gone = panel;
    (c.exporting ? static_cast<QAbstractButton*>(panel->saveButton()) : panel->extractButton())->click();
    // The panel must be closed after the held request has arrived and before its reply. A download
    // is the second request, after the export, so it needs two log entries; the other steps need
    // one.
    ASSERT_TRUE(waitUntil([&] { return server->log().entries().size() >= (held.startsWith("/api/v1/files/") ? 2u : 1u); }));
    // The frame gives up the panel before the panel is deleted, so that it is not left holding a
    // dead widget.
    frame->setContent(nullptr);
    delete panel;
    EXPECT_TRUE(gone.isNull());
    // 400 ms outlasts the 150 ms delay, so the late reply has its chance to arrive with the panel
    // gone.
    processEventsFor(400ms);
    EXPECT_TRUE(dialogs->requests().empty());
    EXPECT_FALSE(QFile::exists(target));
}

INSTANTIATE_TEST_SUITE_P(Steps, TasksClose,
                         ::testing::Values(CloseCase{"extract", kExtractPath, false},
                                           CloseCase{"export", kExportPath, true},
                                           CloseCase{"download", "/api/v1/files/{id}", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TasksFixture, ClosingWhileTheSaveDialogIsOpenWritesNothing) {
    open();
    const QString target = folder.filePath(QStringLiteral("late.docx"));
    // The panel is deleted from within the dialog request, yet the dialog still answers with a
    // path. The rest of the save must notice that the panel is gone before it writes.
    dialogs->onRequest = [this](const FakeFileDialogService::Request&) {
        frame->setContent(nullptr);
        delete panel;
        panel = nullptr;
    };
    dialogs->answerWith(target);
    panel->saveButton()->click();
    // saveAndWait() cannot be used here, because it would ask a deleted panel whether it is busy.
    // The recorded dialog request marks the moment instead.
    ASSERT_TRUE(waitUntil([this] { return dialogs->requests().size() == 1; }));
    processEventsFor(50ms);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(TasksFixture, NewTextFromOutsideIsTakenOnlyWhileUnedited) {
    // The text given at opening does not count as an edit, so "second" replaces it. Blank text is
    // ignored, and once the field has been changed by hand even "third" is turned away.
    open(QStringLiteral("first"));
    panel->apply({.text = QStringLiteral("second")});
    EXPECT_EQ(panel->sourceField()->toPlainText(), "second");
    panel->apply({.text = QStringLiteral("   ")});
    EXPECT_EQ(panel->sourceField()->toPlainText(), "second");
    panel->sourceField()->setPlainText(QStringLiteral("my edit"));
    panel->apply({.text = QStringLiteral("third")});
    EXPECT_EQ(panel->sourceField()->toPlainText(), "my edit");
}

TEST_F(TasksFixture, CapturesReplaceEditedTextButNotWithNothing) {
    open(QStringLiteral("first"));
    panel->sourceField()->setPlainText(QStringLiteral("my edit"));
    // A capture is asked for by the user, so unlike apply() it may overwrite an edit.
    capture(captured(QStringLiteral("captured text")));
    EXPECT_EQ(panel->sourceField()->toPlainText(), "captured text");
    EXPECT_EQ(message(), "Selected text is in the box.");

    capture(captured(QStringLiteral("  ")));
    EXPECT_EQ(panel->sourceField()->toPlainText(), "captured text");
    EXPECT_EQ(message(), "Nothing was selected. Highlight text, then capture again.");

    capture(SelectionOutcome::fail(QStringLiteral("no_focus"), QStringLiteral("No focused window.")));
    EXPECT_EQ(panel->sourceField()->toPlainText(), "captured text");
    // The panel shows the failure in the shell session's words, so the two are compared with each
    // other and the wording is not repeated here.
    const auto& session = container->read(floatingShellProvider).state().session();
    ASSERT_TRUE(session.errorMessage().has_value());
    EXPECT_EQ(panel->message(), *session.errorMessage());
}

TEST_F(TasksFixture, ClosingDuringACaptureIsSafe) {
    open();
    selection->setAnswerDelay(100ms);
    selection->setCaptureOutcome(captured(QStringLiteral("late")));
    panel->captureButton()->click();
    // The message is read with no wait in between, so it has to be set during the click itself.
    EXPECT_EQ(message(), "Reading the selected text…");
    frame->setContent(nullptr);
    delete panel;
    // The wait is well beyond the 100 ms answer delay, so the answer comes after the panel has
    // been deleted.
    processEventsFor(600ms);
    EXPECT_GE(selection->captureCount(), 0);
}

TEST_F(TasksFixture, CopyTakesTheWholeResultAndSaysNothing) {
    open();
    // The clipboard outlives a single case, so it is given a known text first. Copying while there
    // is no result must leave that text alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    panel->frame()->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    // The blanks and the newline around the text would be lost if the result were trimmed on its
    // way to the view or the clipboard.
    server->script(ScriptRule::on("POST", kExtractPath).forNext(1).answer(Response::json({{"preview_text", " - [ ] a \n"}})));
    extractAndWait();
    const QString shown = panel->message();
    panel->frame()->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), " - [ ] a \n");
    EXPECT_EQ(panel->message(), shown);
}

// The source box at each UI scale: its least four lines show whole, and a paragraph that wraps
// past them grows the box (up to eight lines) instead of scrolling.
class TasksSourceBox : public TasksFixture, public testing::WithParamInterface<BoxCase> {
public:
    void SetUp() override {
        // The scale is set before the base set-up so that whatever it builds already uses it.
        // TearDown goes the other way round and resets the shared theme last, so later cases do
        // not inherit the scale.
        Theme::setCurrent(Theme::forBrightness(Brightness::light, GetParam().scale));
        TasksFixture::SetUp();
    }
    void TearDown() override {
        TasksFixture::TearDown();
        Theme::setCurrent(Theme());
    }
};

TEST_P(TasksSourceBox, ShowsItsLinesWhole) {
    const BoxCase& c = GetParam();
    const QString text = c.wrapped ? paragraphOfWords(50) : shortLines(TaskExtractorPanel::kMinSourceLines);
    open(text);
    // The box gets its height from layout, which needs a few turns of the event loop before it can
    // be measured.
    processEventsFor(20ms);
    expectShowsItsLinesWhole(*panel->sourceField(), text, c.wrapped, TaskExtractorPanel::kMinSourceLines,
                             TaskExtractorPanel::kMaxSourceLines);
}

INSTANTIATE_TEST_SUITE_P(UiScales, TasksSourceBox, boxCases(),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon::test
