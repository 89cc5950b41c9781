// Samples of the documents and tasks panels: each segment of the documents workspace (the file
// reader idle with its hint, and with an imported file and an answer), and the task extractor
// with captured text in its source box, busy with its run, and with the extracted list. The
// runs go over loopback to the sample backend, which either never answers (busy) or answers one
// canned reply that serves both the upload and the run.
#include "app/core/kit/provider_container.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/floating_ui/widgets/panels/document_reader_panel.h"
#include "app/features/floating_ui/widgets/panels/document_workspace.h"
#include "app/features/floating_ui/widgets/panels/task_extractor_panel.h"
#include "app/providers.h"
#include "tools/screenshot/sample_backend.h"
#include "tools/screenshot/sample_views.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace quillon::screenshot {

namespace {

const QString kMail = QStringLiteral(
    "Hi team,\nAnna will send the revised budget by Friday.\nPlease book the seminar room for the review on "
    "12 May.\nTom to check the ethics form.");

// One reply for the reader's upload (id, filename) and its run (preview_text).
const char kReaderReply[] = R"({"id":"f1","filename":"Supply contract.txt","format":"txt","size":96,
  "preview_text":"The buyer must pay within **30 days** of each delivery.\n\n- Source: section 4, Payment.\n- The supplier delivers by 1 March 2025."})";

const char kTasksReply[] = R"({"preview_text":"**Tasks**\n\n- Anna: send the revised budget (by Friday).\n- Book the seminar room for the review (12 May).\n- Tom: check the ethics form."})";

QVBoxLayout* fill(QWidget* panel) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// `prepare` sets up the container before the view reads it.
DocumentWorkspace* buildDocuments(QWidget* panel, const QString& mode, const QByteArray& reply = {},
                                  const std::function<void(SampleServices&)>& prepare = {}) {
    auto* backend = new SampleBackend(reply, panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    if (prepare) prepare(*services);
    auto* view = new DocumentWorkspace(services->container, {.onBack = {}, .onFieldTap = {}, .initialMode = mode,
                                                             .readerAction = QStringLiteral("ask"),
                                                             .literatureToolId = QStringLiteral("qx_evidence_table_builder")});
    fill(panel)->addWidget(view);
    services->setParent(view);
    return view;
}

// The reader after the user picked a file, asked a question and got the answer.
void buildReaderResult(QWidget* panel) {
    DocumentWorkspace* view =
        buildDocuments(panel, QStringLiteral("read"), QByteArray(kReaderReply), [](SampleServices& services) {
            const QString path = services.folder.filePath(QStringLiteral("Supply contract.txt"));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write("The supplier delivers by 1 March 2025.\nThe buyer must pay within 30 days.\n");
            }
            auto dialogs = std::make_shared<FakeFileDialogService>();
            dialogs->answerWith(path);
            services.container.overrideWithValue<FileDialogService>(fileDialogProvider, dialogs);
        });
    auto* reader = qobject_cast<DocumentReaderPanel*>(view->segmentView());
    if (!reader) return;
    reader->importFile(false);
    QCoreApplication::processEvents();
    waitWhile([reader] { return reader->fileId().isEmpty() && reader->message().isEmpty(); });
    waitWhile([reader] { return reader->busy(); });
    reader->questionField()->setText(QStringLiteral("When must the buyer pay?"));
    reader->run();
    waitWhile([reader] { return reader->busy(); });
}

enum class TasksState { idle, busy, list };

void buildTasks(QWidget* panel, TasksState state) {
    auto* backend = new SampleBackend(state == TasksState::list ? QByteArray(kTasksReply) : QByteArray(), panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    auto* view = new TaskExtractorPanel(services->container, {.text = kMail, .onBack = {}, .onFieldTap = {}});
    fill(panel)->addWidget(view);
    services->setParent(view);
    if (state == TasksState::idle) return;
    view->extract();
    if (state == TasksState::list) waitWhile([view] { return view->busy(); });
}

const SampleRegistrar registrar(
    "documents",
    {
        {"documents-literature", "the documents workspace on its Literature segment",
         [](QWidget* panel) { buildDocuments(panel, QStringLiteral("literature")); }, 380, 560},
        {"documents-create", "the documents workspace on its Create segment",
         [](QWidget* panel) { buildDocuments(panel, QStringLiteral("draft")); }, 380, 560},
        {"documents-read", "the file reader with Ask a question chosen, before any upload",
         [](QWidget* panel) { buildDocuments(panel, QStringLiteral("read")); }, 380, 760},
        {"documents-read-result", "the file reader with an imported file, a question and its answer",
         [](QWidget* panel) { buildReaderResult(panel); }, 380, 700},
        {"tasks-idle", "the task extractor with captured mail text in its source box",
         [](QWidget* panel) { buildTasks(panel, TasksState::idle); }, 380, 760},
        {"tasks-busy", "the task extractor while its extraction runs: controls disabled, banner shown",
         [](QWidget* panel) { buildTasks(panel, TasksState::busy); }, 380, 760},
        {"tasks-list", "the task extractor with the extracted list in its result box",
         [](QWidget* panel) { buildTasks(panel, TasksState::list); }, 380, 720},
    });

}  // namespace

}  // namespace quillon::screenshot
