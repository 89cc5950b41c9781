// The document review workspace as a user meets it: the real view inside the panel frame, the backend client
// against the stand-in over loopback (its own review behaviours and boards), the fake file dialogs over a
// temporary folder. Journeys check what the backend was sent (the request log) and what the workspace shows
// afterwards.
#include "app/features/document_review/review_tools.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_export_sheet.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/workspaces/research/document_review_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_output_box.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_scaffold.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/workspace_test_fixture.h"
#include "tools/backend/request_log.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::Delivery;
using backend::Response;
using backend::ScriptRule;

// The `{appId}` part is a placeholder that `ScriptRule` matches against the real tool id, so one
// rule covers a run of any tool. Plain comparison with a logged path would not work here, which is
// why `executeInputs` goes through a rule while `importCount` can look up its path directly.
constexpr char kExecutePath[] = "/api/v1/apps/{appId}/execute";
constexpr char kImportPath[] = "/api/v1/reader/import";
const QString kManuscript = QStringLiteral("qx_manuscript_reviewer");
const QString kAnalyser = QStringLiteral("qx_reviewer_comment_analyser");
const QString kResponse = QStringLiteral("qx_response_to_reviewers");
const QString kRevision = QStringLiteral("qx_revision_tracker");
const QString kProgress = QStringLiteral("qx_progress_tracker");
const QString kCorrections = QStringLiteral("qx_corrections_manager");
const QString kMethodology = QStringLiteral("qx_methodology_checker");
const QString kChapter = QStringLiteral("qx_chapter_reviewer");
const QString kCoherence = QStringLiteral("qx_coherence_checker");
const QString kSupervisor = QStringLiteral("qx_supervisor_feedback_interpreter");
const QString kJournal = QStringLiteral("qx_journal_readiness_checker");
// Held as a `std::string` so it compares with, and prints like, the value `status()` returns.
const std::string kDone = kReviewDoneStatus;

// The four headings stand on lines of their own, and the section test expects exactly those four
// chips back. The text is also the default content of every file made by `file()`, so a change
// here reaches the upload cases too.
constexpr char kPaper[] =
    "Introduction\nSleep matters.\nMethods\nForty "
    "students wore trackers. Randomised by week.\n"
    "Results\nSleep rose by 20 minutes (Figure "
    "1).\nDiscussion\nThe effect is TBD.\n";

// Holds the view under test in `ws` and reads it back as standard strings and vectors, which gtest
// can compare and print. What was sent comes from the server's log and what is shown comes from
// `ws`, so a case can check both sides of one action.
class ReviewFixture : public WorkspaceTestFixture {
public:
    void SetUp() override {
        WorkspaceTestFixture::SetUp();
        // An upload, run or export can outlast a twentieth of its limit under load; no case waits for a limit.
        setTimeLimitScale(kUploadTimeScale);
    }

    // Each call builds a new view and makes it the frame's content, and `ws` then means the new
    // one. Uploads, boards and output therefore start empty, while `backs` and `taps` belong to
    // the fixture and keep counting across calls in the same test.
    DocumentReviewWorkspace* open(const QString& toolId = kManuscript, const QString& initialText = {}) {
        auto* view = new DocumentReviewWorkspace(*container,
                                                 {.onBack = [this] { ++backs; },
                                                  .onFieldTap = [this] { ++taps; },
                                                  .toolId = toolId,
                                                  .initialText = initialText},
                                                 true);
        frame->setContent(view);
        ws = view;
        return view;
    }

    // Writes into the test's temporary folder and returns the full path; a second call with the
    // same name replaces the content. The file is closed when `f` leaves scope, so the bytes are
    // on disk before the path is used. On POSIX systems a backslash is an ordinary character in a
    // file name, which the upload test uses to pass a name that looks like a Windows path.
    QString file(const QString& name, const QByteArray& bytes = kPaper) const {
        const QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Numbers run from `from` upwards: `files(3, 2)` gives chapter-2, chapter-3 and chapter-4. A
    // later pick in the same test passes a different `from` to get names that are not yet among
    // the chips.
    QStringList files(int count, int from = 1) const {
        QStringList paths;
        for (int i = from; i < from + count; ++i) paths << file(QStringLiteral("chapter-%1.txt").arg(i));
        return paths;
    }
    // Picks `paths` in one dialog and waits until the uploads have ended.
    // Every pick here ends with the count line and either more files or another error than before.
    void pick(const QStringList& paths) {
        // Both values are taken before the click, because after an earlier pick the status already
        // ends with the ready suffix. Without them the wait could be satisfied by the old state. A
        // pick that adds no file and repeats the previous error word for word would run into the
        // time limit.
        const std::size_t before = ws->uploads().size();
        const std::optional<QString> errorBefore = ws->error();
        dialogs->answerWithFiles(paths);
        ws->uploadButton()->click();
        // A fatal assertion leaves only this helper, not the test that called it. A caller that
        // cannot go on without the files has to ask `HasFatalFailure()` afterwards, as the
        // parameterised runs do.
        ASSERT_TRUE(waitUntil([this, before, errorBefore] {
            // The count of uploads alone is not enough: files land one at a time, so it already
            // changes while the rest of the pick is still on its way. Not being busy marks the end
            // of the whole pick.
            return !ws->busy() && ws->status().endsWith(QString::fromUtf8(kReviewReadySuffix)) &&
                   (ws->uploads().size() != before || ws->error() != errorBefore);
        })) << status();
    }
    // Relies on the click setting busy before it returns; otherwise the wait would end at once. It
    // says nothing about success, since a failed run also ends the busy state, so callers check
    // `error()` or `status()` themselves.
    void runAndWait() {
        ws->runButton()->click();
        ASSERT_TRUE(waitUntil([this] { return !ws->busy(); }));
    }
    void choose(const QString& id) { ws->picker()->choose(id); }

    // Collects the `inputs` object of each logged run, oldest first. A body without `inputs`
    // throws and fails the test instead of being skipped.
    std::vector<Json> executeInputs() const {
        std::vector<Json> all;
        const ScriptRule rule = ScriptRule::on("POST", QString::fromLatin1(kExecutePath));
        for (const auto& entry : server->log().entries()) {
            if (!rule.matches(entry.request.method, entry.request.path)) continue;
            all.push_back(Json::parse(entry.request.body.toStdString()).at("inputs"));
        }
        return all;
    }
    Json lastInputs() const {
        // With no run logged this is a null value, for which `contains` answers false. A check
        // that a key is absent therefore proves something only next to one that reads a key with
        // `at`, which throws on null.
        const std::vector<Json> all = executeInputs();
        return all.empty() ? Json() : all.back();
    }
    std::size_t importCount() const { return server->log().withPath(kImportPath).size(); }
    // An empty log counts as ended, so a case that expects no request at all does not wait here.
    bool exchangesEnded() const {
        for (const auto& entry : server->log().entries()) {
            if (entry.end == backend::ExchangeEnd::open) return false;
        }
        return true;
    }
    // Used before checking that something did not happen. First the server must have finished its
    // exchanges, then the event loop runs a little longer so the client can handle what arrived.
    // Spinning the loop alone could finish before a delayed answer was even sent.
    void settle() {
        ASSERT_TRUE(waitUntil([this] { return exchangesEnded(); }));
        processEventsFor(50ms);
    }
    void answerNext(Json reply) {
        server->script(ScriptRule::on("POST", kExecutePath).forNext(1).answer(Response::json(std::move(reply))));
    }

    // Ids in upload order, the order in which the chips are listed and a multi-file tool joins
    // them.
    std::vector<std::string> uploadIds() const {
        std::vector<std::string> ids;
        for (const auto& upload : ws->uploads()) ids.push_back(upload.fileId.toStdString());
        return ids;
    }
    // Visibility is asked relative to `in`, so a chip counts when nothing between it and the
    // workspace is hidden, even if the window itself is not on screen. Hidden chips are left out
    // rather than listed as empty labels.
    static std::vector<std::string> labelsOf(const std::vector<Chip*>& chips, const QWidget* in) {
        std::vector<std::string> labels;
        for (const Chip* chip : chips) {
            if (chip->isVisibleTo(in)) labels.push_back(chip->fields().label.toStdString());
        }
        return labels;
    }
    std::vector<std::string> fileChips() const { return labelsOf(ws->uploadChips(), ws); }
    std::vector<std::string> sectionChips() const { return labelsOf(ws->sectionChips(), ws); }
    std::string status() const { return ws->status().toStdString(); }
    std::optional<std::string> error() const {
        return ws->error() ? std::optional(ws->error()->toStdString()) : std::nullopt;
    }
    // A hidden hint is reported as the fixed text "(hidden)", so one comparison covers both
    // visibility and wording, and stale text in a hidden hint cannot pass for a board.
    std::string boardHint() const {
        return ws->boardHint()->isVisibleTo(ws) ? ws->boardHint()->fields().text.toStdString() : "(hidden)";
    }
    // The body's views in screen order.
    int indexOf(const QWidget* view) const {
        // Finds only the views listed in the body itself; a widget nested inside one of them gives
        // -1. Callers climb to the right parent first, as the section chip case does.
        const auto& children = ws->bodyViews();
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i] == view) return static_cast<int>(i);
        }
        return -1;
    }

    // Becomes null when the view is deleted, which lets the closing test prove that the view is
    // really gone.
    QPointer<DocumentReviewWorkspace> ws;
    int backs = 0;
    int taps = 0;
};

// --- Opening and the screen -------------------------------------------------------------------

TEST_F(ReviewFixture, OpensOnItsToolWithTheReviewScreen) {
    // Pairs of the id asked for and the id opened. The viva tool opens as itself; an id that the
    // review does not offer, or an empty one, falls back to the manuscript reviewer.
    for (const auto& [given, opened] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("qx_viva_preparation"), QStringLiteral("qx_viva_preparation")},
             {QStringLiteral("qx_funding_call_analyser"), kManuscript},
             {QString(), kManuscript}}) {
        open(given);
        EXPECT_EQ(ws->toolId(), opened) << given.toStdString();
        EXPECT_EQ(ws->runButton()->fields().label, reviewToolById(opened).label);
    }
    // The picker keeps its order, and entries 7 and 8 sit on either side of the border between the
    // manuscript group and the thesis group. Adding or moving a tool shifts these indices and the
    // total.
    const auto& options = ws->picker()->fields().options;
    ASSERT_EQ(options.size(), 16u);
    EXPECT_EQ(options[0].label, QStringLiteral("MS: Manuscript Reviewer"));
    EXPECT_EQ(options[7].label, QStringLiteral("MS: Revision Tracker"));
    EXPECT_EQ(options[8].label, QStringLiteral("Thesis: Research Proposal Reviewer"));
    EXPECT_EQ(options[8].description, QStringLiteral("Criteria-based proposal review."));
    EXPECT_EQ(ws->picker()->objectName(), QStringLiteral("review-tool"));
    EXPECT_EQ(ws->runButton()->objectName(), QStringLiteral("review-run"));
    EXPECT_EQ(ws->header()->fields().title, QStringLiteral("Document Review"));
    EXPECT_EQ(ws->header()->fields().subtitle, QStringLiteral("Manuscript, peer review, thesis — advisory only."));
    EXPECT_EQ(ws->downloadButton()->text(), QStringLiteral("Export"));
    EXPECT_FALSE(ws->downloadButton()->isEnabled());
    EXPECT_FALSE(ws->copyButton()->isEnabled());

    // The fixed hint right under the picker; the busy banner after the status and error lines.
    EXPECT_EQ(indexOf(ws->fixedHintView()), 1);
    EXPECT_EQ(ws->fixedHintView()->fields().text, QString::fromUtf8(kReviewFixedHint));
    EXPECT_LT(indexOf(ws->statusLine()), indexOf(ws->errorLine()));
    EXPECT_EQ(indexOf(ws->errorLine()) + 1, indexOf(ws->busyBanner()));
    EXPECT_EQ(ws->busyBanner()->fields().label, QStringLiteral("Reviewing document"));

    // The selection's text, trimmed; blank text leaves the field empty.
    open(kManuscript, QStringLiteral("  Draft text.\n"));
    EXPECT_EQ(ws->textField()->toPlainText(), QStringLiteral("Draft text."));
    open(kManuscript, QStringLiteral(" \n\t"));
    EXPECT_EQ(ws->textField()->toPlainText(), QString());
    // With nothing running, the close button goes back. The count is exactly one although several
    // views were opened before, so replacing a view does not itself report a way back.
    ws->closeButton()->click();
    EXPECT_EQ(backs, 1);
}

TEST_F(ReviewFixture, FieldsAndTheUploadButtonFollowTheTool) {
    struct Row {
        QString tool;
        bool comments, guidelines, evidence;
        const char* upload;
    };
    // One view is opened and the tools are then switched through the picker, so each row also
    // checks that fields shown for the previous tool are hidden again.
    open();
    for (const Row& r :
         std::vector<Row>{{kManuscript, false, false, false, "Upload DOCX/PDF"},
                          {kAnalyser, true, false, false, "Upload DOCX/PDF"},
                          {kJournal, false, true, false, "Upload DOCX/PDF"},
                          {kResponse, true, false, true, "Upload DOCX/PDF"},
                          {kRevision, true, false, true, "Upload DOCX/PDF"},
                          {kCorrections, true, false, true, "Upload DOCX/PDF"},
                          {kCoherence, false, false, false, "Upload chapters"},
                          {QStringLiteral("qx_thesis_readiness_checker"), false, false, false, "Upload chapters"}}) {
        choose(r.tool);
        EXPECT_EQ(ws->toolId(), r.tool);
        EXPECT_EQ(ws->commentsField()->isVisibleTo(ws), r.comments) << r.tool.toStdString();
        EXPECT_EQ(ws->guidelinesField()->isVisibleTo(ws), r.guidelines) << r.tool.toStdString();
        EXPECT_EQ(ws->evidenceField()->isVisibleTo(ws), r.evidence) << r.tool.toStdString();
        EXPECT_EQ(ws->uploadButton()->text().toStdString(), r.upload);
        EXPECT_EQ(ws->runButton()->fields().label, reviewToolById(r.tool).label);
    }
    // Every text field asks the host for the keyboard.
    for (QWidget* target : std::vector<QWidget*>{ws->sectionField(), ws->textField()->viewport(),
                                                 ws->commentsField()->viewport(), ws->evidenceField()->viewport()}) {
        // A `QPlainTextEdit` gets its mouse events on its viewport, so the multi-line fields are
        // clicked there, while the line edit takes the click itself. Four clicks give four taps,
        // which means that one click is reported once.
        QTest::mouseClick(target, Qt::LeftButton);
    }
    EXPECT_EQ(taps, 4);
}

// --- Guards and inputs --------------------------------------------------------------------------

struct RunCase {
    // Also becomes the suffix of the gtest name, so it must be unique among the rows and use only
    // letters and digits.
    const char* name;
    QString toolId;
    QString text = {};
    QString comments = {};
    QString guidelines = {};
    QString section = {};
    QString evidence = {};
    // How many files are picked before the fields are filled. The first one made is chapter-1.txt
    // and its id stands in for "{f1}".
    int uploads = 0;
    // Refused with the no-input message when set; otherwise the inputs sent, in order, with "{f1}".."{f3}"
    // for the upload ids.
    bool refused = false;
    // Defaults to an empty object instead of null, so a row that names no inputs would expect
    // `{}`.
    Json sent = Json::object();
    // What the backend answers to a run it cannot use; none for a critique.
    std::optional<std::string> backendError = std::nullopt;
};
// gtest finds this overload through the parameter's namespace and prints the row's name on a
// failure; otherwise it would dump the raw bytes of the struct.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class ReviewRunInputs : public ReviewFixture, public ::testing::WithParamInterface<RunCase> {};

TEST_P(ReviewRunInputs, SendsWhatTheToolReads) {
    const RunCase& c = GetParam();
    open(c.toolId);
    if (c.uploads > 0) pick(files(c.uploads));
    // A failed pick has returned only from the helper. Going on would compare the inputs with
    // placeholders that no id replaces and hide the first cause.
    if (HasFatalFailure()) return;
    // All five fields are filled whatever the tool shows, because a hidden field with text in it
    // is still sent. That is what the row with every field checks.
    ws->textField()->setPlainText(c.text);
    ws->commentsField()->setPlainText(c.comments);
    ws->guidelinesField()->setPlainText(c.guidelines);
    ws->sectionField()->setText(c.section);
    ws->evidenceField()->setPlainText(c.evidence);
    // Taken after the uploads, so a refusal is compared with whatever line stood there at the time
    // of the click, not with an empty one.
    const std::string before = status();
    ws->runButton()->click();
    if (c.refused) {
        EXPECT_FALSE(ws->busy());
        EXPECT_EQ(error(), std::string(kReviewNoInputMessage));
        EXPECT_EQ(status(), before) << "a refused run leaves the status";
        // The refusal itself shows at once. The pause gives a request that was sent by mistake
        // time to reach the log before it is declared empty.
        settle();
        EXPECT_TRUE(executeInputs().empty());
        return;
    }
    ASSERT_TRUE(waitUntil([this] { return !ws->busy(); }));
    // The ids exist only after the upload, so the expected inputs carry placeholders that are
    // filled in here, counted from one. With two files, `{"file_ids":"{f1},{f2}"}` becomes the
    // first id, a comma and the second id, without a space.
    QString expected = QString::fromStdString(c.sent.dump());
    const std::vector<std::string> ids = uploadIds();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        expected.replace(QStringLiteral("{f%1}").arg(i + 1), QString::fromStdString(ids[i]));
    }
    // Exactly one run must be logged; otherwise the last inputs could belong to a repeated request
    // and still match.
    ASSERT_EQ(executeInputs().size(), 1u);
    // Compared as text, so the order of the keys counts.
    EXPECT_EQ(lastInputs().dump(), expected.toStdString());
    EXPECT_EQ(error(), c.backendError);
    // A run the backend turns down ends with an empty status, not with the done line or the
    // running line.
    EXPECT_EQ(status(), c.backendError ? std::string() : kDone);
}

// Blanks at both ends and a line break inside: the ends must be trimmed, the break between the two
// comments must survive.
const QString kComments = QStringLiteral("  1. Add a power analysis.\n2. Clarify the blinding.  ");
const QString kCommentsTrimmed = QStringLiteral("1. Add a power analysis.\n2. Clarify the blinding.");

// The rows show what is enough for a run. A manuscript reviewer needs text or a file, so comments
// alone are refused; the analyser and the supervisor tool run on comments alone; the revision
// tracker runs on nothing, because creating a board is already a request. Text and files are sent
// side by side. A single-file tool sends `file_id` and a multi-file tool sends `file_ids`, even
// when there is just one file.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ReviewRunInputs,
    ::testing::Values(
        RunCase{.name = "ManuscriptWithNothingIsRefused", .toolId = kManuscript, .refused = true},
        RunCase{.name = "BlankTextIsRefused", .toolId = kManuscript, .text = QStringLiteral(" \n "), .refused = true},
        RunCase{
            .name = "CommentsAloneDoNotServeAReviewer", .toolId = kManuscript, .comments = kComments, .refused = true},
        RunCase{.name = "AnalyserWithNothingIsRefused", .toolId = kAnalyser, .refused = true},
        RunCase{.name = "AnalyserWithCommentsOnly",
                .toolId = kAnalyser,
                .comments = kComments,
                .sent = {{"reviewer_comments", kCommentsTrimmed.toStdString()}}},
        RunCase{.name = "SupervisorCommentsGoTwice",
                .toolId = kSupervisor,
                .comments = kComments,
                .sent = {{"reviewer_comments", kCommentsTrimmed.toStdString()},
                         {"supervisor_feedback", kCommentsTrimmed.toStdString()}}},
        RunCase{.name = "RevisionTrackerWithNothingCreates", .toolId = kRevision, .sent = {{"board_action", "create"}}},
        RunCase{.name = "EveryFieldInOrderEvenHidden",
                .toolId = kManuscript,
                .text = QStringLiteral(" Draft. "),
                .comments = kComments,
                .guidelines = QStringLiteral(" 250 words "),
                .section = QStringLiteral(" Methods "),
                .evidence = QStringLiteral(" Added table 2. "),
                .sent = {{"text", "Draft."},
                         {"reviewer_comments", kCommentsTrimmed.toStdString()},
                         {"journal_guidelines", "250 words"},
                         {"section", "Methods"},
                         {"revision_evidence", "Added table 2."}}},
        RunCase{.name = "SingleFileToolOneUploadBesideText",
                .toolId = kChapter,
                .text = QStringLiteral("Chapter."),
                .uploads = 1,
                .sent = {{"text", "Chapter."}, {"file_id", "{f1}"}}},
        // A single-file tool reviews the file added last unless another chip is chosen.
        RunCase{.name = "SingleFileToolTwoUploadsSendsTheLatest",
                .toolId = kChapter,
                .uploads = 2,
                .sent = {{"file_id", "{f2}"}}},
        RunCase{.name = "MultiFileToolJoinsTheIds",
                .toolId = kCoherence,
                .uploads = 2,
                .sent = {{"file_ids", "{f1},{f2}"}}},
        RunCase{.name = "MultiFileToolOneUploadBesideText",
                .toolId = kCoherence,
                .text = QStringLiteral("Intro."),
                .uploads = 1,
                .sent = {{"text", "Intro."}, {"file_ids", "{f1}"}}},
        RunCase{.name = "BoardToolWithUploadAndEvidence",
                .toolId = kCorrections,
                .evidence = QStringLiteral("1: fixed"),
                .uploads = 1,
                .sent = {{"revision_evidence", "1: fixed"}, {"file_id", "{f1}"}, {"board_action", "create"}}}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// --- Runs ---------------------------------------------------------------------------------------

TEST_F(ReviewFixture, ARunShowsItsStatesAndTheCritique) {
    open();
    ws->textField()->setPlainText(QString::fromUtf8(kPaper));
    server->script(ScriptRule::on("POST", kExecutePath).forNext(1).deliver(Delivery().withHeadDelay(200ms)));
    ws->runButton()->click();
    // Checked without turning the event loop, so the busy state must be set within the click. That
    // also keeps a second click from starting another run in between.
    EXPECT_TRUE(ws->busy());
    EXPECT_EQ(status(), "Running Manuscript Reviewer (async review)…");
    EXPECT_FALSE(ws->busyBanner()->isHidden());
    for (QWidget* control : std::vector<QWidget*>{ws->textField(), ws->sectionField(), ws->uploadButton()}) {
        EXPECT_FALSE(control->isEnabled());
    }
    EXPECT_FALSE(ws->picker()->fields().enabled);
    EXPECT_EQ(ws->closeButton()->text(), QStringLiteral("Cancel"));
    ASSERT_TRUE(waitUntil([this] { return !ws->busy(); }));
    EXPECT_EQ(status(), kDone);
    // Fatal, because the lines below dereference the output.
    ASSERT_TRUE(ws->output());
    EXPECT_TRUE(ws->output()->startsWith(QStringLiteral("## Manuscript review")));
    EXPECT_TRUE(ws->outputBox()->isVisibleTo(ws));
    EXPECT_EQ(ws->outputLabelView()->text(), QStringLiteral("Structured critique"));
    EXPECT_EQ(ws->member().outputMaxHeight, 260.0);

    // A known text is put on the clipboard first, so a copy that did nothing cannot pass on
    // content left there earlier. What is copied is the Markdown source of the critique, headings
    // included.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ws->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), *ws->output());
    EXPECT_EQ(status(), std::string(kReviewCopiedStatus));
}

TEST_F(ReviewFixture, AFailedRunClearsItsStatusAndKeepsTheInputs) {
    open();
    ws->textField()->setPlainText(QStringLiteral("kept"));
    // The error line is expected to carry the backend's own message, so the wording in the reply
    // and in the check must stay the same.
    server->script(ScriptRule::on("POST", kExecutePath)
                       .forNext(1)
                       .answer(Response::error(500, "internal", "The review engine failed.")));
    runAndWait();
    EXPECT_EQ(error(), "The review engine failed.");
    EXPECT_EQ(status(), "") << "no running line after the run ended";
    EXPECT_EQ(ws->output(), std::nullopt);
    EXPECT_EQ(ws->textField()->toPlainText(), QStringLiteral("kept"));
}

TEST_F(ReviewFixture, WithoutAnAiProviderOnlyTheDeterministicToolsRun) {
    // Set on the server before the view opens. The workspace then answers a tool that needs the
    // model with its own fixed message.
    server->settings().llmNotConfigured = true;
    open();
    ws->textField()->setPlainText(QString::fromUtf8(kPaper));
    runAndWait();
    EXPECT_EQ(error(), std::string(kReviewLlmUnavailable));
    EXPECT_EQ(status(), "");
    // The same view goes on after the failed run, with the paper still in its text field. An empty
    // error after the first of these tools therefore also shows that a new run clears the previous
    // error.
    for (const QString& tool : {kMethodology, kJournal, kRevision}) {
        choose(tool);
        runAndWait();
        EXPECT_EQ(error(), std::nullopt) << tool.toStdString();
        EXPECT_EQ(status(), kDone);
    }
}

// --- Boards -------------------------------------------------------------------------------------

TEST_F(ReviewFixture, EachBoardToolKeepsItsOwnBoardAcrossToolSwitches) {
    open(kRevision);
    EXPECT_EQ(boardHint(), "(hidden)");
    ws->commentsField()->setPlainText(kComments);
    runAndWait();
    ASSERT_EQ(error(), std::nullopt);
    // Boards are kept by tool id. This one is created by the run above, since the revision tracker
    // had none yet, and it is compared again after two other tools have run.
    const std::optional<QString> revisionBoard = ws->boardIdFor(kRevision);
    ASSERT_TRUE(revisionBoard);
    EXPECT_EQ(boardHint(), "Board: " + revisionBoard->toStdString());

    // Its next run asks for the status, and evidence completes an item.
    ws->evidenceField()->setPlainText(QStringLiteral("1: added the power analysis in Methods"));
    runAndWait();
    EXPECT_EQ(lastInputs().at("board_action"), "status");
    EXPECT_EQ(lastInputs().at("board_id"), revisionBoard->toStdString());
    EXPECT_EQ(error(), std::nullopt);
    EXPECT_TRUE(ws->output()->contains(QStringLiteral("completed: added the power analysis")));

    // Another board tool starts its own board, not the revision tracker's.
    choose(kProgress);
    EXPECT_EQ(boardHint(), "(hidden)");
    // The progress tracker has no board of its own, so it must send "create" without an id even
    // though a board from another tool is known. Falling back to the latest board is meant for
    // tools that keep none.
    runAndWait();
    EXPECT_EQ(lastInputs().at("board_action"), "create");
    EXPECT_FALSE(lastInputs().contains("board_id"));
    EXPECT_EQ(error(), std::nullopt);
    const std::optional<QString> progressBoard = ws->boardIdFor(kProgress);
    ASSERT_TRUE(progressBoard);
    EXPECT_NE(progressBoard, revisionBoard);

    // A tool without a board sends the most recent one, and shows it.
    choose(kMethodology);
    // The progress board was created last, so it is the most recent one. The methodology checker
    // keeps no board, and sends this id as context without a board action.
    EXPECT_EQ(boardHint(), "Board: " + progressBoard->toStdString());
    ws->textField()->setPlainText(QString::fromUtf8(kPaper));
    runAndWait();
    EXPECT_EQ(lastInputs().at("board_id"), progressBoard->toStdString());
    EXPECT_FALSE(lastInputs().contains("board_action"));

    // Back on the revision tracker: its own board, still known to the backend.
    choose(kRevision);
    EXPECT_EQ(boardHint(), "Board: " + revisionBoard->toStdString());
    // The fifth run. The most recent board is now the progress tracker's, so a lookup that
    // preferred it over the tool's own would send the wrong id here.
    runAndWait();
    EXPECT_EQ(lastInputs().at("board_action"), "status");
    EXPECT_EQ(lastInputs().at("board_id"), revisionBoard->toStdString());
    EXPECT_EQ(error(), std::nullopt);
}

TEST_F(ReviewFixture, ABoardWithoutAnIdClearsItAndTheNextRunCreates) {
    // Two ways for a reply to lack an id: the key is there with null, or it is not there at all.
    // Both must have the same effect.
    for (const Json& missing :
         {Json{{"board_id", nullptr}, {"items", Json::array()}}, Json{{"items", Json::array()}}}) {
        // A new view for each shape, so the second round does not start from what the first one
        // left behind.
        open(kCorrections);
        answerNext(Json{{"text", "made"}, {"content", {{"board", {{"board_id", "b-7"}}}}}});
        runAndWait();
        ASSERT_EQ(ws->boardIdFor(kCorrections), QStringLiteral("b-7"));
        choose(kMethodology);
        EXPECT_EQ(boardHint(), "Board: b-7");
        choose(kCorrections);
        answerNext(Json{{"text", "cleared"}, {"content", {{"board", missing}}}});
        runAndWait();
        EXPECT_EQ(ws->boardIdFor(kCorrections), std::nullopt) << missing.dump();
        EXPECT_EQ(ws->boardIdFor(kMethodology), std::nullopt) << "nor is it the most recent board";
        EXPECT_EQ(boardHint(), "(hidden)");
        runAndWait();
        EXPECT_EQ(lastInputs().at("board_action"), "create") << missing.dump();
        EXPECT_FALSE(lastInputs().contains("board_id")) << "null is no board named \"null\"";
    }
}

TEST_F(ReviewFixture, AnUnknownBoardIsRefusedByTheBackend) {
    open(kRevision);
    answerNext(Json{{"text", "made"}, {"content", {{"board", {{"board_id", "board-999"}}}}}});
    runAndWait();
    runAndWait();
    EXPECT_EQ(lastInputs().at("board_action"), "status");
    ASSERT_TRUE(error());
    EXPECT_NE(error()->find("board-999"), std::string::npos) << *error();
    EXPECT_EQ(ws->boardIdFor(kRevision), QStringLiteral("board-999")) << "a failure changes no board";
}

// --- Sections -----------------------------------------------------------------------------------

TEST_F(ReviewFixture, SectionChipsComeFromTheResultAndFillTheFocus) {
    open();
    ws->textField()->setPlainText(QStringLiteral("draft"));
    // Six entries, of which two give a chip: "Methods" and the number 3, which is shown as text.
    // The empty name, the bare string, the null name and the entry without a name are dropped, and
    // none of them stops the ones after it.
    answerNext(Json{{"text", "one"},
                    {"content",
                     {{"sections", Json::array({Json{{"name", "Methods"}}, Json{{"name", ""}}, "Results",
                                                Json{{"name", nullptr}}, Json{{"title", "x"}}, Json{{"name", 3}}})}}}});
    runAndWait();
    EXPECT_EQ(sectionChips(), (std::vector<std::string>{"Methods", "3"}));
    // A chip's grandparent is the view listed in the body, while the section field's direct parent
    // is. Another layer of nesting on either side changes how far this has to climb.
    EXPECT_LT(indexOf(ws->sectionChips()[0]->parentWidget()->parentWidget()),
              indexOf(ws->sectionField()->parentWidget()));
    ws->sectionField()->setText(QStringLiteral("Intro"));
    ws->sectionChips()[0]->click();
    EXPECT_EQ(ws->sectionField()->text(), QStringLiteral("Methods")) << "the tap replaces the field";

    // A list that names nothing, or none at all, keeps the chips.
    for (const Json& content :
         {Json{{"sections", Json::array({Json{{"name", ""}}, "x"})}}, Json::object(), Json{{"sections", "Methods"}}}) {
        answerNext(Json{{"text", "again"}, {"content", content}});
        runAndWait();
        EXPECT_EQ(sectionChips(), (std::vector<std::string>{"Methods", "3"})) << content.dump();
    }

    // The chips stay tappable while a run is under way, and the tap feeds the next run.
    server->script(ScriptRule::on("POST", kExecutePath).forNext(1).deliver(Delivery().withHeadDelay(200ms)));
    ws->runButton()->click();
    ASSERT_TRUE(ws->busy());
    // The field is disabled for typing during a run, but it can still be set from code, and the
    // chip does the same when tapped. Emptying it first shows that the tap is what filled it.
    ws->sectionField()->setText(QString());
    EXPECT_TRUE(ws->sectionChips()[1]->isEnabled());
    ws->sectionChips()[1]->click();
    EXPECT_EQ(ws->sectionField()->text(), QStringLiteral("3"));
    ASSERT_TRUE(waitUntil([this] { return !ws->busy(); }));
    runAndWait();
    EXPECT_EQ(lastInputs().at("section"), "3");
}

TEST_F(ReviewFixture, TheStandInFindsTheSectionsOfTheText) {
    open();
    ws->textField()->setPlainText(QString::fromUtf8(kPaper));
    runAndWait();
    // These are the headings of `kPaper` in the order of the text, and index 1 below is Methods
    // for that reason.
    EXPECT_EQ(sectionChips(), (std::vector<std::string>{"Introduction", "Methods", "Results", "Discussion"}));
    ws->sectionChips()[1]->click();
    runAndWait();
    EXPECT_EQ(lastInputs().at("section"), "Methods");
    EXPECT_TRUE(ws->output()->contains(QStringLiteral("### Focus: Methods")));
}

// --- Uploads ------------------------------------------------------------------------------------

TEST_F(ReviewFixture, UploadsCountAcrossPicksWithOneChipEach) {
    open(kCoherence);
    pick({file(QStringLiteral("one.txt")), file(QStringLiteral("two.txt"))});
    // The count covers all uploads of the view, not only the last pick: two files here, then three
    // after one more is added.
    EXPECT_EQ(status(), std::string("2") + kReviewReadySuffix);
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].kind, FakeFileDialogService::RequestKind::openFiles);
    EXPECT_EQ(dialogs->requests()[0].groups,
              (std::vector<FileTypeGroup>{{QStringLiteral("Documents"), {"pdf", "docx", "txt"}}}));
    // A name with backslashes is cut at the last one, so no folder leaves the machine.
    pick({file(QStringLiteral("C:\\Users\\ana\\three.txt"))});
    EXPECT_EQ(status(), std::string("3") + kReviewReadySuffix);
    EXPECT_EQ(fileChips(), (std::vector<std::string>{"one.txt", "two.txt", "three.txt"}));
    const auto imports = server->log().withPath(kImportPath);
    ASSERT_EQ(imports.size(), 3u);
    EXPECT_TRUE(imports[2].request.body.contains("filename=\"three.txt\""));
    // The search covers the whole request body, file content included, so the uploaded text must
    // not contain these letters itself. `kPaper` does not.
    EXPECT_FALSE(imports[2].request.body.contains("ana"));

    runAndWait();
    EXPECT_EQ(error(), std::nullopt);
    EXPECT_TRUE(ws->output()->contains(QStringLiteral("three.txt")));
}

TEST_F(ReviewFixture, ASingleFileToolReviewsTheChosenUpload) {
    open(kChapter);
    pick(files(2));
    // Reads the flags in upload order, so the position of `true` is the index of the file a
    // single-file tool will send.
    const auto selected = [this] {
        std::vector<bool> all;
        for (const Chip* chip : ws->uploadChips()) all.push_back(chip->fields().selected);
        return all;
    };
    EXPECT_EQ(selected(), (std::vector<bool>{false, true})) << "the file added last is the one reviewed";
    // A disabled chip would swallow the click, and the wait below would end in a time limit with
    // no hint of the cause.
    ASSERT_TRUE(ws->uploadChips()[0]->isEnabled());
    QTest::mouseClick(ws->uploadChips()[0], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return selected() == std::vector<bool>{true, false}; }));
    runAndWait();
    // The whole object is compared, so this also shows that empty fields add no keys of their own.
    EXPECT_EQ(lastInputs(), (Json{{"file_id", uploadIds()[0]}}));

    // A new upload is the one meant next.
    pick(files(1, 3));
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, true}));
    runAndWait();
    EXPECT_EQ(lastInputs(), (Json{{"file_id", uploadIds()[2]}}));

    // A multi-file tool sends every file: nothing to choose.
    choose(kCoherence);
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(ws->uploadChips()[0]->isEnabled());
    runAndWait();
    EXPECT_EQ(lastInputs(), (Json{{"file_ids", uploadIds()[0] + "," + uploadIds()[1] + "," + uploadIds()[2]}}));
}

TEST_F(ReviewFixture, AFailedUploadKeepsTheEarlierFilesAndSendsNoMore) {
    open();
    // The first goes through to the real route, the second is refused, the third is never sent.
    server->script(ScriptRule::on("POST", kImportPath).forNext(1).deliver(Delivery()));
    server->script(ScriptRule::on("POST", kImportPath)
                       .forNext(1)
                       .answer(Response::error(413, "file_too_large", "The file is too large.")));
    pick(files(3));
    EXPECT_EQ(error(), "The file is too large.");
    EXPECT_EQ(status(), std::string("1") + kReviewReadySuffix) << "not \"Uploading…\"";
    EXPECT_EQ(fileChips(), (std::vector<std::string>{"chapter-1.txt"}));
    // Two requests for three files: the upload stops at the first failure instead of trying the
    // rest.
    EXPECT_EQ(importCount(), 2u);

    // An answer without an id is no file a tool could reach.
    server->script(ScriptRule::on("POST", kImportPath).forNext(1).answer(Response::json(Json{{"filename", "x.txt"}})));
    // No file is added here, so `pick` ends because the error text differs from the one before.
    // The upload counts as failed although the backend answered without an error.
    pick(files(1, 9));
    EXPECT_EQ(error(), "The backend kept no copy of chapter-9.txt.");
    EXPECT_EQ(ws->uploads().size(), 1u);
}

TEST_F(ReviewFixture, CancelStopsTheUploadsAndDropsTheFileInFlight) {
    open();
    pick(files(1));
    // Chapter 2 is answered at once and chapter 3 after 250 ms. That leaves a gap in which one
    // file of the pick has landed and the next is still open.
    server->script(ScriptRule::on("POST", kImportPath).forNext(1).deliver(Delivery()));
    server->script(ScriptRule::on("POST", kImportPath).forNext(1).deliver(Delivery().withHeadDelay(250ms)));
    dialogs->answerWithFiles(files(3, 2));
    ws->uploadButton()->click();
    ASSERT_TRUE(waitUntil([this] { return ws->uploads().size() == 2; }));
    EXPECT_EQ(fileChips(), (std::vector<std::string>{"chapter-1.txt", "chapter-2.txt"}))
        << "each file's chip shows as it lands";
    // The second file of the pick is on its way.
    ASSERT_TRUE(waitUntil([this] { return importCount() == 3; }));
    ws->closeButton()->click();
    EXPECT_FALSE(ws->busy());
    EXPECT_EQ(status(), "Cancelled.");
    // While busy, the same button cancels and does not go back, so the workspace stays open.
    EXPECT_EQ(backs, 0);
    settle();
    // Longer than the 250 ms delay of the answer, so a late file or the start of the next upload
    // would have shown by now.
    processEventsFor(300ms);
    EXPECT_EQ(importCount(), 3u) << "the last file is never sent";
    EXPECT_EQ(fileChips(), (std::vector<std::string>{"chapter-1.txt", "chapter-2.txt"}));
    EXPECT_EQ(status(), "Cancelled.");
}

// --- Cancel, close and export -------------------------------------------------------------------

TEST_F(ReviewFixture, ACancelledRunsLateResultIsDropped) {
    open();
    ws->textField()->setPlainText(QStringLiteral("draft"));
    // The late reply carries text, a board and a section, so each of the three could leave its own
    // trace if it were applied after the cancel.
    server->script(ScriptRule::on("POST", kExecutePath)
                       .forNext(1)
                       .answer(Response::json(Json{
                           {"text", "late"},
                           {"content", {{"board", {{"board_id", "late-board"}}}, {"sections", {{{"name", "Late"}}}}}}}))
                       .deliver(Delivery().withHeadDelay(200ms)));
    ws->runButton()->click();
    ws->closeButton()->click();
    EXPECT_EQ(status(), "Cancelled.");
    EXPECT_FALSE(ws->busy());
    settle();
    EXPECT_EQ(ws->output(), std::nullopt);
    EXPECT_TRUE(sectionChips().empty());
    // Asked for a tool that keeps no board, this gives the most recent one, so an empty answer
    // means that the late board was not recorded there either.
    EXPECT_EQ(ws->boardIdFor(kMethodology), std::nullopt);
    EXPECT_EQ(status(), "Cancelled.");
}

TEST_F(ReviewFixture, ClosingDuringARunDropsItsResult) {
    open();
    ws->textField()->setPlainText(QStringLiteral("draft"));
    server->script(ScriptRule::on("POST", kExecutePath).forNext(1).deliver(Delivery().withHeadDelay(150ms)));
    ws->runButton()->click();
    ASSERT_TRUE(ws->busy());
    frame->setContent(nullptr);
    // The panel deletes its old content later; the test's own loop is not that later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(ws.isNull());
    // Lets the delayed answer arrive after the view is gone, so a callback that still used the
    // view would run here.
    settle();
    open();
    EXPECT_EQ(ws->output(), std::nullopt);
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(ws->uploads().empty());
}

TEST_F(ReviewFixture, ExportNamesTheFileAfterTheToolOfTheShownCritique) {
    open();
    ws->textField()->setPlainText(QString::fromUtf8(kPaper));
    runAndWait();
    ASSERT_TRUE(ws->output());
    // Another tool picked since: the export is still the manuscript review.
    choose(kMethodology);
    const QString target = folder.filePath(QStringLiteral("review.docx"));
    dialogs->answerWith(target);
    ws->downloadButton()->click();
    PanelDialogHost* host = PanelDialogHost::forPanel(ws);
    // The sheet opens inside the panel and not as a window of its own, so it is found as the top
    // content of the panel's dialog host. The cast gives null while something else, or nothing, is
    // on top.
    ASSERT_TRUE(waitUntil([host] { return qobject_cast<FormattedExportSheet*>(host->topContent()) != nullptr; }));
    OverlayNavTile* entry = qobject_cast<FormattedExportSheet*>(host->topContent())->wordEntry();
    QTest::mouseClick(entry->card(), Qt::LeftButton, {}, entry->card()->rect().center());
    ASSERT_TRUE(waitUntil([this] { return !ws->exporting(); }));
    EXPECT_EQ(status(), "Saved formatted DOCX.");
    ASSERT_EQ(dialogs->requests().size(), 1u);
    // The name is the tool id followed by `_review.docx`, taken from the tool that produced the
    // critique. The document title below uses the label of that same tool.
    EXPECT_EQ(dialogs->requests()[0].suggestedName, QStringLiteral("qx_manuscript_reviewer_review.docx"));
    const auto renders = server->log().withPath("/api/v1/documents/render");
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_EQ(Json::parse(renders[0].request.body.toStdString()).at("title"), "Manuscript Reviewer");
    EXPECT_EQ(ws->runButton()->fields().label, QStringLiteral("Methodology Checker"))
        << "the run button follows the pick";
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // A DOCX file is a ZIP archive and begins with the letters PK, so this tells a real document
    // from an error body saved under the same name.
    EXPECT_TRUE(saved.readAll().startsWith("PK"));
}

}  // namespace
}  // namespace quillon::test
