// The documents workspace and its file reader as a user meets them: the real views inside the
// panel frame, the backend client against the stand-in over loopback, the fake file dialogs
// over a temporary folder. The routing cases start from the assistant window's own row, so
// they prove what a context tool opens.
#include "app/core/kit/operation_runner.h"
#include "app/core/kit/provider_container.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/floating_ui/floating_shell_state.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/panels/analysis_frame.h"
#include "app/features/floating_ui/widgets/panels/document_reader_panel.h"
#include "app/features/floating_ui/widgets/panels/document_workspace.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel_choice.h"
#include "app/features/floating_ui/widgets/workspaces/studios/document_studio_panel.h"
#include "app/providers.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/workspace_test_fixture.h"
#include "tools/backend/request_log.h"
#include "tools/backend/routes/route_helpers.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::Delivery;
using backend::Response;
using backend::ScriptRule;

// The scripted rules and the request-log checks share this path, so a rule and the count of its
// hits cannot drift apart.
constexpr char kImportPath[] = "/api/v1/reader/import";
constexpr char kText[] = "Scope\nThe supplier delivers by 1 March 2025.\nThe buyer must pay within 30 days.\n";

// Keeps the workspace under test in ws. The tests reach the reader through the segment it
// currently shows, so each check sees the panel that is live at that moment.
class DocumentsFixture : public WorkspaceTestFixture {
public:
    void SetUp() override {
        WorkspaceTestFixture::SetUp();
        // An upload or read can outlast a twentieth of its limit under load; no case here waits for a limit.
        setTimeLimitScale(kUploadTimeScale);
    }

    // Puts a new workspace in the frame and points ws at it, so a test may call it repeatedly, as
    // the fallback case does. The defaults give the read segment with summarise. Call it before
    // reader(), importFile() or runAndWait(), which all go through ws.
    DocumentWorkspace* open(QString mode = QStringLiteral("read"), QString action = QStringLiteral("summarise"),
                            QString literature = QStringLiteral("qx_evidence_table_builder")) {
        auto* view = new DocumentWorkspace(*container, {.onBack = [this] { ++backs; },
                                                        .onFieldTap = [this] { ++taps; },
                                                        .initialMode = std::move(mode),
                                                        .readerAction = std::move(action),
                                                        .literatureToolId = std::move(literature)});
        frame->setContent(view);
        ws = view;
        return view;
    }
    // Null when the current segment is not the reader, because the cast fails for any other panel.
    // It is looked up on each call, so after a segment switch it gives the new panel. The helpers
    // below dereference it unchecked and therefore need the read segment.
    DocumentReaderPanel* reader() const { return qobject_cast<DocumentReaderPanel*>(ws->segmentView()); }

    // Writes the bytes to the temporary folder and returns the full path. The QFile closes on
    // return, so the content is on disk before a caller uploads it. Reusing a name overwrites the
    // earlier file. The check is an EXPECT because gtest's ASSERT needs a function that returns
    // void.
    QString file(const QString& name, const QByteArray& bytes = kText) const {
        const QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Picks `path` for the main file (or the other version) and waits for the upload to end:
    // every ending sets a status line other than the one before.
    void importFile(const QString& path, bool other = false) {
        // Both values must be taken before the click. The wait ends once a new dialog request
        // exists, the reader is idle and its message is neither empty nor the previous one.
        // Without the comparison, a second import could be taken as finished on the first one's
        // message. Two imports in a row that end on identical text would time out here, so give
        // them different file names or outcomes.
        const std::size_t before = dialogs->requests().size();
        const QString previous = reader()->message();
        // The answer is set before the click, so the fake dialog already has its reply when the
        // reader asks.
        dialogs->answerWith(path);
        (other ? reader()->otherFileButton() : reader()->fileButton())->click();
        // A failed ASSERT leaves only this helper, not the test that called it. That is why the
        // operation test checks the file id again afterwards.
        ASSERT_TRUE(waitUntil([&] {
            return dialogs->requests().size() > before && !reader()->busy() && !reader()->message().isEmpty() &&
                   reader()->message() != previous;
        }));
    }
    // Works because the click turns the reader busy before it returns when a run starts. A run
    // that is refused at once leaves it idle, so the wait ends immediately.
    void runAndWait() {
        reader()->runButton()->click();
        ASSERT_TRUE(waitUntil([this] { return !reader()->busy(); }));
    }
    // One parsed entry per logged request, so a caller can check both the number of requests and
    // their content. It suits the reader actions, whose bodies are JSON.
    std::vector<Json> bodies(const QString& path) const {
        std::vector<Json> all;
        for (const auto& entry : server->log().withPath(path)) all.push_back(Json::parse(entry.request.body.toStdString()));
        return all;
    }
    std::size_t count(const QString& path) const { return server->log().withPath(path).size(); }
    std::string message() const { return reader()->message().toStdString(); }

    DocumentWorkspace* ws = nullptr;
    int backs = 0;
    int taps = 0;
};

// ---- Routing: what each context tool opens, through the assistant window's documents row.

struct RouteCase {
    // The tool is the input and the rest is expected. An empty tool means no context tool. The
    // action and questionShown are checked only when the mode is read, so in the literature row
    // they have no effect; the literature id is checked in every row.
    const char* tool;
    const char* mode;
    const char* action;
    bool questionShown;
    const char* literature;
};

// gtest finds this by overload lookup and uses it to describe the parameter, in place of a dump of
// the struct's bytes.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << (*c.tool ? c.tool : "(none)"); }

class DocumentsRouting : public DocumentsFixture, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(DocumentsRouting, ContextToolOpensItsSegmentAndTool) {
    const RouteCase& c = GetParam();
    const FloatingShellState state = FloatingShellState()
                                         .copyWith({.mode = FloatingUiMode::selectionWorkbench,
                                                    .selectedCategory = AssistantCategory::documents,
                                                    .contextToolId = QString::fromUtf8(c.tool)});
    // The choice made from the shell state feeds open() directly, so a row fails if either the
    // routing or the workspace's handling of its arguments changes.
    const FloatingAssistantPanelChoice choice = panelFor(state);
    ASSERT_EQ(choice.kind, PanelKind::documentWorkspace);
    open(choice.arguments.segment, choice.arguments.action, choice.arguments.toolId);
    EXPECT_EQ(ws->mode().toStdString(), c.mode);
    // Checked in the read segment too: the id must reach the workspace even when the literature
    // panel is not the one shown.
    EXPECT_EQ(ws->arguments().literatureToolId.toStdString(), c.literature);
    // isVisible() is true only if every ancestor is shown as well, so this also depends on the
    // frame being on screen.
    EXPECT_EQ(ws->readHint()->isVisible(), std::string(c.mode) == "read");
    if (std::string(c.mode) == "read") {
        ASSERT_NE(reader(), nullptr);
        EXPECT_EQ(reader()->action().toStdString(), c.action);
        EXPECT_EQ(reader()->questionField()->isVisible(), c.questionShown);
        EXPECT_FALSE(reader()->otherFileButton()->isVisible());
    } else {
        EXPECT_EQ(reader(), nullptr);
    }
}

// The ask_document row covers the question field, and the thematic mapper row shows a literature
// tool's own id carried through. The last two rows expect the same outcome: summarize and no tool
// at all both end at the summarise action with the default literature id.
INSTANTIATE_TEST_SUITE_P(
    Tools, DocumentsRouting,
    ::testing::Values(RouteCase{"ask_document", "read", "ask", true, "qx_evidence_table_builder"},
                      RouteCase{"qx_thematic_mapper", "literature", "summarise", false, "qx_thematic_mapper"},
                      RouteCase{"summarize", "read", "summarise", false, "qx_evidence_table_builder"},
                      RouteCase{"", "read", "summarise", false, "qx_evidence_table_builder"}));

// An unknown mode falls back to literature, not to the read segment that open() uses by default,
// and an unknown action falls back to summarise. So "other" gives literature, while "read" with
// "rewrite" gives the summarise reader.
TEST_F(DocumentsFixture, InitialModeAndActionFallBack) {
    struct Case {
        QString mode, action, expectMode, expectAction;
    };
    for (const Case& c : {Case{"draft", "ask", "draft", ""}, Case{"other", "ask", "literature", ""},
                          Case{"read", "rewrite", "read", "summarise"}, Case{"read", "compare", "read", "compare"}}) {
        open(c.mode, c.action);
        EXPECT_EQ(ws->mode(), c.expectMode) << c.mode.toStdString();
        // An empty expected action marks the rows whose segment has no reader to ask.
        if (!c.expectAction.isEmpty()) {
            ASSERT_NE(reader(), nullptr);
            EXPECT_EQ(reader()->action(), c.expectAction);
            EXPECT_EQ(reader()->otherFileButton()->isVisible(), c.expectAction == "compare");
        }
    }
}

TEST_F(DocumentsFixture, HeaderFollowsTheSegmentAndPlaceholdersNameIt) {
    open(QStringLiteral("literature"));
    EXPECT_EQ(ws->header()->fields().title, "Literature");
    ws->selectMode(QStringLiteral("draft"));
    EXPECT_EQ(ws->header()->fields().title, "Create");
    EXPECT_EQ(ws->header()->fields().subtitle, "Write a new Word or PDF from one brief.");
    // Create hosts the document studio.
    EXPECT_NE(qobject_cast<DocumentStudioPanel*>(ws->segmentView()), nullptr);
    EXPECT_FALSE(ws->readHint()->isVisible());
    ws->selectMode(QStringLiteral("read"));
    EXPECT_EQ(ws->header()->fields().title, "Read file");
    EXPECT_TRUE(ws->readHint()->isVisible());
    EXPECT_NE(reader(), nullptr);
}

// ---- Reader journeys.

struct OperationCase {
    // The action does three jobs: it selects the reader's tool, forms the last part of the request
    // path and names the test. The question is typed as given, while expectedBody holds it as it
    // should be sent.
    const char* action;
    const char* question;
    Json expectedBody;  // "@left"/"@right" stand for the uploaded ids
};

class ReaderOperations : public DocumentsFixture, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(ReaderOperations, RunsOnTheUploadedFileAndShowsTheAnswer) {
    const OperationCase& c = GetParam();
    open(QStringLiteral("read"), QString::fromUtf8(c.action));
    importFile(file(QStringLiteral("contract.txt")));
    // Stops here if the upload failed, because the placeholders below could only be filled with an
    // empty id.
    ASSERT_FALSE(reader()->fileId().isEmpty()) << message();
    // The backend's name, not the local path, is on the button and was sent.
    EXPECT_EQ(reader()->fileButton()->text(), reader()->fileName());
    EXPECT_EQ(message(), "Imported " + reader()->fileName().toStdString() +
                             ". The file is kept only as a temporary copy.");
    EXPECT_FALSE(server->log().withPath(kImportPath).front().request.body.contains(folder.path().toUtf8()));
    // Comes after the message check, since a second import replaces the status line. The different
    // file name also gives importFile() a new message to wait for.
    if (std::string(c.action) == "compare") importFile(file(QStringLiteral("contract-v2.txt"), "Scope\nNew clause.\n"), true);
    if (*c.question) reader()->questionField()->setText(QString::fromUtf8(c.question));

    runAndWait();
    const QString path = QStringLiteral("/api/v1/reader/") + QString::fromUtf8(c.action);
    // Must be an ASSERT, as front() on an empty list is undefined.
    ASSERT_EQ(count(path), 1u) << message();
    // The parameter is const, so the ids are filled into a copy. For compare, {"left_id": "@left",
    // "right_id": "@right"} becomes the two ids that the backend returned for the uploads.
    Json expected = c.expectedBody;
    for (auto& [key, value] : expected.items()) {
        if (value == "@left") value = reader()->fileId().toStdString();
        if (value == "@right") value = reader()->rightFileId().toStdString();
    }
    // Compares the whole object, so an extra field in the request fails as surely as a missing
    // one.
    EXPECT_EQ(bodies(path).front(), expected);
    EXPECT_EQ(message(), "Read from the file.");
    EXPECT_FALSE(reader()->result().isEmpty());
    EXPECT_EQ(reader()->frame()->resultView()->text(), reader()->result());
}

// The ask row types the question with two spaces on each side and expects it trimmed. The last
// argument builds the test name from the action, so actions must stay unique and use only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Each, ReaderOperations,
    ::testing::Values(OperationCase{"summarise", "", Json{{"file_id", "@left"}}},
                      OperationCase{"ask", "  When is delivery?  ",
                                    Json{{"file_id", "@left"}, {"question", "When is delivery?"}}},
                      OperationCase{"extract", "", Json{{"file_id", "@left"}}},
                      OperationCase{"review", "", Json{{"file_id", "@left"}}},
                      OperationCase{"compare", "", Json{{"left_id", "@left"}, {"right_id", "@right"}}}),
    [](const auto& info) { return std::string(info.param.action); });

TEST_F(DocumentsFixture, RunWithoutAFileSendsNothing) {
    open();
    runAndWait();
    EXPECT_EQ(message(), "Import a document first.");
    EXPECT_FALSE(reader()->busy());
    // Looks at the whole log and not one path, so a request to any endpoint would fail the case.
    EXPECT_EQ(server->log().entries().size(), 0u);
}

TEST_F(DocumentsFixture, CompareWithOneFileLetsTheBackendDecide) {
    open(QStringLiteral("read"), QStringLiteral("compare"));
    importFile(file(QStringLiteral("a.txt")));
    runAndWait();
    const auto sent = bodies(QStringLiteral("/api/v1/reader/compare"));
    ASSERT_EQ(sent.size(), 1u);
    // The missing side is sent as an empty string. at() throws if the key is absent, so leaving it
    // out would fail too.
    EXPECT_EQ(sent.front().at("right_id"), "");
    // The backend's refusal is shown; the upload stays.
    EXPECT_FALSE(reader()->message().isEmpty());
    EXPECT_NE(message(), "Read from the file.");
    EXPECT_FALSE(reader()->fileId().isEmpty());
    EXPECT_TRUE(reader()->fileButton()->isEnabled());
}

TEST_F(DocumentsFixture, CancelledDialogChangesNothingAndNeverTurnsBusy) {
    open();
    // Starts as true so that the case also fails if the dialog callback never runs.
    bool busyWhileOpen = true;
    dialogs->onRequest = [&](const FakeFileDialogService::Request&) { busyWhileOpen = reader()->busy(); };
    dialogs->answerCancel();
    reader()->fileButton()->click();
    ASSERT_TRUE(waitUntil([this] { return dialogs->requests().size() == 1; }));
    // Gives an upload started by mistake time to show up before the log is checked.
    processEventsFor(20ms);
    EXPECT_FALSE(busyWhileOpen);
    EXPECT_FALSE(reader()->busy());
    EXPECT_EQ(count(kImportPath), 0u);
    EXPECT_EQ(reader()->fileButton()->text(), "Choose DOCX, PDF, or TXT");
    const auto& request = dialogs->requests().front();
    EXPECT_EQ(request.kind, FakeFileDialogService::RequestKind::openFile);
    ASSERT_EQ(request.groups.size(), 1u);
    EXPECT_EQ(request.groups.front(), (FileTypeGroup{"Documents", {"docx", "pdf", "txt"}}));
}

TEST_F(DocumentsFixture, UploadFailuresKeepTheEarlierFileAndResult) {
    open();
    importFile(file(QStringLiteral("first.txt")));
    runAndWait();
    const QString id = reader()->fileId();
    const QString result = reader()->result();

    // A file that cannot be read, then a backend error: each is told, and nothing earlier is lost.
    importFile(folder.filePath(QStringLiteral("gone.txt")));
    EXPECT_FALSE(reader()->message().isEmpty());
    // Set only after the two earlier imports have ended, so the single scripted error is spent on
    // second.txt.
    server->script(ScriptRule::on("POST", kImportPath).forNext(1).answer(Response::error(500, "internal", "Reader is down.")));
    importFile(file(QStringLiteral("second.txt")));
    EXPECT_EQ(message(), "Reader is down.");
    EXPECT_EQ(reader()->fileId(), id);
    EXPECT_EQ(reader()->result(), result);
    EXPECT_TRUE(reader()->runButton()->isEnabled());
    EXPECT_TRUE(reader()->picker()->fields().enabled);
}

TEST_F(DocumentsFixture, RunErrorReEnablesEveryControl) {
    open();
    importFile(file(QStringLiteral("a.txt")));
    // The 50 ms delay holds the reply back, which leaves time to see the controls disabled while
    // the run is in flight.
    server->script(ScriptRule::on("POST", "/api/v1/reader/summarise")
                       .forNext(1)
                       .answer(Response::error(500, "internal", "Summary failed."))
                       .deliver(Delivery().withHeadDelay(50ms)));
    reader()->runButton()->click();
    // No events are processed between the click and this line, so the reader has to turn busy
    // within the click itself.
    ASSERT_TRUE(reader()->busy());
    EXPECT_FALSE(reader()->fileButton()->isEnabled());
    EXPECT_FALSE(reader()->frame()->copyButton()->isEnabled());
    EXPECT_FALSE(reader()->picker()->fields().enabled);
    ASSERT_TRUE(waitUntil([this] { return !reader()->busy(); }));
    EXPECT_EQ(message(), "Summary failed.");
    EXPECT_TRUE(reader()->fileButton()->isEnabled());
    EXPECT_TRUE(reader()->frame()->copyButton()->isEnabled());
    EXPECT_TRUE(reader()->picker()->fields().enabled);
}

TEST_F(DocumentsFixture, UploadWithoutAnIdIsNotTaken) {
    open();
    // A successful reply with a filename but no id. It must count as a failed import, since later
    // runs refer to the file by that id.
    server->script(ScriptRule::on("POST", kImportPath).forNext(1).answer(Response::json({{"filename", "a.txt"}})));
    importFile(file(QStringLiteral("a.txt")));
    EXPECT_EQ(message(), "The backend kept no copy of the file.");
    EXPECT_TRUE(reader()->fileId().isEmpty());
    EXPECT_EQ(reader()->fileButton()->text(), "Choose DOCX, PDF, or TXT");
}

TEST_F(DocumentsFixture, EmptyBackendNameKeepsTheLocalBaseName) {
    open();
    // Here the id is present and only the name is empty, so the upload is accepted and the button
    // shows the last part of the local path.
    server->script(ScriptRule::on("POST", kImportPath).forNext(1).answer(Response::json({{"id", "f1"}, {"filename", ""}})));
    importFile(file(QStringLiteral("notes.txt")));
    EXPECT_EQ(reader()->fileButton()->text(), "notes.txt");
}

TEST_F(DocumentsFixture, SegmentSwitchDuringADelayedUploadDropsIt) {
    open();
    // The reply is held for 150 ms so that the segment can be switched while the upload is still
    // running.
    server->script(ScriptRule::on("POST", kImportPath).forNext(1).deliver(Delivery().withHeadDelay(150ms)));
    dialogs->answerWith(file(QStringLiteral("slow.txt")));
    // QPointer turns null when the panel is destroyed, which a raw pointer could not show. The
    // wait below tests it before use for the same reason.
    QPointer<DocumentReaderPanel> left = reader();
    left->fileButton()->click();
    ASSERT_TRUE(waitUntil([&] { return left && left->busy(); }));
    ws->selectMode(QStringLiteral("literature"));
    // Checked with no event processing in between, so the switch must destroy the old reader at
    // once and not through a deferred delete.
    EXPECT_TRUE(left.isNull());
    // Makes sure the backend did get the upload; otherwise the empty reader below would prove
    // nothing about a late reply.
    ASSERT_TRUE(waitUntil([this] { return count(kImportPath) == 1; }));
    // 250 ms outlasts the 150 ms delay, so a reply that still had an effect would have landed by
    // now.
    processEventsFor(250ms);
    ws->selectMode(QStringLiteral("read"));
    EXPECT_TRUE(reader()->fileId().isEmpty());
    EXPECT_TRUE(reader()->message().isEmpty());
    EXPECT_FALSE(reader()->busy());
}

TEST_F(DocumentsFixture, CopyOfABlankResultIsRefused) {
    open();
    // A known clipboard text shows that the refused copy left it alone, and not merely that a
    // message appeared.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    reader()->frame()->copyButton()->click();
    EXPECT_EQ(message(), "Run a tool before copying.");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

    // The answer has spaces and a newline around it, so the last check proves that the copy is
    // exact and untrimmed.
    server->script(ScriptRule::on("POST", "/api/v1/reader/summarise")
                       .forNext(1)
                       .answer(Response::json({{"preview_text", "  Answer \n"}})));
    importFile(file(QStringLiteral("a.txt")));
    runAndWait();
    reader()->frame()->copyButton()->click();
    EXPECT_EQ(message(), "Copied.");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "  Answer \n");
}

TEST_F(DocumentsFixture, QuestionAndResultTapsAskForFocus) {
    open(QStringLiteral("read"), QStringLiteral("ask"));
    QTest::mouseClick(reader()->questionField(), Qt::LeftButton);
    QTest::mouseClick(reader()->frame()->resultView(), Qt::LeftButton);
    // One tap from each widget. A click is a press and a release, so a callback fired on both
    // would push the count past two.
    EXPECT_EQ(taps, 2);
}

}  // namespace
}  // namespace quillon::test
