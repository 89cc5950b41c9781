// The document studio as a user meets it: the real studio inside the panel frame, the backend
// client against the stand-in over loopback, the fake file dialogs, opener and temporary folders
// over the test's own folder. Journeys read the saved files back with the real readers; the
// request log shows what the backend was sent.
#include "app/core/files/fake_temporary_folder_service.h"
#include "app/core/kit/operation_runner.h"
#include "app/core/kit/provider_container.h"
#include "app/core/window/fake_document_opener.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/documents/studio_document_type.h"
#include "app/features/documents/studio_save_name.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/workspaces/studios/document_studio_panel.h"
#include "app/features/floating_ui/widgets/workspaces/studios/studio_file_row.h"
#include "app/providers.h"
#include "tests/support/document_reader.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/workspace_test_fixture.h"
#include "tools/backend/files/docx_writer.h"
#include "tools/backend/multipart_parser.h"
#include "tools/backend/request_log.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::Delivery;
using backend::MultipartParser;
using backend::Response;
using backend::ScriptRule;

// Paths are used both to script replies and to search the request log, so one constant keeps the
// two in step.
constexpr char kDraftPath[] = "/api/v1/documents/draft";
constexpr char kCombinePath[] = "/api/v1/documents/combine";
constexpr char kRenderPath[] = "/api/v1/documents/render";
// The brief has two lines on purpose: the saved request must carry the line break unchanged, which
// the comparison with the sent instruction checks.
const QString kBrief = QStringLiteral("Invite Ann Lee to the lab tour on 3 May.\nAsk her to confirm by Friday.");
const QString kEditedLine = QStringLiteral("Edited: please bring safety shoes.");

// Adds the fake opener and fake temporary folders to the shared workspace fixture and opens a
// studio before each test body. Tests act through the panel's widgets or public methods, wait with
// settled(), then compare the status, the request log and the files on disk.
class StudioFixture : public WorkspaceTestFixture {
public:
    StudioFixture() : WorkspaceTestFixture(QSize(380, 760)) {}

    void SetUp() override {
        WorkspaceTestFixture::SetUp();
        // A draft, render or download can outlast a twentieth of its limit under load; no case waits for a limit.
        setTimeLimitScale(kUploadTimeScale);
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the lines below would go on with a fixture that may be half built.
        if (HasFatalFailure()) return;
        opener = std::make_shared<FakeDocumentOpener>();
        // Both overrides go in before open() builds the panel from this container, so the panel
        // finds the fakes whenever it looks these services up.
        container->overrideWithValue<DocumentOpener>(documentOpenerProvider, opener);
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("tmp")));
        folders = std::make_shared<FakeTemporaryFolderService>(folder.filePath("tmp"));
        container->overrideWithValue<TemporaryFolderService>(temporaryFolderProvider, folders);
        open();
    }

    DocumentStudioPanel* open() {
        auto* view = new DocumentStudioPanel(*container, {.onFieldTap = [this] { ++taps; }});
        frame->setContent(view);
        panel = view;
        return view;
    }

    // Waits for the running operation to end. A destroyed panel never counts as settled, because
    // the QPointer is then null, so the wait gives false instead of reading a dead object. It is
    // meaningful right after a press because the panel turns busy within the call itself.
    bool settled() {
        return waitUntil([this] { return panel && !panel->busy(); });
    }

    // Leaves the panel with a finished letter draft, the starting point for saving, opening and
    // copying. The filled title tells a successful draft from one that merely ended, and the
    // status is printed if it failed. Being fatal only here, a failure does not stop the calling
    // test.
    void draftLetter() {
        panel->briefField()->setPlainText(kBrief);
        panel->draftButton()->click();
        ASSERT_TRUE(settled());
        ASSERT_FALSE(panel->titleField()->text().isEmpty()) << panel->status().toStdString();
    }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Picks `paths` through the add-files button and waits until the dialog was answered.
    void pick(const QStringList& paths) {
        // The count is taken before the click so that a dialog from an earlier pick is not
        // mistaken for this one. The answer must also be set first, since the dialog may ask for
        // it as soon as the button is pressed.
        const std::size_t before = dialogs->requests().size();
        dialogs->answerWithFiles(paths);
        panel->addFilesButton()->click();
        ASSERT_TRUE(waitUntil([&] { return dialogs->requests().size() > before; }));
        // An answered dialog does not yet mean added files, so the panel gets a little more event
        // time to read them and build its rows.
        processEventsFor(50ms);
    }

    // Gives the source names in the panel's order as standard strings, so that a failed comparison
    // prints readable lists.
    std::vector<std::string> sourceNames() const {
        std::vector<std::string> out;
        for (const auto& source : panel->sources()) out.push_back(source.name.toStdString());
        return out;
    }

    std::shared_ptr<FakeDocumentOpener> opener;
    std::shared_ptr<FakeTemporaryFolderService> folders;
    QPointer<DocumentStudioPanel> panel;
    int taps = 0;
};

// --- The first look and the guards -----------------------------------------------------------

TEST_F(StudioFixture, NewStudioShowsALetterWithNothingToExport) {
    // The letter type and Word format are the starting choices, and other cases lean on them:
    // draftLetter() expects a letter, and the first Open writes a .docx without choosing a format.
    EXPECT_EQ(panel->typeField()->currentText(), QStringLiteral("Letter"));
    EXPECT_EQ(panel->formatField()->currentText(), QStringLiteral("Word (.docx)"));
    EXPECT_EQ(panel->briefLabel()->text(), QStringLiteral("What to include"));
    EXPECT_EQ(panel->briefHint()->text(), studioBriefHint(QStringLiteral("letter")));
    EXPECT_FALSE(panel->draftField()->isVisible());
    EXPECT_FALSE(panel->titleField()->isVisible());
    EXPECT_FALSE(panel->addFilesButton()->isVisible());
    EXPECT_EQ(panel->draftButton()->fields().label, QStringLiteral("Draft preview"));
    // Save, Open and Copy stay disabled until there is a draft. The guard cases below call the
    // methods directly, since a disabled button cannot show how they respond.
    for (QPushButton* button : {panel->saveButton(), panel->openButton(), panel->copyButton()}) {
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    }
}

// One action tried without what it needs. act receives the panel, so a case can prepare a field
// before calling the method, as the blank brief does.
struct GuardCase {
    const char* name;
    QString typeId;
    std::function<void(DocumentStudioPanel&)> act;
    QString message;
};
// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const GuardCase& c, std::ostream* out) { *out << c.name; }

class StudioGuards : public StudioFixture, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(StudioGuards, SendNothingAndSayWhy) {
    const GuardCase& c = GetParam();
    panel->chooseType(c.typeId);
    c.act(*panel);
    // A request would reach the log only once the event loop runs. Checking the empty log straight
    // after the call would pass even if something had been sent.
    processEventsFor(50ms);
    EXPECT_EQ(panel->status(), c.message);
    EXPECT_FALSE(panel->busy());
    EXPECT_TRUE(server->log().entries().empty());
    EXPECT_TRUE(panel->statusHint()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Studio, StudioGuards,
    ::testing::Values(
        GuardCase{"CombineWithoutFiles", QStringLiteral("combined"), [](DocumentStudioPanel& p) { p.draft(); },
                  QString::fromUtf8(kStudioAddFileFirstMessage)},
        GuardCase{"DraftWithBlankBrief", QStringLiteral("memo"),
                  [](DocumentStudioPanel& p) {
                      // White space alone must count as no brief: a space, a line break and a tab
                      // leave nothing after trimming.
                      p.briefField()->setPlainText(QStringLiteral(" \n\t"));
                      p.draft();
                  },
                  QString::fromUtf8(kStudioWriteBriefMessage)},
        GuardCase{"SaveWithoutDraft", QStringLiteral("letter"), [](DocumentStudioPanel& p) { p.saveAs(); },
                  QString::fromUtf8(kStudioDraftBeforeSavingMessage)},
        GuardCase{"OpenWithoutDraft", QStringLiteral("letter"), [](DocumentStudioPanel& p) { p.open(); },
                  QString::fromUtf8(kStudioDraftBeforeSavingMessage)},
        GuardCase{"CopyWithoutDraft", QStringLiteral("letter"), [](DocumentStudioPanel& p) { p.copy(); },
                  QString::fromUtf8(kStudioDraftBeforeCopyingMessage)}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Journeys --------------------------------------------------------------------------------

struct SaveCase {
    const char* name;
    QString format;
    QString groupLabel;
};
void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

class StudioSaves : public StudioFixture, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(StudioSaves, DraftEditAndSaveGiveAFileWithTheEditedText) {
    const SaveCase& c = GetParam();
    draftLetter();
    // The title is read before the save because it is expected in two places later: in the
    // suggested file name and inside the saved file.
    const QString title = panel->titleField()->text();
    EXPECT_TRUE(panel->draftField()->isVisible());
    EXPECT_TRUE(panel->draftTitle()->isVisible());
    EXPECT_EQ(panel->draftTitle()->text(), title.trimmed());
    EXPECT_FALSE(panel->note().isEmpty());
    EXPECT_TRUE(panel->noteHint()->isVisible());
    ASSERT_FALSE(panel->questions().isEmpty());
    EXPECT_EQ(panel->questionsHint()->text(), QStringLiteral("Still needed: ") + panel->questions().join(u' '));
    // The last logged draft is the one just made. Its body has no title key because the title
    // field was still empty when the draft was sent.
    const Json sent = Json::parse(server->log().withPath(kDraftPath).back().request.body.toStdString());
    EXPECT_EQ(sent["document_type"], "letter");
    EXPECT_EQ(sent["instruction"], kBrief.toStdString());
    EXPECT_FALSE(sent.contains("title"));

    // Appending creates a paragraph of its own, which is why the Word check below can look for the
    // whole line under the Normal style. Finding it in the file proves that the edited text was
    // rendered, not the backend's first draft.
    panel->draftField()->appendPlainText(kEditedLine);
    panel->chooseFormat(c.format);
    const QString path = folder.filePath(QStringLiteral("letter.") + c.format);
    dialogs->answerWith(path);
    panel->saveButton()->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(panel->status(), QStringLiteral("Saved ") + path);
    ASSERT_FALSE(dialogs->requests().empty());
    // The suggested name is built from the title and the chosen format, while the file itself goes
    // to the path the dialog answered. The two differ here, so a mix-up between them would show.
    EXPECT_EQ(dialogs->requests().back().suggestedName, studioSaveStem(title) + u'.' + c.format);
    EXPECT_EQ(dialogs->requests().back().groups,
              (std::vector<FileTypeGroup>{{.label = c.groupLabel, .extensions = {c.format}}}));

    const Json read = readDocumentFile(path);
    // The reader reports the two formats differently. A Word file has a top-level title and styled
    // paragraphs, so the style of each line can be checked. A PDF has its title in the info entry
    // and only plain text, so there the edited line is searched for as a substring.
    if (c.format == QStringLiteral("docx")) {
        EXPECT_EQ(read.value("title", ""), title.toStdString());
        const std::vector<std::string> lines = styledParagraphs(read);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "Title: " + title.toStdString());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Normal: " + kEditedLine.toStdString()), lines.end());
    } else {
        EXPECT_EQ(read["info"].value("Title", ""), title.toStdString());
        EXPECT_NE(read.value("text", "").find(kEditedLine.toStdString()), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Studio, StudioSaves,
                         ::testing::Values(SaveCase{"Word", QStringLiteral("docx"), QStringLiteral("DOCX")},
                                           SaveCase{"Pdf", QStringLiteral("pdf"), QStringLiteral("PDF")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StudioFixture, CombineSendsTheFilesInTheOrderShownWithTheirNames) {
    panel->chooseType(QStringLiteral("combined"));
    EXPECT_EQ(panel->addFilesButton()->text(), QStringLiteral("Add Word, PDF, text, or Excel files"));
    EXPECT_EQ(panel->briefLabel()->text(), QStringLiteral("Purpose (optional)"));
    EXPECT_EQ(panel->draftButton()->fields().label, QStringLiteral("Combine files"));
    const QString txt = writeFile(QStringLiteral("notes.txt"), "Plain notes.");
    const QString csv = writeFile(QStringLiteral("budget.csv"), "item,cost\nboxes,12\n");
    const QString docx = writeFile(QStringLiteral("ethics.docx"),
                                   backend::docxBytes(QStringLiteral("Ethics"), QStringLiteral("Approval number 42."), {}));
    // The three files have different types, and their order is not alphabetical, so a panel that
    // sorted the names would fail the next check.
    pick({txt, csv, docx});
    ASSERT_EQ(sourceNames(), (std::vector<std::string>{"notes.txt", "budget.csv", "ethics.docx"}));
    EXPECT_EQ(panel->addFilesButton()->text(), QStringLiteral("Add more files"));
    EXPECT_EQ(panel->filesHint()->text(), QStringLiteral("3 of 8 files · use the arrows to change order."));
    EXPECT_EQ(dialogs->requests().back().groups.front().label, QStringLiteral("Office files"));

    // The arrows: the first row cannot go up, the last cannot go down.
    ASSERT_EQ(panel->fileRows().size(), 3u);
    EXPECT_FALSE(panel->fileRows()[0]->moveUpButton()->isEnabled());
    EXPECT_FALSE(panel->fileRows()[2]->moveDownButton()->isEnabled());
    EXPECT_TRUE(panel->fileRows()[1]->moveUpButton()->isEnabled());
    // Rows are fetched again for each press, because an index refers to the order at that moment.
    // From notes, budget, ethics, moving row 2 up gives notes, ethics, budget. Moving row 1 up
    // then gives ethics, notes, budget.
    panel->fileRows()[2]->moveUpButton()->click();
    panel->fileRows()[1]->moveUpButton()->click();
    EXPECT_EQ(sourceNames(), (std::vector<std::string>{"ethics.docx", "notes.txt", "budget.csv"}));
    EXPECT_EQ(panel->fileRows()[0]->nameLabel()->text(), QStringLiteral("ethics.docx"));

    panel->draftButton()->click();
    ASSERT_TRUE(settled());
    const auto logged = server->log().withPath(kCombinePath);
    ASSERT_EQ(logged.size(), 1u);
    const std::vector<MultipartParser::Part> parts = MultipartParser::parse(logged.back().request);
    std::vector<std::string> sentNames;
    // The files share one part name, so they are gathered in a loop to keep their order in the
    // request. A search by name would not show that order.
    for (const auto& part : parts) {
        if (part.name == u"files") sentNames.push_back(part.filename.value_or(QString()).toStdString());
    }
    EXPECT_EQ(sentNames, (std::vector<std::string>{"ethics.docx", "notes.txt", "budget.csv"}));
    // The title falls back to a fixed text when none was typed, whereas an empty purpose is left
    // out of the form altogether. The pointer is checked with ASSERT because the next line reads
    // through it.
    ASSERT_NE(MultipartParser::find(parts, QStringLiteral("title")), nullptr);
    EXPECT_EQ(MultipartParser::find(parts, QStringLiteral("title"))->text(), QStringLiteral("Combined document"));
    EXPECT_EQ(MultipartParser::find(parts, QStringLiteral("instruction")), nullptr);

    const QString text = panel->draftField()->toPlainText();
    // The distinctive phrases come from the three files, so their positions show that the combined
    // text follows the order after the moves, not the order in which the files were picked.
    EXPECT_LT(text.indexOf(QStringLiteral("Approval number 42.")), text.indexOf(QStringLiteral("Plain notes.")));
    EXPECT_LT(text.indexOf(QStringLiteral("Plain notes.")), text.indexOf(QStringLiteral("boxes,12")));
    EXPECT_EQ(panel->titleField()->text(), QStringLiteral("Combined document"));
    // A combined draft shows no bold title line: the title field says it already.
    EXPECT_FALSE(panel->draftTitle()->isVisible());

    // Removing a file touches neither the draft nor the status.
    const QString status = panel->status();
    // Row 1 is notes.txt after the moves. Its text stays in the draft, because a draft already
    // made is not rebuilt when the list changes.
    panel->fileRows()[1]->removeButton()->click();
    EXPECT_EQ(sourceNames(), (std::vector<std::string>{"ethics.docx", "budget.csv"}));
    EXPECT_EQ(panel->draftField()->toPlainText(), text);
    EXPECT_EQ(panel->status(), status);
}

TEST_F(StudioFixture, EachOpenWritesIntoANewFolderAndHandsThePathOver) {
    draftLetter();
    panel->openButton()->click();
    ASSERT_TRUE(settled());
    // Changing the format between the two opens lets one test show both that the extension follows
    // the choice and that the second file does not land beside the first.
    panel->chooseFormat(QStringLiteral("pdf"));
    panel->openButton()->click();
    ASSERT_TRUE(settled());
    ASSERT_EQ(opener->opened().size(), 2);
    ASSERT_EQ(folders->created().size(), 2);
    EXPECT_NE(folders->created()[0], folders->created()[1]);
    const QString stem = studioSaveStem(panel->titleField()->text());
    for (int i = 0; i < 2; ++i) {
        const QString& path = opener->opened()[i];
        EXPECT_TRUE(QFileInfo(folders->created()[i]).fileName().startsWith(QStringLiteral("brindlex-doc-")));
        // The file must lie directly in the folder made for that open. Absolute paths are compared
        // on both sides so that differences in spelling do not matter.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folders->created()[i]).absoluteFilePath());
        EXPECT_EQ(QFileInfo(path).fileName(), stem + (i == 0 ? QStringLiteral(".docx") : QStringLiteral(".pdf")));
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
    EXPECT_EQ(panel->status(), QStringLiteral("Opened ") + opener->opened()[1]);
    EXPECT_EQ(readDocumentFile(opener->opened()[1])["info"].value("Title", ""), panel->titleField()->text().toStdString());
}

TEST_F(StudioFixture, CopyPutsTheTrimmedDraftOnTheClipboard) {
    draftLetter();
    // Outer spaces and line breaks go, while the blank line between the paragraphs stays. Two
    // leading spaces and two closing line breaks make both ends of the trim visible.
    panel->draftField()->setPlainText(QStringLiteral("  Dear Ann,\n\nSee you on 3 May.\n\n"));
    panel->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Dear Ann,\n\nSee you on 3 May."));
    EXPECT_EQ(panel->status(), QString::fromUtf8(kStudioCopiedMessage));
}

TEST_F(StudioFixture, SwitchingTypeKeepsTheDraftAndRenderSendsTheNewType) {
    draftLetter();
    const QString text = panel->draftField()->toPlainText();
    panel->chooseType(QStringLiteral("memo"));
    EXPECT_EQ(panel->draftField()->toPlainText(), text);
    EXPECT_EQ(panel->briefField()->toPlainText(), kBrief);
    // The cancel is queued before saving because the dialog takes its answer from the fake. The
    // render request is still found in the log afterwards, so cancelling the dialog does not mean
    // that the backend was not asked.
    dialogs->answerCancel();
    panel->saveAs();
    ASSERT_TRUE(settled());
    const Json sent = Json::parse(server->log().withPath(kRenderPath).back().request.body.toStdString());
    EXPECT_EQ(sent["document_type"], "memo");
    // A cancelled save writes nothing and says nothing.
    EXPECT_TRUE(panel->status().isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.docx")}, QDir::Files).size(), 0);
}

TEST_F(StudioFixture, EveryFieldPressAsksForTheKeyboardOnce) {
    draftLetter();
    panel->chooseType(QStringLiteral("combined"));
    // The count starts again here so that taps raised while drafting or switching type cannot hide
    // a missing one.
    taps = 0;
    // A scrolling text field receives mouse events on its viewport, while the single-line title
    // field receives them itself, hence the different targets.
    QTest::mousePress(panel->briefField()->viewport(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    QTest::mousePress(panel->titleField(), Qt::LeftButton);
    EXPECT_EQ(taps, 2);
    QTest::mousePress(panel->draftField()->viewport(), Qt::LeftButton);
    EXPECT_EQ(taps, 3);
}

// --- Failures --------------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    QByteArray method;
    QString path;
    std::function<ScriptRule(ScriptRule)> shape;
    // Run after a letter draft when true; the draft itself fails otherwise.
    bool afterDraft;
    QString expected;  // empty: any text but a success
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class StudioFailures : public StudioFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StudioFailures, EndTheBusyStateAndKeepTheInputs) {
    const FailureCase& c = GetParam();
    if (c.afterDraft) draftLetter();
    const QString draftBefore = panel->draftField()->toPlainText();
    // The rule is set after the draft and holds for one matching request, so the draft that
    // prepares a save case runs normally and only the step under test fails.
    server->script(c.shape(ScriptRule::on(c.method, c.path).forNext(1)));
    panel->briefField()->setPlainText(kBrief);
    if (c.afterDraft) {
        // The dialog would accept this path, so if the file is missing at the end, the failed
        // render or download kept it from being written, not a cancelled dialog.
        dialogs->answerWith(folder.filePath(QStringLiteral("never.docx")));
        panel->saveAs();
    } else {
        panel->draft();
    }
    ASSERT_TRUE(settled());
    if (c.expected.isEmpty()) {
        EXPECT_FALSE(panel->status().isEmpty());
    } else {
        EXPECT_EQ(panel->status(), c.expected);
    }
    EXPECT_FALSE(panel->status().startsWith(QStringLiteral("Saved")));
    EXPECT_EQ(panel->briefField()->toPlainText(), kBrief);
    // For a failed draft this is still the empty text, and for a failed save it is the finished
    // letter. In both cases a failure must not change what the user has.
    EXPECT_EQ(panel->draftField()->toPlainText(), draftBefore);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("never.docx"))));
    EXPECT_TRUE(panel->draftButton()->isEnabled());
    EXPECT_TRUE(panel->typeField()->isEnabled());
}

// The cases cover the three requests of a save in turn: draft, render and download. They mix error
// replies, whose own message is shown, with successful replies whose content cannot be used: an
// array, an HTML page, and an object without the id needed for the download.
INSTANTIATE_TEST_SUITE_P(
    Studio, StudioFailures,
    ::testing::Values(
        FailureCase{"ErrorObjectOnDraft", "POST", kDraftPath,
                    [](ScriptRule r) { return r.answer(Response::error(503, "llm_not_configured", "No model is set up.")); },
                    false, QStringLiteral("No model is set up.")},
        FailureCase{"DraftReplyNotAnObject", "POST", kDraftPath,
                    [](ScriptRule r) { return r.answer(Response::json(Json::array({1, 2}))); }, false,
                    QStringLiteral("Backend returned an unexpected payload.")},
        FailureCase{"RenderReplyNotJson", "POST", kRenderPath,
                    [](ScriptRule r) { return r.answer(Response::bytes(200, "<html>gateway</html>", "text/html")); }, true,
                    {}},
        FailureCase{"RenderWithoutId", "POST", kRenderPath,
                    [](ScriptRule r) { return r.answer(Response::json(Json{{"filename", "x.docx"}})); }, true,
                    QString::fromUtf8(kUnreadableReplyMessage)},
        FailureCase{"DownloadRefused", "GET", QStringLiteral("/api/v1/documents/{id}/file"),
                    [](ScriptRule r) { return r.answer(Response::error(404, "file_not_found", "No such file.")); }, true,
                    QStringLiteral("No such file.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StudioFixture, ResetDuringCombineEndsBusyAndKeepsTheFiles) {
    panel->chooseType(QStringLiteral("combined"));
    pick({writeFile(QStringLiteral("a.txt"), "Alpha")});
    // Every attempt: the network stack sends a request again once when a kept connection drops.
    server->script(ScriptRule::on("POST", kCombinePath).deliver(Delivery().resetBeforeHead()));
    panel->draft();
    // The banner is checked before the event loop runs again, since the reset may end the
    // operation as soon as it does.
    EXPECT_TRUE(panel->busyBanner()->isVisible());
    ASSERT_TRUE(settled());
    EXPECT_FALSE(panel->status().isEmpty());
    EXPECT_EQ(sourceNames(), (std::vector<std::string>{"a.txt"}));
    EXPECT_TRUE(panel->draftField()->toPlainText().isEmpty());
}

TEST_F(StudioFixture, AFolderThatCannotTakeTheFileIsReportedNotSaved) {
    draftLetter();
    // The folder named missing is never created, so the draft and render succeed and only the
    // final write fails. The message must name the full path that was chosen.
    const QString path = folder.filePath(QStringLiteral("missing/letter.docx"));
    dialogs->answerWith(path);
    panel->saveAs();
    ASSERT_TRUE(settled());
    EXPECT_EQ(panel->status(), QStringLiteral("Could not save ") + path + u'.');
}

TEST_F(StudioFixture, ARefusedOpenSaysSoAndKeepsTheFile) {
    draftLetter();
    // The fake still records the path it refuses, which is how the test learns where the file was
    // written.
    opener->accepts = false;
    panel->open();
    ASSERT_TRUE(settled());
    ASSERT_EQ(opener->opened().size(), 1);
    const QString path = opener->opened().front();
    EXPECT_EQ(panel->status(), QStringLiteral("Could not open ") + path + QStringLiteral(" with its default application."));
    EXPECT_TRUE(QFileInfo(path).isFile());
}

TEST_F(StudioFixture, ClosingDuringADraftDropsTheLateReply) {
    // The late reply keeps the exchange open for 200 ms, long enough to remove the panel while its
    // request is in flight.
    server->script(ScriptRule::on("POST", kDraftPath).forNext(1).deliver(Delivery().withHeadDelay(200ms)));
    panel->briefField()->setPlainText(kBrief);
    panel->draft();
    ASSERT_TRUE(panel->busy());
    // Waiting for the request in the log makes sure it has really arrived. Otherwise the panel
    // might be deleted before anything was sent, and no late reply would exist.
    ASSERT_TRUE(waitUntil([this] { return !server->log().withPath(kDraftPath).empty(); }));
    frame->setContent(nullptr);
    // If releasing the content already destroyed the panel, the QPointer is null and this does
    // nothing. Otherwise the panel is destroyed here, so it is gone in either case.
    delete panel.data();
    ASSERT_TRUE(waitUntil([this] { return server->log().withPath(kDraftPath).back().end != backend::ExchangeEnd::open; }));
    // The exchange has ended on the backend's side, but the client may still have events waiting.
    // This gives a reply handler that touches the deleted panel the chance to run and fail the
    // test.
    processEventsFor(100ms);
    EXPECT_TRUE(panel.isNull());
}

// --- Files and limits ------------------------------------------------------------------------

struct PickCase {
    const char* name;
    int existing;
    // Sizes of the files chosen; -1 a path that does not exist, -2 a sparse 3 GiB file.
    std::vector<qint64> chosen;
    int added;
    QString message;  // empty: unchanged (stays empty)
};
void PrintTo(const PickCase& c, std::ostream* out) { *out << c.name; }

class StudioPicks : public StudioFixture, public ::testing::WithParamInterface<PickCase> {};

TEST_P(StudioPicks, AddWhatFitsAndCountWhatWasLeftOut) {
    const PickCase& c = GetParam();
    panel->chooseType(QStringLiteral("combined"));
    QStringList existing;
    for (int i = 0; i < c.existing; ++i) existing.append(writeFile(QStringLiteral("old-%1.txt").arg(i), "old"));
    // An empty pick is skipped, so the cases that start with no files open just one dialog.
    if (!existing.isEmpty()) pick(existing);
    ASSERT_EQ(static_cast<int>(panel->sources().size()), c.existing);
    QStringList paths;
    for (std::size_t i = 0; i < c.chosen.size(); ++i) {
        const QString path = folder.filePath(QStringLiteral("pick-%1.txt").arg(i));
        if (c.chosen[i] >= 0) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Resizing sets the length without writing content, enough for cases that depend only
            // on size. For the value -1 nothing is created, yet the path is still passed on below,
            // which makes it the unreadable file.
            ASSERT_TRUE(file.resize(c.chosen[i]));
        } else if (c.chosen[i] == -2) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Sparse: no disk is used, and reading it whole would need 3 GiB of memory.
            ASSERT_TRUE(file.resize(qint64(3) << 30));
        }
        paths.append(path);
    }
    pick(paths);
    EXPECT_EQ(static_cast<int>(panel->sources().size()), c.existing + c.added);
    EXPECT_EQ(panel->status(), c.message);
    // Whatever the message says, no source held in memory may exceed the limit, which would catch
    // an oversized file that was reported but still kept.
    for (const auto& source : panel->sources()) EXPECT_LE(source.bytes.size(), kMaxStudioSourceBytes);
}

// In the last case six files leave room for two, so the picks are cut to the oversized file and
// one small one. The first is skipped, leaving one added: a skipped file still uses up its place.
// Both a skip and a cut happened, but only the skip is reported.
INSTANTIATE_TEST_SUITE_P(
    Studio, StudioPicks,
    ::testing::Values(
        PickCase{"ExactlyTheLimitIsKept", 0, {kMaxStudioSourceBytes}, 1, {}},
        PickCase{"OneByteOverIsSkipped", 0, {kMaxStudioSourceBytes + 1, 10}, 1, QStringLiteral("Skipped 1 file(s) over 8 MB.")},
        PickCase{"SparseHugeFileIsSkippedUnread", 0, {-2}, 0, QStringLiteral("Skipped 1 file(s) over 8 MB.")},
        PickCase{"UnreadableFileIsCounted", 0, {-1, 5}, 1, QStringLiteral("Skipped 1 file(s) that could not be read.")},
        PickCase{"BothCountsSizeFirst", 0, {-1, kMaxStudioSourceBytes + 1}, 0,
                 QStringLiteral("Skipped 1 file(s) over 8 MB. Skipped 1 file(s) that could not be read.")},
        PickCase{"TenPicksAddTheFirstEight", 0, std::vector<qint64>(10, 3), 8,
                 QStringLiteral("Only the first 8 file(s) were added.")},
        PickCase{"SkippingWinsOverTheCut", 6, {kMaxStudioSourceBytes + 1, 4, 4}, 1,
                 QStringLiteral("Skipped 1 file(s) over 8 MB.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StudioFixture, ANinthAddOpensNoDialog) {
    panel->chooseType(QStringLiteral("combined"));
    QStringList eight;
    for (int i = 0; i < 8; ++i) eight.append(writeFile(QStringLiteral("f%1.csv").arg(i), "a,b\n"));
    pick(eight);
    ASSERT_EQ(panel->sources().size(), 8u);
    // With eight files held, the count must not move after another press: the limit is checked
    // before a dialog opens, so the user is not asked to choose files that could not be added.
    const std::size_t requests = dialogs->requests().size();
    panel->addFilesButton()->click();
    processEventsFor(50ms);
    EXPECT_EQ(dialogs->requests().size(), requests);
    EXPECT_EQ(panel->status(), QString::fromUtf8(kStudioTooManyFilesMessage));
}

}  // namespace
}  // namespace quillon::test
