// Samples of the document review workspace: idle on the manuscript reviewer; with two uploaded chapters (the
// one a single-file tool reviews checked), the detected sections, the board hint and a critique; and the
// revision tracker busy with its comments and evidence fields. The backend is the samples' loopback socket
// (sample_backend.h): one canned reply serves the uploads (id, filename) and the run (text, content with
// sections and a board), or no reply at all keeps the run busy.
#include "app/core/kit/provider_container.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/workspaces/research/document_review_workspace.h"
#include "app/providers.h"
#include "tools/screenshot/sample_backend.h"
#include "tools/screenshot/sample_views.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace quillon::screenshot {

namespace {

// Inside the raw string each \n stays as two characters, which the JSON parser turns into a line
// break; a real line break within the text value would make the JSON invalid. The section named
// Methods has to stay, since the critique sample selects it by that name.
const char kCritiqueReply[] =
    R"({"id":"f1","filename":"chapter.pdf","text":"## Manuscript review\n\n**Source:** pasted text (212 words); Chapter 2 - Methods.docx; Chapter 3 - Results.pdf\n\n### Major issues\n\n- The sample size is not justified; add a power analysis.\n- **Methods:** blinding of the outcome assessors is not described.\n\n### Editorial\n\n- Figure 2 is cited before Figure 1.\n- *The effect is TBD* in the Discussion.\n\n*Advisory only: the author, supervisor or examiner decides.*","content":{"sections":[{"name":"Abstract"},{"name":"Introduction"},{"name":"Methods"},{"name":"Results"},{"name":"Discussion"}],"board":{"board_id":"board-12"}}})";

const char* const kChapters[] = {"Chapter 2 - Methods.docx",
                                 "Chapter 3 - Results and discussion of the sleep trial.pdf"};

// Selects the canned reply, the tool and the steps taken once the view exists.
enum class ReviewState { idle, critique, busy };

// Sets up the backend, services and file dialog first, then the view, and finally drives the view
// through its own fields and buttons. Idle and busy return without waiting; critique returns only
// after its waits for the uploads and the run have ended.
void buildReview(QWidget* panel, ReviewState state) {
    auto* backend =
        new SampleBackend(state == ReviewState::critique ? QByteArray(kCritiqueReply) : QByteArray(), panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    auto dialogs = std::make_shared<FakeFileDialogService>();
    QStringList paths;
    // Writes real files for the dialog to hand out. Each QFile closes at the end of its pass, so
    // the content is on disk before anything reads it. A file that fails to open still has its
    // path listed, which keeps the count at two.
    for (const char* name : kChapters) {
        const QString path = services->folder.filePath(QString::fromUtf8(name));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write("Methods\nForty students wore trackers.\n");
        paths << path;
    }
    dialogs->answerWithFiles(paths);
    // Done before the view is constructed from this container, so the view finds the fake dialog
    // from the start.
    services->container.overrideWithValue<FileDialogService>(fileDialogProvider, dialogs);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString tool =
        state == ReviewState::busy ? QStringLiteral("qx_revision_tracker") : QStringLiteral("qx_manuscript_reviewer");
    auto* view =
        new DocumentReviewWorkspace(services->container, {.onBack = {}, .onFieldTap = {}, .toolId = tool}, true);
    layout->addWidget(view);
    // The container goes after the view, among the view's own children.
    services->setParent(view);
    switch (state) {
    case ReviewState::idle:
        return;
    case ReviewState::critique:
        view->textField()->setPlainText(
            QStringLiteral("Sleep after learning supports recall. Forty first-year "
                           "students wore trackers for "
                           "fourteen days; recall was tested each morning."));
        // The fake dialog answers with both chapter paths, so no window opens for a person to
        // close.
        view->addFiles();
        QCoreApplication::processEvents();
        // Goes on waiting at one upload (1 < 2) and stops at two, or earlier if the view reports
        // an error, as the count might then never reach two.
        waitWhile([view] { return view->uploads().size() < 2 && !view->error(); });
        // Lets the upload work finish before the run button is clicked.
        waitWhile([view] { return view->busy(); });
        view->runButton()->click();
        // Relies on the click having set busy() already; otherwise this would end at once and the
        // section would be chosen before the reply arrived.
        waitWhile([view] { return view->busy(); });
        view->chooseSection(QStringLiteral("Methods"));
        return;
    // Leaves the run unanswered and does not wait for it, so the view is still busy on return.
    case ReviewState::busy:
        view->commentsField()->setPlainText(
            QStringLiteral("1. Justify the sample size.\n2. Describe the blinding "
                           "of outcome assessors."));
        view->evidenceField()->setPlainText(QStringLiteral("1: power analysis added to Methods, p. 6"));
        view->runButton()->click();
        return;
    }
}

// Constructed during static initialisation, so it only stores the lambdas; widgets are made later,
// when a build function is called with a panel. The closing numbers are width and height: 380, 760
// replaces the default width of 360 and, being a non-zero height, stops the panel from following
// its content.
const SampleRegistrar registrar("document_review",
                                {
                                    {"review-idle",
                                     "the document review workspace on the manuscript reviewer, before any "
                                     "input",
                                     [](QWidget* panel) { buildReview(panel, ReviewState::idle); }, 380, 760},
                                    {"review-critique",
                                     "the document review workspace with two uploaded chapters (the one "
                                     "reviewed checked), detected sections, a board and a critique",
                                     [](QWidget* panel) { buildReview(panel, ReviewState::critique); }, 380, 1250},
                                    {"review-busy",
                                     "the revision tracker while its board is being updated, with comments "
                                     "and evidence",
                                     [](QWidget* panel) { buildReview(panel, ReviewState::busy); }, 380, 900},
                                });

}  // namespace

}  // namespace quillon::screenshot
