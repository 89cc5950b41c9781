// Samples of the document studio: a new letter with nothing drafted, "Combined document" with
// three files in the list, and a letter draft with the backend's note and open questions. The
// draft goes over loopback to the sample backend, which answers with one canned draft; the files
// are real files in the sample's folder, picked through the fake dialogs.
#include "app/core/kit/provider_container.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/workspaces/studios/document_studio_panel.h"
#include "app/providers.h"
#include "tools/screenshot/sample_backend.h"
#include "tools/screenshot/sample_views.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace quillon::screenshot {

namespace {

// The reply body, held as a raw string. Each \n inside preview_text stays a backslash and an n,
// and the JSON parser turns it into a line break. The real line breaks in the literal must stay
// between members, since JSON forbids them inside a string.
const char kDraftReply[] = R"({"document_type":"letter","content":{"title":"Letter: Lab tour on 3 May",
  "questions":["Who is the letter addressed to?","Whose name goes under the letter?"],"placeholders":[]},
  "preview_text":"Dear [Recipient],\n\nYou are warmly invited to a tour of the sleep lab on 3 May at 10:00.\n\nPlease confirm by Friday so we can arrange visitor passes.\n\nKind regards,\n\n[Your name]",
  "note":"Laid out from your brief. Check the placeholders before you send it.","used_llm":false})";

enum class StudioState { emptyLetter, combineFiles, draftWithQuestions };

// Wires backend, services and fake dialogs first, then the view, then plays the steps of the
// chosen state. emptyLetter matches neither branch, so the panel stays as it opened.
void buildStudio(QWidget* panel, StudioState state) {
    auto* backend = new SampleBackend(state == StudioState::draftWithQuestions ? QByteArray(kDraftReply) : QByteArray(),
                                      panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    auto dialogs = std::make_shared<FakeFileDialogService>();
    // Overridden before the panel is built on this container, so the panel finds the fake. The
    // local shared pointer stays in use to set the answer later.
    services->container.overrideWithValue<FileDialogService>(fileDialogProvider, dialogs);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new DocumentStudioPanel(services->container, {});
    layout->addWidget(view);
    // Qt deletes children in the order they were added. As a late child of the view, the container
    // outlives the panel's own destructor; left under the outer panel, it would go before the
    // view.
    services->setParent(view);
    if (state == StudioState::combineFiles) {
        QStringList paths;
        for (const char* name : {"Ethics approval.docx", "Interview notes.txt", "Participant budget 2026.csv"}) {
            const QString path = services->folder.filePath(QString::fromUtf8(name));
            // Scoped to one pass of the loop, so the destructor flushes and closes the file before
            // addFiles() runs.
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) file.write("sample");
            paths.append(path);
        }
        // The answer has to be in place before addFiles() asks for it.
        dialogs->answerWithFiles(paths);
        view->chooseType(QStringLiteral("combined"));
        view->briefField()->setPlainText(QStringLiteral("Pack for the ethics committee meeting."));
        view->addFiles();
        // The 3 matches the three names above; change them together.
        waitWhile([view] { return view->sources().size() < 3; });
        return;
    }
    if (state == StudioState::draftWithQuestions) {
        view->briefField()->setPlainText(
            QStringLiteral("Invite Ann Lee to the lab tour on 3 May at 10:00.\nAsk her to confirm by Friday."));
        view->draft();
        // Gives work queued by draft() a turn, so the wait below does not read busy() before the
        // request has begun.
        QCoreApplication::processEvents();
        waitWhile([view] { return view->busy(); });
    }
}

// Registers the group from its constructor during static initialization. Nothing refers to the
// object by name, so this file must be linked in for its samples to exist.
const SampleRegistrar registrar(
    "studio",
    {
        {"studio-empty-letter", "the document studio as it opens: a letter with nothing drafted",
         [](QWidget* panel) { buildStudio(panel, StudioState::emptyLetter); }, 380, 640},
        {"studio-combine-files", "Combined document with three files in the list",
         [](QWidget* panel) { buildStudio(panel, StudioState::combineFiles); }, 380, 760},
        {"studio-draft-questions", "a letter draft with the backend's note and open questions",
         [](QWidget* panel) { buildStudio(panel, StudioState::draftWithQuestions); }, 380, 900},
    });

}  // namespace

}  // namespace quillon::screenshot
