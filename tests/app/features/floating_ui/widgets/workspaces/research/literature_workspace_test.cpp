// The literature workspace as a user meets it: the real view inside the panel frame (and inside
// the documents panel for the segment cases), the backend client against the stand-in over
// loopback, the fake file dialogs over a temporary folder. Journeys check what the backend was
// sent (the request log) and what the workspace shows afterwards.
#include "app/core/kit/operation_runner.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_export_sheet.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/panels/document_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/research/literature_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_output_box.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_scaffold.h"
#include "app/features/literature/literature_tools.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/workspace_test_fixture.h"
#include "tools/backend/request_log.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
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

// The {appId} part is a placeholder that ScriptRule matches against whatever tool id the client
// put there, so one constant serves runs of all tools. The import and corpus paths have no
// placeholder and can be compared as plain text.
constexpr char kExecutePath[] = "/api/v1/apps/{appId}/execute";
constexpr char kImportPath[] = "/api/v1/reader/import";
constexpr char kCorpusPath[] = "/api/v1/literature/corpus";
constexpr char kCancelPattern[] = "/api/v1/literature/corpus/{id}/cancel";
const QString kEvidence = QStringLiteral("qx_evidence_table_builder");
const QString kSummariser = QStringLiteral("qx_paper_summariser");
const QString kCitations = QStringLiteral("qx_citation_checker");
const QString kReferences = QStringLiteral("qx_reference_formatter");
const QString kSynthesiser = QStringLiteral("qx_literature_synthesiser");
const std::string kDone = kLiteratureDoneStatus;
const std::string kCancelled = "Cancelled.";

// Drives one workspace at a time through ws; frame, server, dialogs, folder and container come
// from the base fixture. Helpers that use ASSERT can only leave themselves, not the calling test,
// so a caller that must not go on after a failed step checks HasFatalFailure() next.
class LiteratureFixture : public WorkspaceTestFixture {
public:
    void SetUp() override {
        WorkspaceTestFixture::SetUp();
        // An upload, index or run can outlast a twentieth of its limit under load; no case waits for a limit.
        setTimeLimitScale(kUploadTimeScale);
    }

    // Puts a new view into the panel frame, which takes it over and deletes it when other content
    // is set. Calling it again therefore replaces the earlier view, and the other helpers then
    // read the new one through ws. The callbacks only count, so a case can tell how often Close or
    // a field tap reached the owner.
    LiteratureWorkspace* open(const QString& toolId = kEvidence) {
        auto* view = new LiteratureWorkspace(*container,
                                             {.onBack = [this] { ++backs; }, .onFieldTap = [this] { ++taps; },
                                              .toolId = toolId},
                                             false);
        frame->setContent(view);
        ws = view;
        return view;
    }

    // Writes a real file into the temporary folder and returns its full path. Only a forward slash
    // makes folders: "Users/ana/alpha.pdf" creates Users/ana first, while a name with backslashes
    // creates none. The file object closes as the function returns, so its bytes are on disk
    // before an upload reads them.
    QString file(const QString& name, const QByteArray& bytes = "Sleep and recall: a cohort study.") const {
        const QString path = folder.filePath(name);
        const qsizetype slash = name.lastIndexOf(u'/');
        if (slash >= 0) {
            EXPECT_TRUE(QDir(folder.path()).mkpath(name.left(slash)));
        }
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Numbers the names starting at `from`, so files(3, 2) gives paper-2.txt to paper-4.txt. A
    // second batch needs a start past the first one, or it would write the same files again.
    QStringList files(int count, int from = 1) const {
        QStringList paths;
        for (int i = from; i < from + count; ++i) paths << file(QStringLiteral("paper-%1.txt").arg(i));
        return paths;
    }

    // Picks `paths` in one dialog and waits until the uploads have ended: every pick here ends
    // with the count line and either more papers or another error than before.
    void pick(const QStringList& paths) {
        // Both values are taken before the click because the count line may still stand from an
        // earlier pick; without them the wait below could succeed before the new upload has begun.
        // A pick that changes neither the number of papers nor the error would run into the time
        // limit.
        const std::size_t papers = ws->uploads().size();
        const std::optional<QString> errorBefore = ws->error();
        // The answer has to be queued before the click, since the click is what opens the dialog
        // that consumes it.
        dialogs->answerWithFiles(paths);
        ws->uploadButton()->click();
        ASSERT_TRUE(waitUntil([this, papers, errorBefore] {
            return !ws->busy() && ws->status().endsWith(QStringLiteral(" paper(s) ready.")) &&
                   (ws->uploads().size() != papers || ws->error() != errorBefore);
        })) << status() << " / " << error().value_or("no error");
    }
    // Waits for the end of the indexing, whether it worked or not; callers check corpusId() or
    // error() themselves. The wait relies on the click making the workspace busy before it
    // returns. If the click is refused for lack of input, the workspace is never busy and the wait
    // ends at once.
    void index() {
        ws->indexButton()->click();
        ASSERT_TRUE(waitUntil([this] { return !ws->busy(); }));
    }
    // Ends on success and on failure alike, so the caller has to check output() or error(). As
    // with indexing, busy must already be set when click() returns.
    void runAndWait() {
        ws->runButton()->click();
        ASSERT_TRUE(waitUntil([this] { return !ws->busy(); }));
    }
    void paste(const QString& text) const { ws->pasteField()->setPlainText(text); }
    void notes(const QString& text) const { ws->notesField()->setPlainText(text); }

    // Collects the JSON bodies of the matching requests in the order they were logged, with a null
    // value for an empty body. It does not suit the import path, whose bodies carry file parts
    // instead of JSON.
    std::vector<Json> bodiesOf(const char* method, const char* pattern) const {
        std::vector<Json> all;
        // The rule is used here just for its path matching. It is never given to the server, so it
        // scripts no answer.
        const ScriptRule rule = ScriptRule::on(method, QString::fromLatin1(pattern));
        for (const auto& entry : server->log().entries()) {
            if (!rule.matches(entry.request.method, entry.request.path)) continue;
            all.push_back(entry.request.body.isEmpty() ? Json() : Json::parse(entry.request.body.toStdString()));
        }
        return all;
    }
    // Keeps only the inputs object of each run. The tool id travels in the path and is not part of
    // the result, so a case that cares about the tool has to check it another way.
    std::vector<Json> executeInputs() const {
        std::vector<Json> all;
        for (const Json& body : bodiesOf("POST", kExecutePath)) all.push_back(body.at("inputs"));
        return all;
    }
    std::vector<Json> corpusBodies() const { return bodiesOf("POST", kCorpusPath); }
    // The logged paths of every corpus cancel, still percent-encoded as they were sent.
    std::vector<std::string> cancelPaths() const {
        std::vector<std::string> paths;
        for (const auto& entry : server->log().entries()) {
            // Compares the start and end of the path instead of using kCancelPattern, so a cancel
            // whose id contained a bare slash would still be listed and show up in a comparison.
            if (entry.request.path.startsWith(QStringLiteral("/api/v1/literature/corpus/")) &&
                entry.request.path.endsWith(QStringLiteral("/cancel"))) {
                paths.push_back(entry.request.path.toStdString());
            }
        }
        return paths;
    }
    std::size_t importCount() const { return server->log().withPath(kImportPath).size(); }
    // Every logged exchange has ended, so nothing late is still on its way.
    bool exchangesEnded() const {
        // An empty log counts as ended, and so does one where a follow-up request has not been
        // logged yet. Cases that expect a late cancel therefore also wait for cancelPaths() to
        // hold it.
        for (const auto& entry : server->log().entries()) {
            if (entry.end == backend::ExchangeEnd::open) return false;
        }
        return true;
    }
    void settle() {
        ASSERT_TRUE(waitUntil([this] { return exchangesEnded(); }));
        // The log tells when the server side is done, while the client may still have the answer
        // waiting in its event queue. These extra turns of the loop let it handle that answer, so
        // a late result would be visible to the checks that follow.
        processEventsFor(50ms);
    }

    // Keeps the workspace's own order, which the placeholders rely on: the first id fills {f1},
    // the second {f2}.
    std::vector<std::string> uploadIds() const {
        std::vector<std::string> ids;
        for (const auto& upload : ws->uploads()) ids.push_back(upload.fileId.toStdString());
        return ids;
    }
    std::vector<std::string> chipLabels() const {
        std::vector<std::string> labels;
        for (const Chip* chip : ws->chips()) {
            // isVisibleTo() asks whether the chip would show if the workspace did, so the result
            // does not depend on the window really being on screen.
            if (chip->isVisibleTo(ws)) labels.push_back(chip->fields().label.toStdString());
        }
        return labels;
    }
    std::string status() const { return ws->status().toStdString(); }
    std::optional<std::string> error() const {
        return ws->error() ? std::optional(ws->error()->toStdString()) : std::nullopt;
    }
    // Uses "(none)" for a missing corpus so that cases can compare one plain string, and a
    // placeholder filled without a corpus stands out in the failure text.
    std::string corpus() const { return ws->corpusId().value_or(QStringLiteral("(none)")).toStdString(); }

    // Becomes null by itself when the view is deleted. The lifetime cases use this to prove that
    // the view is gone, and it must be set again after a segment switch.
    QPointer<LiteratureWorkspace> ws;
    int backs = 0;
    int taps = 0;
};

// --- Opening -----------------------------------------------------------------------------------

TEST_F(LiteratureFixture, OpensOnItsToolOrTheEvidenceTableWithNoHeaderOfItsOwn) {
    // Pairs of the id passed in and the id that opens. An id the workspace does not offer and an
    // empty id both fall back to the evidence table, while the thematic mapper is kept as given.
    for (const auto& [given, opened] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("qx_thematic_mapper"), QStringLiteral("qx_thematic_mapper")},
             {QStringLiteral("qx_bias_validity_checker"), kEvidence},
             {QString(), kEvidence}}) {
        // Each round replaces the view of the round before, so the checks after the loop read the
        // last one, opened with an empty id.
        open(given);
        EXPECT_EQ(ws->toolId(), opened) << given.toStdString();
        EXPECT_EQ(ws->picker()->fields().selectedId, opened);
        EXPECT_EQ(ws->runButton()->fields().label, literatureToolById(opened).label);
    }
    EXPECT_EQ(ws->header(), nullptr);
    EXPECT_EQ(ws->layout()->itemAt(0)->widget(), ws->scrollArea()) << "the body at the top";
    EXPECT_EQ(ws->picker()->objectName(), QStringLiteral("literature-tool"));
    EXPECT_EQ(ws->runButton()->objectName(), QStringLiteral("literature-run"));
    EXPECT_EQ(ws->picker()->fields().options.size(), literatureTools().size());
    EXPECT_TRUE(ws->noPapersHint()->isVisibleTo(ws));
    EXPECT_EQ(ws->noPapersHint()->fields().text, QString::fromUtf8(kLiteratureNoPapersHint));
    EXPECT_TRUE(chipLabels().empty());
    EXPECT_TRUE(ws->runButton()->isEnabled()) << "a run has no guard";
    EXPECT_FALSE(ws->copyButton()->isEnabled());
    EXPECT_FALSE(ws->downloadButton()->isEnabled());
    EXPECT_EQ(ws->closeButton()->text(), QStringLiteral("Close"));
    // Nothing is running, so the button acts as Close. A count of exactly one also shows that
    // replacing the earlier views did not call onBack.
    ws->closeButton()->click();
    EXPECT_EQ(backs, 1);
}

// --- Run inputs by tool and by state -------------------------------------------------------------

struct RunCase {
    // Also becomes the last part of the generated test name, so it has to be unique in the table
    // and made of letters and digits.
    const char* name;
    QString toolId;
    int uploads = 0;
    QString paste = {};
    QString notes = {};
    // Indexing needs at least one upload or a paste that is not blank, so a case that sets this
    // must provide one of them.
    bool indexed = false;
    // Papers picked after the indexing.
    int uploadsAfterIndex = 0;
    // "{f1}".."{f9}" stand for the upload ids, "{corpus}" for the corpus id.
    Json sent = Json::object();
};
// GoogleTest finds this overload through the parameter's namespace and prints the case name;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class LiteratureRunInputs : public LiteratureFixture, public ::testing::WithParamInterface<RunCase> {};

// Fills the placeholders with the ids the backend gave out in this run, which a static table
// cannot know. With ids {"a", "b"}, the text "{f1},{f2}" becomes "a,b". A placeholder with no
// matching upload stays as written and makes the comparison fail visibly.
std::string substitute(std::string text, const std::vector<std::string>& ids, const std::string& corpus) {
    QString value = QString::fromStdString(text);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The counter starts at 0 and the names at 1, hence i + 1. The closing brace belongs to
        // the name, so {f1} could not match inside {f10}.
        value.replace(QStringLiteral("{f%1}").arg(i + 1), QString::fromStdString(ids[i]));
    }
    value.replace(QStringLiteral("{corpus}"), QString::fromStdString(corpus));
    return value.toStdString();
}

// Goes through the steps in the order a user might: papers, paste, optional indexing, more papers,
// notes, run. Notes come after the indexing, so they cannot have been part of the corpus request.
// The run's inputs are then compared as a whole, so an extra key fails the case as surely as a
// missing one.
TEST_P(LiteratureRunInputs, SendsWhatTheToolReads) {
    const RunCase& c = GetParam();
    open(c.toolId);
    // pick() waits for a change, which an empty selection would never bring, so a case without
    // uploads has to skip it.
    if (c.uploads > 0) pick(files(c.uploads));
    if (HasFatalFailure()) return;
    paste(c.paste);
    if (c.indexed) {
        index();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ws->corpusId()) << error().value_or("");
    }
    // Numbering goes on after the first batch: with 1 upload before and 2 after the indexing, the
    // new files are paper-2.txt and paper-3.txt.
    if (c.uploadsAfterIndex > 0) pick(files(c.uploadsAfterIndex, c.uploads + 1));
    if (HasFatalFailure()) return;
    ASSERT_EQ(ws->uploads().size(), static_cast<std::size_t>(c.uploads + c.uploadsAfterIndex));
    notes(c.notes);
    runAndWait();
    if (HasFatalFailure()) return;

    Json expected = Json::object();
    for (const auto& [key, value] : c.sent.items()) {
        expected[key] = substitute(value.get<std::string>(), uploadIds(), corpus());
    }
    // Comparing with a list of one also proves that the click sent exactly one run.
    EXPECT_EQ(executeInputs(), std::vector<Json>{expected});
    EXPECT_EQ(error(), std::nullopt);
    EXPECT_EQ(status(), kDone);
    ASSERT_TRUE(ws->output());
    EXPECT_TRUE(ws->output()->startsWith(QStringLiteral("[") + c.toolId + QStringLiteral("]")));
}

// The blanks at both ends are there to be trimmed: the expected text in the table starts at
// "Smith" and ends at "(2021).".
const QString kPasted = QStringLiteral("  Smith (2020) found no effect; Lee et al. (2021).  ");
const QString kNotes = QStringLiteral("\n Focus on sample sizes. \n");

// Multi-source tools get file_ids, the ids joined with commas. Single-source tools get file_id for
// exactly one upload and no file for two or more. The citation and reference tools always send
// text, taking the paste before the notes and an empty string if both are missing; with no paste,
// the reference tool sends the first of three uploads. Other tools get the notes as text and never
// the paste itself. After an indexing corpus_id is added, and later uploads do not remove it.
INSTANTIATE_TEST_SUITE_P(
    Inputs, LiteratureRunInputs,
    ::testing::Values(
        RunCase{.name = "NothingAtAllStillRuns", .toolId = kEvidence},
        RunCase{.name = "MultiSourceOneUpload", .toolId = kEvidence, .uploads = 1, .sent = {{"file_ids", "{f1}"}}},
        RunCase{.name = "MultiSourceThreeUploadsJoined", .toolId = kEvidence, .uploads = 3,
                .sent = {{"file_ids", "{f1},{f2},{f3}"}}},
        RunCase{.name = "MultiSourceNotesAndTwoUploads", .toolId = kSynthesiser, .uploads = 2, .notes = kNotes,
                .sent = {{"text", "Focus on sample sizes."}, {"file_ids", "{f1},{f2}"}}},
        RunCase{.name = "SingleSourceOneUpload", .toolId = kSummariser, .uploads = 1, .sent = {{"file_id", "{f1}"}}},
        RunCase{.name = "SingleSourceTwoUploadsNoReference", .toolId = kSummariser, .uploads = 2},
        RunCase{.name = "SingleSourceThreeUploadsAndNotes", .toolId = QStringLiteral("qx_critical_appraisal"),
                .uploads = 3, .notes = kNotes, .sent = {{"text", "Focus on sample sizes."}}},
        RunCase{.name = "PasteReachesOtherToolsOnlyThroughTheCorpus", .toolId = kSummariser, .paste = kPasted},
        RunCase{.name = "CitationsPasteBeatsNotes", .toolId = kCitations, .uploads = 1, .paste = kPasted,
                .notes = kNotes,
                .sent = {{"text", "Smith (2020) found no effect; Lee et al. (2021)."}, {"file_id", "{f1}"}}},
        RunCase{.name = "CitationsNotesWhenNoPaste", .toolId = kCitations, .notes = kNotes,
                .sent = {{"text", "Focus on sample sizes."}}},
        RunCase{.name = "CitationsNeitherSendsEmptyText", .toolId = kCitations, .sent = {{"text", ""}}},
        RunCase{.name = "CitationsNeitherOneUpload", .toolId = kCitations, .uploads = 1,
                .sent = {{"text", ""}, {"file_id", "{f1}"}}},
        RunCase{.name = "ReferencesNeitherThreeUploadsFirstFile", .toolId = kReferences, .uploads = 3,
                .sent = {{"text", ""}, {"file_id", "{f1}"}}},
        RunCase{.name = "ReferencesPasteAndUploadsNoFile", .toolId = kReferences, .uploads = 2, .paste = kPasted,
                .sent = {{"text", "Smith (2020) found no effect; Lee et al. (2021)."}}},
        RunCase{.name = "CorpusWithMultiSource", .toolId = kEvidence, .uploads = 2, .indexed = true,
                .sent = {{"corpus_id", "{corpus}"}, {"file_ids", "{f1},{f2}"}}},
        RunCase{.name = "CorpusFromPasteOnly", .toolId = kSummariser, .paste = kPasted, .notes = kNotes,
                .indexed = true, .sent = {{"text", "Focus on sample sizes."}, {"corpus_id", "{corpus}"}}},
        RunCase{.name = "CorpusWithCitationsAndPaste", .toolId = kCitations, .uploads = 1, .paste = kPasted,
                .indexed = true,
                .sent = {{"text", "Smith (2020) found no effect; Lee et al. (2021)."},
                         {"corpus_id", "{corpus}"},
                         {"file_id", "{f1}"}}},
        RunCase{.name = "CorpusKeptAfterMoreUploadsMultiSource", .toolId = kEvidence, .uploads = 1, .indexed = true,
                .uploadsAfterIndex = 2, .sent = {{"corpus_id", "{corpus}"}, {"file_ids", "{f1},{f2},{f3}"}}},
        RunCase{.name = "CorpusKeptAfterMoreUploadsSingleSource", .toolId = kSummariser, .uploads = 1,
                .indexed = true, .uploadsAfterIndex = 1, .sent = {{"corpus_id", "{corpus}"}}}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST_F(LiteratureFixture, RunStatesAndTheLlmText) {
    open();
    // The delay keeps the run open while the busy state is checked. It applies to the next
    // matching request only, so the second run below is not slowed by it.
    server->script(ScriptRule::on("POST", kExecutePath).forNext(1).deliver(Delivery().withHeadDelay(200ms)));
    ws->runButton()->click();
    // No events are processed between the click and these checks, so they require the click itself
    // to set the busy state, the status text and the locked inputs.
    EXPECT_TRUE(ws->busy());
    EXPECT_EQ(status(), "Running Evidence Table Builder…");
    EXPECT_FALSE(ws->busyBanner()->isHidden());
    EXPECT_EQ(ws->busyBanner()->fields().label, QStringLiteral("Analysing sources"));
    EXPECT_FALSE(ws->uploadButton()->isEnabled());
    EXPECT_FALSE(ws->indexButton()->isEnabled());
    EXPECT_FALSE(ws->pasteField()->isEnabled());
    EXPECT_FALSE(ws->notesField()->isEnabled());
    EXPECT_FALSE(ws->picker()->fields().enabled);
    EXPECT_EQ(ws->closeButton()->text(), QStringLiteral("Cancel"));
    ASSERT_TRUE(waitUntil([this] { return !ws->busy(); }));
    EXPECT_TRUE(ws->outputLabelView()->isVisibleTo(ws));
    EXPECT_EQ(ws->outputLabelView()->text(), QStringLiteral("Findings"));
    EXPECT_TRUE(ws->outputBox()->isVisibleTo(ws));

    // The error code decides the text here: the workspace shows its own message for a missing
    // provider and not the "No provider." sent by the backend.
    server->script(ScriptRule::on("POST", kExecutePath).forNext(1).answer(
        Response::error(503, "llm_not_configured", "No provider.")));
    notes(QStringLiteral("kept"));
    runAndWait();
    EXPECT_EQ(error(), std::string(kLiteratureLlmUnavailable));
    EXPECT_EQ(status(), "");
    // The first run had produced findings, so this shows that a failed run also takes the earlier
    // output away.
    EXPECT_EQ(ws->output(), std::nullopt);
    EXPECT_EQ(ws->notesField()->toPlainText(), QStringLiteral("kept")) << "inputs survive";
}

// --- Indexing ----------------------------------------------------------------------------------

TEST_F(LiteratureFixture, IndexingSendsEveryUploadAndTheTrimmedPaste) {
    open();
    // Whitespace alone counts as no input. With no uploads either, the workspace refuses by
    // itself, and the empty request list below shows that the backend was never asked.
    paste(QStringLiteral(" \n "));
    ws->indexButton()->click();
    EXPECT_EQ(error(), std::string(kLiteratureNoInputMessage));
    EXPECT_FALSE(ws->busy());
    EXPECT_TRUE(corpusBodies().empty());

    // Pasted text and no uploads: an empty array of ids.
    paste(kPasted);
    index();
    EXPECT_EQ(error(), std::nullopt);
    const std::string first = corpus();
    EXPECT_EQ(status(), "Indexed 1 source(s). Coverage limited to this collection.");

    // Uploads and a blank paste: the text goes as an empty string.
    pick(files(2));
    // Replaces the earlier paste, so the second corpus is built from the two uploads alone and its
    // count is 2, not 3.
    paste(QStringLiteral("   "));
    index();
    EXPECT_NE(corpus(), first) << "indexing again replaces the corpus";
    EXPECT_EQ(status(), "Indexed 2 source(s). Coverage limited to this collection.");
    const std::vector<std::string> ids = uploadIds();
    ASSERT_EQ(ids.size(), 2u);
    // Two entries for three clicks: the refused first click left no request.
    EXPECT_EQ(corpusBodies(),
              (std::vector<Json>{Json{{"file_ids", Json::array()}, {"text", "Smith (2020) found no effect; Lee et al. (2021)."}},
                                 Json{{"file_ids", {ids[0], ids[1]}}, {"text", ""}}}));
}

struct ReplyCase {
    const char* name;
    Response reply;
    // What the corpus id and the lines read afterwards; "(kept)" for the previous corpus.
    std::string corpus;
    // An empty status also means that the status line is hidden, which the test checks separately.
    std::string status;
    std::optional<std::string> error;
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class LiteratureIndexReply : public LiteratureFixture, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(LiteratureIndexReply, ReadsTheAnswer) {
    const ReplyCase& c = GetParam();
    open();
    paste(QStringLiteral("Smith 2020"));
    index();
    const std::string previous = corpus();
    // Has to come after the first indexing, because the rule serves just the next matching request
    // and would otherwise be used up there.
    server->script(ScriptRule::on("POST", kCorpusPath).forNext(1).answer(c.reply));
    index();
    EXPECT_EQ(corpus(), c.corpus == "(kept)" ? previous : c.corpus);
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(error(), c.error);
    EXPECT_EQ(ws->statusLine()->isHidden(), c.status.empty());
    EXPECT_FALSE(ws->busy());
}

// An object counts as success even when parts are missing: the number 42 is read as the id "42", a
// missing count leaves the number out of the line, and a missing id drops the earlier corpus. An
// array, an empty body and a backend error are failures; they keep the earlier corpus, clear the
// status and set an error.
INSTANTIATE_TEST_SUITE_P(
    Replies, LiteratureIndexReply,
    ::testing::Values(
        ReplyCase{"NumericCorpusId", Response::json(201, Json{{"corpus_id", 42}, {"document_count", 3}}), "42",
                  "Indexed 3 source(s). Coverage limited to this collection.", std::nullopt},
        ReplyCase{"MissingCount", Response::json(201, Json{{"corpus_id", "c/9"}}), "c/9",
                  "Indexed. Coverage limited to this collection.", std::nullopt},
        ReplyCase{"NoCorpusIdInAnObject", Response::json(201, Json{{"document_count", 1}}), "(none)",
                  "Indexed 1 source(s). Coverage limited to this collection.", std::nullopt},
        ReplyCase{"ReplyThatIsAnArray", Response::json(201, Json::array({1, 2})), "(kept)", "",
                  std::string(kUnreadableReplyMessage)},
        ReplyCase{"EmptyReply", Response::empty(204), "(kept)", "", std::string(kUnreadableReplyMessage)},
        ReplyCase{"BackendError", Response::error(422, "validation_error", "Too many papers."), "(kept)", "",
                  std::string("Too many papers.")}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// --- Cancel ------------------------------------------------------------------------------------

enum class Under { nothing, upload, indexing, runWithCorpus, runWithoutCorpus };

struct CancelCase {
    const char* name;
    // What is in progress when the button is clicked. The value also decides the setup: all but
    // runWithoutCorpus index the first paper beforehand.
    Under under;
    // A corpus id the first indexing answers with, instead of the stand-in's own.
    std::optional<Json> corpusId = std::nullopt;
    // The logged cancel paths; "{corpus}" is the first corpus. A cancelled indexing's own late
    // corpus is checked apart.
    std::vector<std::string> cancels = {};
};
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class LiteratureCancel : public LiteratureFixture, public ::testing::WithParamInterface<CancelCase> {};

// Starts one slow operation, cancels it through the Close button, then lets the delayed answer
// arrive. The checks run twice, right after the click and again after settling, because an answer
// that comes late must not undo what the cancel showed.
TEST_P(LiteratureCancel, PostsTheCorpusCancelOnlyForARunThatCarriedIt) {
    const CancelCase& c = GetParam();
    open();
    pick(files(1));
    if (HasFatalFailure()) return;
    if (c.under != Under::runWithoutCorpus) {
        if (c.corpusId) {
            server->script(ScriptRule::on("POST", kCorpusPath).forNext(1).answer(
                Response::json(201, Json{{"corpus_id", *c.corpusId}, {"document_count", 1}})));
        }
        index();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ws->corpusId());
    }
    // Reads "(none)" for the run without a corpus, so the later comparison also proves that the
    // cancelled run did not bring one.
    const std::string first = corpus();
    const std::optional<QString> outputBefore = ws->output();
    const std::size_t importsBefore = importCount();

    const Delivery slow = Delivery().withHeadDelay(250ms);
    switch (c.under) {
    case Under::nothing:
        break;
    case Under::upload:
        server->script(ScriptRule::on("POST", kImportPath).forNext(1).deliver(slow));
        // These are paper-2.txt to paper-4.txt. The first upload is held open by the delay, so the
        // other two are still waiting when the cancel comes. pick() cannot be used here, as it
        // would wait for the uploads to end.
        dialogs->answerWithFiles(files(3, 2));
        ws->uploadButton()->click();
        break;
    case Under::indexing:
        server->script(ScriptRule::on("POST", kCorpusPath).forNext(1).deliver(slow));
        ws->indexButton()->click();
        break;
    case Under::runWithCorpus:
    case Under::runWithoutCorpus:
        server->script(ScriptRule::on("POST", kExecutePath).forNext(1).deliver(slow));
        ws->runButton()->click();
        break;
    }
    if (c.under != Under::nothing) {
        // Cancels only once the newest request has reached the server and is still unanswered. An
        // earlier click could stop the operation before anything was sent, and there would be no
        // late answer to test.
        ASSERT_TRUE(waitUntil([this] {
            const auto& entries = server->log().entries();
            return ws->busy() && !entries.empty() && entries.back().end == backend::ExchangeEnd::open;
        }));
    }
    ws->closeButton()->click();
    if (c.under == Under::nothing) {
        EXPECT_EQ(backs, 1) << "idle: the button closes";
        EXPECT_EQ(status(), "Indexed 1 source(s). Coverage limited to this collection.");
    } else {
        EXPECT_EQ(backs, 0);
        EXPECT_FALSE(ws->busy());
        EXPECT_EQ(status(), kCancelled);
        EXPECT_TRUE(ws->uploadButton()->isEnabled());
    }
    settle();
    if (HasFatalFailure()) return;

    // Late answers stay hidden: no output, no new papers, the earlier corpus still in use.
    EXPECT_EQ(ws->output(), outputBefore);
    EXPECT_EQ(corpus(), first);
    EXPECT_EQ(ws->uploads().size(), 1u);
    if (c.under != Under::nothing) {
        // The same text as before settling: the late answer must not replace it with a count or a
        // done line.
        EXPECT_EQ(status(), kCancelled);
    }
    if (c.under == Under::upload) {
        EXPECT_EQ(importCount(), importsBefore + 1) << "the files after it are not sent";
    }

    std::vector<std::string> expected;
    for (const std::string& path : c.cancels) {
        QString value = QString::fromStdString(path);
        value.replace(QStringLiteral("{corpus}"), QString::fromStdString(first));
        expected.push_back(value.toStdString());
    }
    // The server still finishes the abandoned indexing and creates a corpus. The one cancel
    // expected here must name that new corpus and not the earlier one, which stays in use. Its id
    // is not known to the test, so the path is checked for its form and for being different.
    if (c.under == Under::indexing) {
        // The cancelled indexing's own corpus, which nobody will use.
        ASSERT_EQ(cancelPaths().size(), 1u);
        EXPECT_NE(cancelPaths().front(), "/api/v1/literature/corpus/" + first + "/cancel");
        EXPECT_TRUE(ScriptRule::on("POST", kCancelPattern).matches("POST", QString::fromStdString(cancelPaths().front())));
    } else {
        EXPECT_EQ(cancelPaths(), expected);
    }
}

// Only a run that carried a corpus posts a cancel for it. In "a/b?c#d %" each delimiter is
// percent-encoded, the slash as %2F and the percent sign as %25, so the id stays one path segment.
// Encoding leaves "." and ".." unchanged, and as segments they would be resolved away, turning
// corpus/../cancel into another path; for these ids nothing is sent.
INSTANTIATE_TEST_SUITE_P(
    Cancel, LiteratureCancel,
    ::testing::Values(
        CancelCase{.name = "IdleCloses", .under = Under::nothing},
        CancelCase{.name = "DuringAnUpload", .under = Under::upload},
        CancelCase{.name = "DuringAnIndexingWithAnEarlierCorpus", .under = Under::indexing},
        CancelCase{.name = "DuringARunWithACorpus", .under = Under::runWithCorpus,
                   .cancels = {"/api/v1/literature/corpus/{corpus}/cancel"}},
        CancelCase{.name = "DuringARunWithoutACorpus", .under = Under::runWithoutCorpus},
        CancelCase{.name = "CorpusIdWithDelimitersIsOneSegment", .under = Under::runWithCorpus,
                   .corpusId = Json("a/b?c#d %"), .cancels = {"/api/v1/literature/corpus/a%2Fb%3Fc%23d%20%25/cancel"}},
        CancelCase{.name = "CorpusIdDotDotSendsNothing", .under = Under::runWithCorpus, .corpusId = Json("..")},
        CancelCase{.name = "CorpusIdDotSendsNothing", .under = Under::runWithCorpus, .corpusId = Json(".")}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

TEST_F(LiteratureFixture, ARunCancelledWithItsCorpusMakesTheNextRunAskForANewIndex) {
    open();
    pick(files(1));
    index();
    server->script(ScriptRule::on("POST", kExecutePath).forNext(1).deliver(Delivery().withHeadDelay(150ms)));
    ws->runButton()->click();
    ws->closeButton()->click();
    settle();
    // The workspace still holds the id of the cancelled corpus and sends it again, which ends in
    // the error below. Only a new indexing replaces the id and makes runs work.
    runAndWait();
    EXPECT_EQ(error(), "This corpus was cancelled. Index the session again.");
    index();
    runAndWait();
    EXPECT_EQ(error(), std::nullopt);
    EXPECT_EQ(status(), kDone);
}

TEST_F(LiteratureFixture, ACancelledIndexingLeavesThePreviousCorpusUsable) {
    open();
    pick(files(2));
    index();
    const std::string first = corpus();
    server->script(ScriptRule::on("POST", kCorpusPath).forNext(1).deliver(Delivery().withHeadDelay(150ms)));
    ws->indexButton()->click();
    ws->closeButton()->click();
    settle();
    // The cancel can only follow the late answer that reveals the new corpus id, so settling may
    // end before it is logged. This waits until it has been sent and answered, so that the run
    // below would fail if it had hit the corpus in use.
    ASSERT_TRUE(waitUntil([this] { return cancelPaths().size() == 1 && exchangesEnded(); }));
    runAndWait();
    EXPECT_EQ(error(), std::nullopt) << "the late corpus was cancelled, not the one in use";
    ASSERT_EQ(executeInputs().size(), 1u);
    EXPECT_EQ(executeInputs()[0].at("corpus_id"), first);
}

// --- Uploads -----------------------------------------------------------------------------------

TEST_F(LiteratureFixture, UploadsCountAcrossPicksAndShowChipsInOrder) {
    open();
    // The first name makes the folder Users/ana. The second holds backslashes, which are ordinary
    // characters on some systems, yet the chip and the upload must still show just beta.docx.
    pick({file(QStringLiteral("Users/ana/alpha.pdf")), file(QStringLiteral("Users\\ana\\beta.docx")),
          file(QStringLiteral("gamma.txt"))});
    EXPECT_EQ(status(), "3 paper(s) ready.");
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].kind, FakeFileDialogService::RequestKind::openFiles);
    EXPECT_EQ(dialogs->requests()[0].groups,
              (std::vector<FileTypeGroup>{{QStringLiteral("Papers"), {"pdf", "docx", "txt"}}}));
    pick({file(QStringLiteral("delta.pdf")), file(QStringLiteral("epsilon.pdf"))});
    EXPECT_EQ(status(), "5 paper(s) ready.");
    EXPECT_EQ(error(), std::nullopt);
    EXPECT_EQ(chipLabels(), (std::vector<std::string>{"alpha.pdf", "beta.docx", "gamma.txt", "delta.pdf", "epsilon.pdf"}));
    EXPECT_FALSE(ws->noPapersHint()->isVisibleTo(ws));
    // Only the name leaves the machine, whichever separator the path used.
    const auto imports = server->log().withPath(kImportPath);
    ASSERT_EQ(imports.size(), 5u);
    EXPECT_TRUE(imports[0].request.body.contains("filename=\"alpha.pdf\""));
    EXPECT_TRUE(imports[1].request.body.contains("filename=\"beta.docx\""));
    // The check works because neither the default file text nor the five file names contain "ana".
    // Changed test data has to keep it that way.
    for (const auto& entry : imports) EXPECT_FALSE(entry.request.body.contains("ana")) << "no folder goes out";

    // A dismissed dialog changes nothing.
    dialogs->answerCancel();
    // Clicked directly because pick() would wait for a change that a dismissed dialog must not
    // cause.
    ws->uploadButton()->click();
    processEventsFor(20ms);
    EXPECT_EQ(status(), "5 paper(s) ready.");
    EXPECT_EQ(importCount(), 5u);
}

TEST_F(LiteratureFixture, AFailurePartWayKeepsTheEarlierPapersAndStops) {
    open();
    pick({file(QStringLiteral("one.pdf"))});
    // The second file of this pick cannot be read: the third is never sent.
    pick({file(QStringLiteral("two.pdf")), folder.filePath(QStringLiteral("gone.pdf")), file(QStringLiteral("four.pdf"))});
    // One paper from the first pick and one from this pick. gone.pdf is only a path and was never
    // written, so reading it fails on the client, and the two imports counted below are one.pdf
    // and two.pdf.
    EXPECT_EQ(status(), "2 paper(s) ready.");
    EXPECT_EQ(error(), "Could not read the file to upload (\"gone.pdf\").");
    EXPECT_EQ(chipLabels(), (std::vector<std::string>{"one.pdf", "two.pdf"}));
    EXPECT_EQ(importCount(), 2u);

    // The backend refuses the first of the next pick.
    server->script(ScriptRule::on("POST", kImportPath).forNext(1).answer(
        Response::error(413, "file_too_large", "The file is too large.")));
    pick({file(QStringLiteral("big.pdf")), file(QStringLiteral("five.pdf"))});
    EXPECT_EQ(status(), "2 paper(s) ready.");
    EXPECT_EQ(error(), "The file is too large.");
    // One more than before: the refused big.pdf was sent, five.pdf after it was not.
    EXPECT_EQ(importCount(), 3u);

    // An answer without an id is no paper a tool could reach.
    server->script(ScriptRule::on("POST", kImportPath).forNext(1).answer(Response::json(Json{{"filename", "x.pdf"}})));
    // The request succeeds but the reply has no id, which counts as a failed upload. Each failure
    // in this test has its own message; pick() needs that, as the number of papers stays the same.
    pick({file(QStringLiteral("x.pdf"))});
    EXPECT_EQ(status(), "2 paper(s) ready.");
    EXPECT_EQ(error(), "The backend kept no copy of x.pdf.");
    EXPECT_EQ(ws->uploads().size(), 2u);

    pick({file(QStringLiteral("six.pdf"))});
    EXPECT_EQ(error(), std::nullopt) << "the next pick clears the error";
    EXPECT_EQ(status(), "3 paper(s) ready.");
}

// --- Copy and download -------------------------------------------------------------------------

TEST_F(LiteratureFixture, CopyAndDownloadUseTheFindingsAndTheToolId) {
    open(QStringLiteral("qx_thematic_mapper"));
    notes(QStringLiteral("themes"));
    runAndWait();
    ASSERT_TRUE(ws->output());
    // A known text in the clipboard makes sure that the comparison below cannot pass on something
    // left there earlier.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ws->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), *ws->output());
    EXPECT_EQ(status(), "Copied to clipboard.");

    const QString target = folder.filePath(QStringLiteral("themes.docx"));
    dialogs->answerWith(target);
    ws->downloadButton()->click();
    PanelDialogHost* host = PanelDialogHost::forPanel(ws);
    // The download button first opens a sheet over the panel for choosing the format. The file
    // dialog, whose answer is already queued, comes after the Word entry is clicked.
    ASSERT_TRUE(waitUntil([host] { return qobject_cast<FormattedExportSheet*>(host->topContent()) != nullptr; }));
    OverlayNavTile* entry = qobject_cast<FormattedExportSheet*>(host->topContent())->wordEntry();
    QTest::mouseClick(entry->card(), Qt::LeftButton, {}, entry->card()->rect().center());
    ASSERT_TRUE(waitUntil([this] { return !ws->exporting(); }));
    EXPECT_EQ(status(), "Saved formatted DOCX.");
    ASSERT_EQ(dialogs->requests().size(), 1u);
    // The suggested name is built from the tool id, while the file is written to the path chosen
    // in the dialog, here themes.docx. The single request also shows that copying opened no
    // dialog.
    EXPECT_EQ(dialogs->requests()[0].suggestedName, QStringLiteral("qx_thematic_mapper.docx"));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // A DOCX file is a ZIP package, and those begin with the letters PK.
    EXPECT_TRUE(saved.readAll().startsWith("PK")) << "the rendered Word file";
}

// --- Lifetime ----------------------------------------------------------------------------------

class LiteratureSegment : public LiteratureFixture {
public:
    // Opens the documents panel on its literature segment and takes ws from there, so the other
    // helpers work unchanged. The cast gives null if the segment shows a different view, so a
    // caller has to check ws before using it.
    DocumentWorkspace* openDocuments(const QString& tool) {
        auto* view = new DocumentWorkspace(*container, {.onBack = [this] { ++backs; },
                                                        .onFieldTap = [this] { ++taps; },
                                                        .initialMode = QStringLiteral("literature"),
                                                        .readerAction = QStringLiteral("summarise"),
                                                        .literatureToolId = tool});
        frame->setContent(view);
        documents = view;
        ws = qobject_cast<LiteratureWorkspace*>(view->segmentView());
        return view;
    }
    DocumentWorkspace* documents = nullptr;
};

TEST_F(LiteratureSegment, TheDocumentsPanelShowsItAndASwitchGivesAFreshOne) {
    openDocuments(QStringLiteral("qx_research_gap_finder"));
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->toolId(), QStringLiteral("qx_research_gap_finder"));
    EXPECT_EQ(ws->header(), nullptr) << "the panel's header stands above it";
    EXPECT_EQ(documents->header()->fields().title, QStringLiteral("Literature"));
    pick(files(1));
    paste(QStringLiteral("pasted"));
    index();
    ASSERT_TRUE(ws->corpusId());
    // A text edit receives its mouse events on its viewport, so the click has to go there and not
    // to the field itself.
    QTest::mouseClick(ws->notesField()->viewport(), Qt::LeftButton);
    EXPECT_EQ(taps, 1) << "the panel's field-tap action";

    // A slow run is under way when the user leaves the segment.
    server->script(ScriptRule::on("POST", kExecutePath).forNext(1).deliver(Delivery().withHeadDelay(150ms)));
    ws->runButton()->click();
    // A second guarded pointer to the old view, because ws is set to the new view further down.
    const QPointer<LiteratureWorkspace> left = ws;
    documents->selectMode(QStringLiteral("read"));
    // Leaving the segment deletes the view right away, within selectMode() and in the middle of
    // its run; no events have been processed since the click.
    EXPECT_TRUE(left.isNull());
    documents->selectMode(QStringLiteral("literature"));
    ws = qobject_cast<LiteratureWorkspace*>(documents->segmentView());
    ASSERT_NE(ws, nullptr);
    // Lets the delayed answer of the abandoned run arrive first, so the checks below show that it
    // does not end up in the new view.
    settle();
    EXPECT_TRUE(ws->uploads().empty());
    EXPECT_EQ(ws->corpusId(), std::nullopt);
    EXPECT_EQ(ws->output(), std::nullopt);
    EXPECT_EQ(ws->pasteField()->toPlainText(), QString());
    EXPECT_EQ(status(), "");
    EXPECT_FALSE(ws->busy());
    EXPECT_TRUE(ws->noPapersHint()->isVisibleTo(ws));
    ws->closeButton()->click();
    EXPECT_EQ(backs, 1) << "Close is the panel's Back";
}

TEST_F(LiteratureFixture, ClosingMidIndexingAndReopeningGivesAFreshWorkspace) {
    open();
    pick(files(2));
    server->script(ScriptRule::on("POST", kCorpusPath).forNext(1).deliver(Delivery().withHeadDelay(150ms)));
    ws->indexButton()->click();
    ASSERT_TRUE(ws->busy());
    // Removes the view while its indexing is still unanswered. Deletion is deferred, so ws only
    // becomes null after the posted delete events are sent below.
    frame->setContent(nullptr);
    // The panel deletes its old content later; the test's own loop is not that later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(ws.isNull());
    // The new view opens while the old indexing is still open, so its late answer arrives with a
    // workspace in place that must not pick it up.
    open();
    settle();
    // The old view is already gone when its corpus id arrives, so the cancel has to be sent
    // without it. The wait covers both the sending and the answer.
    ASSERT_TRUE(waitUntil([this] { return cancelPaths().size() == 1 && exchangesEnded(); }))
        << "the corpus nobody will use is cancelled";
    EXPECT_TRUE(ws->uploads().empty());
    EXPECT_EQ(ws->corpusId(), std::nullopt);
    EXPECT_EQ(status(), "");
}

}  // namespace
}  // namespace quillon::test
