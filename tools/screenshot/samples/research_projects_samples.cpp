// Samples of the research projects workspace: no project open, each tab of an
// open project, and the Run tab with a result. A loopback server answers every
// request with one reply that holds what each request reads: the project list,
// the project record and a run's result.
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_workspace.h"
#include "app/features/research_projects/research_projects_controller.h"
#include "tools/screenshot/sample_backend.h"
#include "tools/screenshot/sample_views.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace quillon::screenshot {

namespace {

// Builds the research projects workspace over a loopback backend and leaves it in the state each
// screenshot needs. A sample's builder goes through build(), which loads the project list, and
// most then go through openOn(), which opens project p1 and picks a tab. The view does its own
// requests, so each step waits until it is no longer busy before the next one starts. The
// registrar at the end ties names, descriptions and sizes to these builders.
const char kEmpty[] = R"({"projects": []})";

// Every request gets this whole object, so the keys of the list, the record and the run share the
// top level and must not clash. The top-level id has to stay p1, the id openOn() asks for, and p1
// is also the first entry of the list.
const char kProject[] = R"({
  "projects": [{"id": "p1", "title": "Sleep and recall", "discipline": "Cognitive psychology"},
               {"id": "p2", "title": "Urban heat islands", "discipline": "Geography"}],
  "id": "p1", "title": "Sleep and recall", "discipline": "Cognitive psychology",
  "research_problem": "Whether a four-week sleep programme improves word-list recall in students.",
  "research_questions": "RQ1: Does recall improve?\nRQ2: Do the effects hold at week eight?",
  "objectives": "Run a two-arm pilot with 40 students.",
  "confidentiality_note": "Kept for this installation only. Documents are never shared across users or projects.",
  "documents": [{"kind": "paper", "filename": "walker-2017-sleep.pdf", "version": 1},
                {"kind": "dataset", "filename": "pilot-recall.xlsx", "version": 2}],
  "notes": [{"title": "Note", "content": "Ask the ethics board about the actigraphy watches."},
            {"title": "Supervisor", "content": "Pre-register the primary outcome."}],
  "analyses": [{"app_id": "qx_research_question_builder", "used_project_context": true,
                "result_text": "## Research questions\n\n1. Does a sleep programme improve recall?\n2. For whom?"},
               {"app_id": "summarize", "used_project_context": false, "result_text": "A short summary."}],
  "outputs": [{"title": "Approved: Research Question Builder",
               "content": "## Research questions\n\n1. Does a sleep programme improve recall?"}],
  "tasks": [{"status": "pending", "title": "Tighten the sampling plan"},
            {"status": "done", "title": "Draft the consent form"}],
  "milestones": [{"due_label": "Month 1", "title": "Research questions agreed", "status": "pending"},
                 {"due_label": "Month 6", "title": "Full draft for review", "status": "pending"}],
  "result": {"text": "## Abstract\n\n**Background.** Sleep supports memory.\n\n- 40 students, two arms\n- Recall up 12%"},
  "analysis": {"id": "a9"}, "deduplicated": false
})";

// Takes a null-terminated JSON reply and returns the view, which the panel owns through its
// layout. The view is built on the container inside the services, so the backend and the services
// have to exist first.
ResearchProjectsWorkspace* build(QWidget* panel, const char* reply) {
    auto* backend = new SampleBackend(QByteArray(reply), panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new ResearchProjectsWorkspace(services->container, {});
    layout->addWidget(view);
    // Qt deletes children in the order they were added, so as a child of the panel the services
    // would go before the view that uses their container. As a child of the view they outlive the
    // workspace's own destructor.
    services->setParent(view);
    // The list load starts on the next turn of the event loop.
    QCoreApplication::processEvents();
    // Without the turn of the event loop above, the view could still be idle because its load had
    // not begun, and this wait would end too early.
    waitWhile([view] { return view->state().busy; });
    return view;
}

// An open project on `tab`.
ResearchProjectsWorkspace* openOn(QWidget* panel, const char* tab) {
    ResearchProjectsWorkspace* view = build(panel, kProject);
    // The list has finished loading by now, since build() waits for it. The second wait lets the
    // record arrive before the tab is chosen, so the tab shows a loaded project.
    view->controller().open(QStringLiteral("p1"));
    waitWhile([view] { return view->state().busy; });
    view->controller().setTab(QString::fromLatin1(tab));
    return view;
}

// Makes the entry of a sample that only differs by its tab. Name and description are copied into
// strings, but the lambda keeps the bare `tab` pointer and reads it when the sample is built, so
// pass a literal or a constant that lives as long as the program. The width is fixed at 520; the
// height is 640 unless given, as with 760 for the overview form.
SampleView tabSample(const char* name, const char* description, const char* tab, int height = 640) {
    return {QString::fromLatin1(name), QString::fromLatin1(description), [tab](QWidget* panel) { openOn(panel, tab); },
            520, height};
}

// Constructed during static initialisation, before any widget may exist, so the entries hold
// callables and build nothing here.
const SampleRegistrar registrar(
    "research_projects",
    {
        {"projects-none", "the research projects workspace with no project open",
         [](QWidget* panel) { build(panel, kEmpty); }, 520, 520},
        tabSample("projects-overview", "an open project's overview form", kTabOverview, 760),
        tabSample("projects-docs", "the Docs tab with a paper and a dataset", kTabDocuments),
        tabSample("projects-notes", "the Notes tab", kTabNotes),
        tabSample("projects-history", "the History tab: a catalog tool and an unknown id", kTabAnalyses, 720),
        tabSample("projects-saved", "the Saved tab with one approved output", kTabOutputs),
        tabSample("projects-tasks", "the Tasks tab with tasks and milestones", kTabProgress),
        tabSample("projects-run", "the Run tab: categories, the tool picker and the run options", kTabRun, 900),
        {"projects-run-result", "the Run tab with the latest result of the Abstract Writer",
         [](QWidget* panel) {
             ResearchProjectsWorkspace* view = openOn(panel, kTabRun);
             // The tool must be picked before the run. The backend's reply does not depend on the
             // tool, so the text shown is always the "result" entry of kProject; a different tool
             // here needs a matching text there.
             view->controller().pickTool(QStringLiteral("qx_abstract_writer"));
             view->controller().runTool();
             waitWhile([view] { return view->state().busy; });
         },
         520, 1000},
    });

}  // namespace

}  // namespace quillon::screenshot
