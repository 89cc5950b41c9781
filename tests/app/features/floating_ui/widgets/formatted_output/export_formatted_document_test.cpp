// The formatted export as a user meets it: a caller view in a workspace of the panel frame, the
// real format sheet, the backend client against the stand-in over loopback, the fake save dialog
// over a temporary folder and real files on disk.
#include "app/core/api/api_exception.h"
#include "app/core/files/safe_save_name.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/formatted_output/export_formatted_document.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_export_sheet.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/providers.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/workspace_test_fixture.h"
#include "tools/backend/files/rendered_document.h"
#include "tools/backend/routes/route_helpers.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::Delivery;
using backend::Response;
using backend::ScriptRule;

constexpr char kRenderPath[] = "/api/v1/documents/render";
constexpr char kFilePath[] = "/api/v1/documents/{id}/file";
// Begins and ends with white space, so a request or a file that holds the untrimmed text would not
// match what the tests expect.
constexpr char kText[] = "\n  # Findings\n\n- one\n- two\n\n| a | b |\n|---|---|\n| 1 | 2 |\n  ";

// Follows one stem through two steps: safeName cleans the characters, then safeSaveName makes the
// result acceptable as a file name.
struct SafeNameCase {
    // UTF-8 bytes, decoded with fromUtf8 in the test. Non-ASCII characters are therefore written
    // as hex escapes.
    const char* stem;
    const char* safe;
    const char* suggested;  // safeSaveName of the safe stem, as the save dialog is offered it
};

void PrintTo(const SafeNameCase& c, std::ostream* os) { *os << '"' << c.stem << '"'; }

class SafeNameTest : public ::testing::TestWithParam<SafeNameCase> {};

TEST_P(SafeNameTest, MakesTheStemOfTheSuggestedName) {
    const SafeNameCase& c = GetParam();
    const QString safe = safeName(QString::fromUtf8(c.stem));
    EXPECT_EQ(safe.toStdString(), c.safe);
    EXPECT_EQ(safeSaveName(safe).toStdString(), c.suggested);
}

// Outer white space is trimmed, other characters are dropped, and runs of white space become one
// hyphen. In "a ( b" the dropped bracket leaves two spaces, hence "a-b". In the v2 case the
// accented letter shields the space before it from trimming, so a final hyphen remains. A stem
// with nothing left falls back to research-output. CON passes safeName unchanged and gets its
// underscore from safeSaveName, while nul.txt loses its dot and is no longer a reserved name.
INSTANTIATE_TEST_SUITE_P(
    Stems, SafeNameTest,
    ::testing::Values(SafeNameCase{"qx_evidence_table_builder", "qx_evidence_table_builder", "qx_evidence_table_builder"},
                      SafeNameCase{"Evidence table (v2) \xC3\xA9", "Evidence-table-v2-", "Evidence-table-v2-"},
                      SafeNameCase{"Literature  map", "Literature-map", "Literature-map"},
                      SafeNameCase{"a ( b", "a-b", "a-b"},
                      SafeNameCase{"   ", "research-output", "research-output"},
                      SafeNameCase{"?!.,", "research-output", "research-output"},
                      SafeNameCase{"Tabs\tand\nnewlines", "Tabs-and-newlines", "Tabs-and-newlines"},
                      SafeNameCase{"../..", "research-output", "research-output"},
                      SafeNameCase{"a/b\\c", "abc", "abc"},
                      SafeNameCase{"..\\..\\x/y z.csv", "xy-zcsv", "xy-zcsv"},
                      SafeNameCase{"CON", "CON", "CON_"},
                      SafeNameCase{"nul.txt", "nultxt", "nultxt"},
                      SafeNameCase{"notes...", "notes", "notes"},
                      SafeNameCase{"Keep-Case_9", "Keep-Case_9", "Keep-Case_9"},
                      SafeNameCase{"\xC2\xA0" "no" "\xC2\xA0" "break" "\xC2\xA0", "no-break", "no-break"}));

// safeName sets no limit on length. Only safeSaveName cuts, so 300 characters pass the first step
// whole and are shortened by the second.
TEST(SafeNameLengthTest, ALongStemIsCutForTheDialog) {
    const QString stem = QString(300, u'x');
    EXPECT_EQ(safeName(stem), stem);
    EXPECT_EQ(safeSaveName(safeName(stem)), QString(kMaxSaveStemUnits, u'x'));
}

TEST(FormatSignatureTest, OnlyBytesThatCanBeTheFormatPass) {
    // The length is given explicitly so that the array holds exactly these bytes. A DOCX file is a
    // zip archive, and its signature must stand at the very start; one byte in front of it is
    // enough to be refused.
    EXPECT_TRUE(hasFormatSignature(QByteArray("PK\x03\x04rest", 8), "docx"));
    EXPECT_FALSE(hasFormatSignature(QByteArray("xPK\x03\x04", 5), "docx"));
    EXPECT_FALSE(hasFormatSignature(R"({"error":{"message":"no"}})", "docx"));
    EXPECT_TRUE(hasFormatSignature("%PDF-1.7", "pdf"));
    // A PDF marker may come after other bytes but must end within the first 1024. After 1019
    // spaces its five bytes end at 1024 and pass; after 1020 they end at 1025 and fail.
    EXPECT_TRUE(hasFormatSignature(QByteArray(1019, ' ') + "%PDF-", "pdf"));
    EXPECT_FALSE(hasFormatSignature(QByteArray(1020, ' ') + "%PDF-", "pdf"));
    EXPECT_FALSE(hasFormatSignature({}, "pdf"));
    // A format the check does not know is refused, even when the bytes are a valid start for
    // another format.
    EXPECT_FALSE(hasFormatSignature("%PDF-1.7", "txt"));
}

// --- Journeys ---------------------------------------------------------------------------------

enum class Pick { none, docx, pdf, dismiss };
// Chooses what the fake dialog is told beforehand: nothing, for journeys that must end before it
// opens, a cancel, or a path in the test's folder.
enum class Answer { none, cancel, path };

// Declared ahead because the callbacks in JourneyCase take the fixture by reference, while the
// fixture's own start() takes a JourneyCase.
struct ExportFixture;

// The defaults describe a DOCX export that runs through to an answered dialog, so a case lists
// only where it differs. Designated initialisers must follow the order of these members, so moving
// one breaks the table below.
struct JourneyCase {
    const char* name;
    const char* text = kText;
    const char* stem = "Evidence table (v2) \xC3\xA9";
    // Blank, so that the export falls back to its default title unless a case gives its own.
    const char* title = "  ";
    Pick pick = Pick::docx;
    // Scripts the stand-in and prepares the folder; may skip the test.
    std::function<void(ExportFixture&)> arrange = {};
    Answer answer = Answer::path;
    // The name the fake dialog answers, in the test's folder.
    const char* answerName = "out.docx";
    // The expected message; null for none.
    std::function<std::optional<std::string>(ExportFixture&)> message = {};
    // Whether the message is a failure (the error line's) rather than the status line's.
    bool failed = false;
    // This flag and the next two say how far the export gets: render, download, then dialog. Each
    // stands for exactly one request when true and none when false.
    bool rendered = true;
    bool downloaded = true;
    bool dialogOpened = true;
    // The file that holds the route's bytes afterwards, in the test's folder; null for none.
    const char* written = nullptr;
};

void PrintTo(const JourneyCase& c, std::ostream* os) { *os << c.name; }

// Captures the text by value, because the callback is stored in the parameter table and runs long
// after this call has returned. Passing nullopt expects that no message appears.
std::function<std::optional<std::string>(ExportFixture&)> says(std::optional<std::string> text) {
    return [text](ExportFixture&) { return text; };
}

// Shared by the test and the detached coroutine. Whichever finishes last frees it, so a test that
// gives up early leaves no dangling reference behind.
struct Outcome {
    std::optional<QString> message;
    bool failed = false;
    bool done = false;
};

// Both parameters are taken by value, so the coroutine's frame owns the task and the outcome while
// it is suspended.
QCoro::Task<> keep(QCoro::Task<std::optional<FormattedExportOutcome>> task, std::shared_ptr<Outcome> out) {
    const std::optional<FormattedExportOutcome> result = co_await std::move(task);
    if (result) {
        out->message = result->message;
        out->failed = result->failed;
    }
    // Set last, and also when the export returned nothing. A test can thus tell an export that
    // ended silently from one that is still running.
    out->done = true;
}

// The using lines make inherited members public here. The callbacks in the case table are not
// members of the fixture and could not reach server or folder otherwise.
struct ExportFixture : WorkspaceTestFixture {
    using StandInBackendTest::baseUrl;
    using StandInBackendTest::folder;
    using StandInBackendTest::server;

    ExportFixture() : WorkspaceTestFixture(QSize(360, 560)) {}

    void SetUp() override {
        WorkspaceTestFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it is checked
        // here before the code relies on what the base should have prepared.
        if (HasFatalFailure()) return;
        // Exports go to a folder of their own, so a listing of it shows what the export left
        // behind and nothing else.
        ASSERT_TRUE(QDir(folder.path()).mkdir("out"));

        workspace = new QWidget;
        auto* layout = new QVBoxLayout(workspace);
        // A child of the workspace, so deleting the workspace destroys the caller too, while
        // deleting the caller leaves the workspace standing.
        caller = new QPushButton(QStringLiteral("Download"), workspace);
        layout->addWidget(caller);
        frame->setContent(workspace);
    }

    QString outPath(const QString& name) const { return folder.filePath(QStringLiteral("out/") + name); }
    static QByteArray read(const QString& path) {
        // A file that cannot be opened reads as empty bytes, so a missing file shows up as a
        // failed comparison and not as an error of its own.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList outEntries() const {
        // Hidden entries are listed as well, since a temporary file may have a name that starts
        // with a dot.
        return QDir(folder.filePath("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    std::size_t requestsTo(const QString& pattern) const {
        std::size_t n = 0;
        // The rule serves only as a matcher and is never handed to the server, so counting does
        // not change any reply. The star accepts every method.
        const ScriptRule rule = ScriptRule::on("*", pattern);
        for (const auto& entry : server->log().entries()) n += rule.matches(entry.request.method, entry.request.path) ? 1 : 0;
        return n;
    }

    // Needs a living workspace to find its host. sheet() checks that first, so it can be polled
    // even after the workspace is gone.
    PanelDialogHost* host() const { return PanelDialogHost::forPanel(workspace); }
    FormattedExportSheet* sheet() const {
        // Null also when the host shows nothing, or something other than the export sheet, which
        // is what makes it usable as a wait condition.
        return workspace ? qobject_cast<FormattedExportSheet*>(host()->topContent()) : nullptr;
    }

    std::shared_ptr<Outcome> start(const JourneyCase& c) {
        auto outcome = std::make_shared<Outcome>();
        // The export runs detached and goes on from the event loop, so the caller gets an outcome
        // that is filled in later and has to wait for done.
        runDetached(keep(exportFormattedDocument(caller, *container, QString::fromUtf8(c.stem), QString::fromUtf8(c.text),
                                                 QString::fromUtf8(c.title)),
                         outcome));
        return outcome;
    }

    void pick(Pick choice) {
        if (choice == Pick::none) return;
        // A failed assertion returns from this helper only. The test then runs on into its own
        // wait, which cannot succeed without a choice.
        ASSERT_TRUE(waitUntil([this] { return sheet() != nullptr; }));
        if (choice == Pick::dismiss) {
            // Closes the sheet through its host, which the export has to treat as no choice made.
            host()->close();
            return;
        }
        OverlayNavTile* entry = choice == Pick::docx ? sheet()->wordEntry() : sheet()->pdfEntry();
        // A real mouse click at the centre of the card goes through the entry's own event handling
        // instead of calling its action directly.
        QTest::mouseClick(entry->card(), Qt::LeftButton, {}, entry->card()->rect().center());
    }

    // Tests delete these widgets while an export is running. QPointer then turns null, which
    // sheet() and the end of the journey test rely on.
    QPointer<QWidget> workspace;
    QPointer<QWidget> caller;
};

class ExportJourney : public ExportFixture, public ::testing::WithParamInterface<JourneyCase> {};

TEST_P(ExportJourney, EndsWithItsMessageAndFile) {
    const JourneyCase& c = GetParam();
    // Runs before the export starts, because scripted replies and files in the folder must be in
    // place for the first request.
    if (c.arrange) c.arrange(*this);
    // A skip or a fatal assertion inside the callback leaves only the callback, so the test has to
    // stop itself here.
    if (IsSkipped() || HasFatalFailure()) return;
    if (c.answer == Answer::cancel) dialogs->answerCancel();
    // Queued ahead of time, since the dialog opens in the middle of the export while the test is
    // already waiting.
    if (c.answer == Answer::path) dialogs->answerWith(outPath(QString::fromLatin1(c.answerName)));

    const auto outcome = start(c);
    pick(c.pick);
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));

    // Evaluated only now, as some messages contain the address of the server that was started for
    // this test.
    const std::optional<std::string> expected = c.message ? c.message(*this) : std::nullopt;
    // Turned into std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(outcome->message ? std::optional(outcome->message->toStdString()) : std::nullopt, expected);
    EXPECT_EQ(outcome->failed, c.failed);
    EXPECT_EQ(requestsTo(kRenderPath), c.rendered ? 1u : 0u);
    EXPECT_EQ(requestsTo(kFilePath), c.downloaded ? 1u : 0u);
    ASSERT_EQ(dialogs->requests().size(), c.dialogOpened ? 1u : 0u);
    if (workspace) {
        EXPECT_EQ(host()->depth(), 0) << "the sheet closed";
    }

    if (c.written) {
        // The same trimming and fallback as the export is expected to apply: "  Review notes "
        // becomes "Review notes", and a blank title becomes the default.
        const QString title = QString::fromUtf8(c.title).trimmed();
        const QString format = QString::fromLatin1(c.pick == Pick::pdf ? "pdf" : "docx");
        EXPECT_EQ(read(outPath(QString::fromLatin1(c.written))),
                  backend::renderedDocument(format, title.isEmpty() ? QStringLiteral("Research output") : title,
                                            QString::fromUtf8(c.text).trimmed(), QStringLiteral("Report")));
    }
    // Nothing half-written or temporary is ever left beside the target.
    for (const QString& entry : outEntries()) {
        // Allows only the file the case expects and the two names a case may put there beforehand.
        // Anything else is a leftover and fails the test.
        EXPECT_TRUE(entry == QLatin1String(c.written ? c.written : "") || entry == QLatin1String("existing.docx") ||
                    entry == QLatin1String("taken.docx"))
            << entry.toStdString();
    }
}

const char kExisting[] = "the file the user had before";

// Puts a file at the target before the export starts, for cases in which the user picks a name
// that is already taken.
void existingTarget(ExportFixture& f) { ExportFixture::write(f.outPath("existing.docx"), kExisting); }

std::function<std::optional<std::string>(ExportFixture&)> unreachable() {
    // Builds the message when it is asked for, because the base address is known only once a
    // fixture is running, not while the table is set up.
    return [](ExportFixture& f) { return std::optional(unreachableBackendMessage(f.baseUrl())); };
}

// Each case ends the export at a different step, and its flags follow from the order of render,
// download, dialog and write. A bad download never opens the dialog, and only a failed write comes
// after it. In the last case the typed name has no extension, so the file must appear as
// typed.docx.
INSTANTIATE_TEST_SUITE_P(
    Export, ExportJourney,
    ::testing::Values(
        JourneyCase{.name = "BlankText",
                    .text = " \n\t ",
                    .pick = Pick::none,
                    .answer = Answer::none,
                    .message = says("Nothing to export yet."),
                    .rendered = false,
                    .downloaded = false,
                    .dialogOpened = false},
        JourneyCase{.name = "DismissedSheet",
                    .pick = Pick::dismiss,
                    .answer = Answer::none,
                    .message = says(std::nullopt),
                    .rendered = false,
                    .downloaded = false,
                    .dialogOpened = false},
        JourneyCase{.name = "Docx", .message = says("Saved formatted DOCX."), .written = "out.docx"},
        JourneyCase{.name = "Pdf",
                    .stem = "qx_evidence_table_builder",
                    .title = "  Review notes ",
                    .pick = Pick::pdf,
                    .answerName = "out.pdf",
                    .message = says("Saved formatted PDF."),
                    .written = "out.pdf"},
        JourneyCase{.name = "DialogCancelledAfterRenderAndDownload",
                    .answer = Answer::cancel,
                    .message = says("Download cancelled.")},
        JourneyCase{.name = "BackendMessage",
                    .arrange =
                        [](ExportFixture& f) {
                            // The backend's own message is shown word for word. Since the render
                            // failed, no file is requested and no dialog opens.
                            f.server->script(ScriptRule::on("POST", kRenderPath)
                                                 .answer(Response::error(500, "render_failed", "The renderer is down.")));
                        },
                    .answer = Answer::none,
                    .message = says("The renderer is down."),
                    .failed = true,
                    .downloaded = false,
                    .dialogOpened = false},
        // A failure is told by what happened, not by the words of its message.
        JourneyCase{.name = "BackendMessageThatReadsLikeASave",
                    .arrange =
                        [](ExportFixture& f) {
                            f.server->script(ScriptRule::on("POST", kRenderPath)
                                                 .answer(Response::error(500, "render_failed", "Saved formatted DOCX.")));
                        },
                    .answer = Answer::none,
                    .message = says("Saved formatted DOCX."),
                    .failed = true,
                    .downloaded = false,
                    .dialogOpened = false},
        JourneyCase{.name = "RenderTimesOut",
                    .arrange =
                        [](ExportFixture& f) {
                            // Past the render's limit at the tests' time scale (30 s becomes 1.5 s).
                            f.server->script(ScriptRule::on("POST", kRenderPath).deliver(Delivery().withHeadDelay(4s)));
                        },
                    .answer = Answer::none,
                    .message = unreachable(),
                    .failed = true,
                    .downloaded = false,
                    .dialogOpened = false},
        JourneyCase{.name = "FileRouteAnswersJson",
                    .arrange =
                        [](ExportFixture& f) {
                            // The reply arrives, but its bytes are JSON and lack the DOCX
                            // signature, so the export must fail before it asks for a place to
                            // save. The download still counts as made.
                            f.server->script(ScriptRule::on("GET", kFilePath)
                                                 .answer(Response::json(Json{{"error", {{"message", "expired"}}}})));
                        },
                    .answer = Answer::none,
                    .message = says(kExportFailedMessage),
                    .failed = true,
                    .dialogOpened = false},
        JourneyCase{.name = "FileRouteAnswersEmpty",
                    .arrange =
                        [](ExportFixture& f) {
                            // An empty body arrives without any transport error, so it has to be
                            // recognised by its content, like the JSON reply above.
                            f.server->script(ScriptRule::on("GET", kFilePath).answer(Response::bytes(200, {}, "application/octet-stream")));
                        },
                    .answer = Answer::none,
                    .message = says(kExportFailedMessage),
                    .failed = true,
                    .dialogOpened = false},
        JourneyCase{.name = "RenderReplyWithoutId",
                    .arrange =
                        [](ExportFixture& f) {
                            // Without an id there is no file route to call, so the export stops
                            // after the render although the reply itself was well formed.
                            f.server->script(ScriptRule::on("POST", kRenderPath)
                                                 .answer(Response::json(Json{{"filename", "report.docx"}, {"format", "docx"}})));
                        },
                    .answer = Answer::none,
                    .message = says(kExportFailedMessage),
                    .failed = true,
                    .downloaded = false,
                    .dialogOpened = false},
        JourneyCase{.name = "DownloadResetKeepsTheExistingFile",
                    .arrange =
                        [](ExportFixture& f) {
                            existingTarget(f);
                            // The connection breaks after ten bytes. The download is complete
                            // before the dialog opens, so a broken one never gets as far as the
                            // user's file.
                            f.server->script(ScriptRule::on("GET", kFilePath).deliver(Delivery().resetAfter(10)));
                        },
                    .answerName = "existing.docx",
                    .message = unreachable(),
                    .failed = true,
                    .dialogOpened = false},
        JourneyCase{.name = "FolderAtTheChosenPath",
                    .arrange = [](ExportFixture& f) { ASSERT_TRUE(QDir(f.folder.filePath("out")).mkdir("taken.docx")); },
                    .answerName = "taken.docx",
                    .message = says(kExportFailedMessage),
                    .failed = true},
        JourneyCase{.name = "ReadOnlyFolderKeepsTheExistingFile",
                    .arrange =
                        [](ExportFixture& f) {
                            existingTarget(f);
                            const QString out = f.folder.filePath("out");
                            // Without write permission on the folder no new file can be created in
                            // it, so a save that goes through a temporary file beside the target
                            // cannot begin.
                            QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                            // Permission bits do not stop a privileged user. The probe finds that
                            // out by trying; if it succeeds, it is removed, the permissions are
                            // restored and the case is skipped.
                            QFile probe(out + "/probe");
                            if (probe.open(QIODevice::WriteOnly)) {
                                probe.remove();
                                QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner);
                                GTEST_SKIP() << "this user may write into read-only folders";
                            }
                        },
                    .answerName = "existing.docx",
                    .message = says(kExportFailedMessage),
                    .failed = true},
        JourneyCase{.name = "NameTypedWithoutExtension",
                    .answerName = "typed",
                    .message = says("Saved formatted DOCX."),
                    .written = "typed.docx"}),
    [](const ::testing::TestParamInfo<JourneyCase>& info) { return std::string(info.param.name); });

TEST_F(ExportFixture, RendersTheTrimmedTextUnderTheDefaultTitleAndOffersTheSafeName) {
    dialogs->answerWith(outPath("out.docx"));
    const auto outcome = start({.name = "request"});
    pick(Pick::docx);
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    const auto renders = server->log().withPath(kRenderPath);
    ASSERT_EQ(renders.size(), 1u);
    const Json body = Json::parse(renders.front().request.body.toStdString());
    // Compares the whole body, so an additional field fails as much as a missing one. The blank
    // title has become the default and the text is trimmed.
    EXPECT_EQ(body, (Json{{"document_type", "report"},
                          {"title", "Research output"},
                          {"preview_text", QString::fromUtf8(kText).trimmed().toStdString()},
                          {"format", "docx"}}));
    ASSERT_EQ(dialogs->requests().size(), 1u);
    // The hyphen before the extension comes from the space in front of the dropped accented
    // letter, as in the stem table above.
    EXPECT_EQ(dialogs->requests()[0].suggestedName.toStdString(), "Evidence-table-v2-.docx");
    EXPECT_EQ(dialogs->requests()[0].groups, (std::vector<FileTypeGroup>{{"Word", {"docx"}}}));
}

TEST_F(ExportFixture, PdfIsOfferedInThePdfGroup) {
    dialogs->answerCancel();
    // A blank stem leaves nothing to build a name from, so the suggestion is the fallback name
    // with the extension of the chosen format.
    const auto outcome = start({.name = "pdf", .stem = "   "});
    pick(Pick::pdf);
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].suggestedName.toStdString(), "research-output.pdf");
    EXPECT_EQ(dialogs->requests()[0].groups, (std::vector<FileTypeGroup>{{"PDF", {"pdf"}}}));
}

TEST_F(ExportFixture, CallerGoneDuringTheRenderEndsWithNothingAndOpensNoDialog) {
    // The delay holds the render reply back long enough for the caller to be deleted while the
    // request is still open.
    server->script(ScriptRule::on("POST", kRenderPath).deliver(Delivery().withHeadDelay(200ms)));
    // An answer is prepared although no dialog should open. If one did, the export could go on to
    // write a file, and the checks below would see it.
    dialogs->answerWith(outPath("out.docx"));
    const auto outcome = start({.name = "gone"});
    pick(Pick::docx);
    // Waits until the server has logged the request, so the deletion falls into the render and not
    // before it.
    ASSERT_TRUE(waitUntil([this] { return requestsTo(kRenderPath) == 1; }));
    delete caller.data();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->message, std::nullopt);
    EXPECT_EQ(requestsTo(kFilePath), 0u);
    EXPECT_TRUE(dialogs->requests().empty());
    EXPECT_TRUE(outEntries().isEmpty());
}

TEST_F(ExportFixture, CallerGoneWhileTheDialogIsOpenWritesNothing) {
    dialogs->answerWith(outPath("out.docx"));
    // Deletes the workspace, and the caller with it, from inside the dialog request. When the path
    // comes back the export must notice that its caller is gone.
    dialogs->onRequest = [this](const FakeFileDialogService::Request&) { delete workspace.data(); };
    const auto outcome = start({.name = "gone in dialog"});
    pick(Pick::docx);
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->message, std::nullopt);
    // The dialog did open, so the empty folder below shows that the chosen path was dropped and
    // not that the export ended earlier.
    EXPECT_EQ(dialogs->requests().size(), 1u);
    EXPECT_TRUE(outEntries().isEmpty());
}

// The disk refuses the file half-way (a file-size limit stands in for a full disk) while the user
// replaces a file they had.
TEST_F(ExportFixture, AWriteFailingHalfWayKeepsTheExistingFileAndLeavesNoTemporaryFile) {
    write(outPath("existing.docx"), kExisting);
    dialogs->answerWith(outPath("existing.docx"));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, a write beyond the limit fails
    // with an error that the export can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The limit applies to the whole process, so it is lowered only when the dialog opens, after
    // the render and the download are done.
    dialogs->onRequest = [saved](const FakeFileDialogService::Request&) {
        rlimit limited = saved;
        // Lets the first 16 bytes through and refuses the rest, so the write fails after it has
        // begun. Only the soft limit is lowered, which an ordinary process may raise again.
        limited.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &limited);
    };
    const auto outcome = start({.name = "half-way"});
    pick(Pick::docx);
    // Kept in a variable and asserted later. A failed assertion at this point would return with
    // the file limit and the ignored signal still in force for the tests that follow.
    const bool done = waitUntil([&] { return outcome->done; });
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_TRUE(done);
    EXPECT_EQ(outcome->message, std::optional<QString>(kExportFailedMessage));
    EXPECT_TRUE(outcome->failed);
    // The old content must be intact, so the new bytes may replace the file only after all of them
    // have been written.
    EXPECT_EQ(read(outPath("existing.docx")), QByteArray(kExisting));
    EXPECT_EQ(outEntries(), QStringList{"existing.docx"});
}

TEST_F(ExportFixture, WorkspaceGoneUnderTheSheetEndsWithNothing) {
    const auto outcome = start({.name = "gone under sheet"});
    // The sheet has to be open before the workspace is deleted, so that the export is suspended
    // waiting for a choice that can no longer come.
    ASSERT_TRUE(waitUntil([this] { return sheet() != nullptr; }));
    delete workspace.data();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->message, std::nullopt);
    // The export must still finish, with no message, and must not take the vanished sheet for a
    // chosen format.
    EXPECT_EQ(requestsTo(kRenderPath), 0u);
}

}  // namespace
}  // namespace quillon::test
