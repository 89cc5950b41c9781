// Samples of the literature workspace: with no papers yet, with three uploaded papers and the
// findings of an evidence table, and busy while a run over pasted citations is under way. The
// backend is the samples' loopback socket (sample_backend.h): one canned reply serves the three
// uploads (id, filename) and the run (text), or no reply at all keeps the run busy.
#include "app/core/kit/provider_container.h"
#include "app/core/window/fake_file_dialog_service.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/workspaces/research/literature_workspace.h"
#include "app/providers.h"
#include "tools/screenshot/sample_backend.h"
#include "tools/screenshot/sample_views.h"

#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace quillon::screenshot {

namespace {

// Every request gets this same body, so all three uploads come back with the id "f1" and the name
// "paper.pdf", and the run then takes its text from it too.
const char kFindingsReply[] = R"({"id":"f1","filename":"paper.pdf","text":"## Evidence table\n\n| Source | Design | n | Main finding |\n|---|---|---|---|\n| Walker 2017 | Review | — | Sleep after learning supports recall |\n| Rasch & Born 2013 | Review | — | Slow-wave sleep replays memories |\n| Lee et al. 2021 | RCT | 84 | No effect of naps on recall |\n\n- Two of three sources are reviews; only one trial measured recall directly.\n- **Gap (provisional):** no trial in first-year students."})";

// These become the names of real files in the services' folder. The findings case waits for
// exactly three uploads, so adding or removing a name means changing that number as well.
const char* const kPapers[] = {"Walker 2017 - Why we sleep (chapter 6).pdf", "Rasch & Born 2013.pdf",
                               "Lee et al 2021 naps and recall.docx"};

enum class LiteratureState { empty, findings, busy };

// The files and the fake dialog are prepared in every state, before the view exists, though only
// findings goes on to import them.
void buildLiterature(QWidget* panel, LiteratureState state) {
    auto* backend = new SampleBackend(state == LiteratureState::findings ? QByteArray(kFindingsReply) : QByteArray(),
                                      panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    auto dialogs = std::make_shared<FakeFileDialogService>();
    QStringList paths;
    // The dialog hands out only paths, so the files must exist on disk for an upload to read. Each
    // QFile closes at the end of its pass, which flushes the text before anything opens it again.
    for (const char* name : kPapers) {
        const QString path = services->folder.filePath(QString::fromUtf8(name));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write("Sleep and memory consolidation.\n");
        paths << path;
    }
    dialogs->answerWithFiles(paths);
    // The override comes before the workspace is constructed, so that a dialog service read from
    // the container at any point is the fake one and no system dialog opens.
    services->container.overrideWithValue<FileDialogService>(fileDialogProvider, dialogs);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new LiteratureWorkspace(services->container,
                                         {.onBack = {}, .onFieldTap = {},
                                          .toolId = QStringLiteral("qx_evidence_table_builder")},
                                         false);
    layout->addWidget(view);
    // The container goes after the view, among the view's own children.
    services->setParent(view);
    switch (state) {
    case LiteratureState::empty:
        return;
    case LiteratureState::findings:
        view->notesField()->setPlainText(QStringLiteral("Compare designs and sample sizes."));
        // Asks the fake dialog for files and gets the three prepared paths. The events processed
        // next let queued work start before the waiting begins.
        view->addFiles();
        QCoreApplication::processEvents();
        // Goes on while fewer than three uploads are listed and there is no error: with two listed
        // it keeps waiting, with the third it stops. The error test ends the wait when an upload
        // fails and the count would never reach three.
        waitWhile([view] { return view->uploads().size() < 3 && !view->error(); });
        // The view can still be busy once the third paper is listed, so the run is clicked only
        // after that has cleared.
        waitWhile([view] { return view->busy(); });
        view->runButton()->click();
        waitWhile([view] { return view->busy(); });
        return;
    case LiteratureState::busy:
        // Needs no upload: the pasted text is the input, and the tool is switched from the
        // evidence table to the citation checker before the click. The backend has no reply in
        // this state, so there is no wait and the run stays under way.
        view->pasteField()->setPlainText(
            QStringLiteral("Walker (2017) argues that sleep after learning aids recall (Rasch & Born, 2013)."));
        view->picker()->choose(QStringLiteral("qx_citation_checker"));
        view->runButton()->click();
        return;
    }
}

const SampleRegistrar registrar(
    "literature",
    {
        {"literature-empty", "the literature workspace before any paper is uploaded",
         [](QWidget* panel) { buildLiterature(panel, LiteratureState::empty); }, 380, 760},
        {"literature-findings", "the literature workspace with three papers and the findings of an evidence table",
         [](QWidget* panel) { buildLiterature(panel, LiteratureState::findings); }, 380, 1100},
        {"literature-busy", "the literature workspace while the citation checker runs on pasted text",
         [](QWidget* panel) { buildLiterature(panel, LiteratureState::busy); }, 380, 760},
    });

}  // namespace

}  // namespace quillon::screenshot
