// Samples of the "My tools" panel: the empty list, a list with a disabled tool, the runner with a
// result and its three actions, and the import and history dialogs. A loopback server answers
// every request with one reply that holds what each of the sample's requests reads (sample_backend.h).
#include "app/core/kit/provider_container.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_apps_panel.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_text_field.h"
#include "app/features/floating_ui/widgets/shell/workspace_dialog_host.h"
#include "app/providers.h"
#include "tools/screenshot/sample_backend.h"
#include "tools/screenshot/sample_views.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace quillon::screenshot {

namespace {

PersonalAppsPanel* build(QWidget* panel, const char* reply, const QString& toolId = {}) {
    auto* backend = new SampleBackend(QByteArray(reply), panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new PersonalAppsPanel(services->container, {.initialToolId = toolId});
    layout->addWidget(view);
    services->setParent(view);
    // The first request starts on the next turn of the event loop.
    QCoreApplication::processEvents();
    waitWhile([view] { return view->busy(); });
    return view;
}

const char kList[] = R"({"apps":[
  {"id":"p1","name":"Plain summary","description":"Three short sentences for a busy reader.","enabled":true},
  {"id":"p2","name":"Reviewer tone","description":"","category":"writing","enabled":false},
  {"id":"p3","name":"Email opener","description":"Friendly first line for a reply.","enabled":true}],
  "versions":[{"version":1,"snapshot":{"name":"Plain summary"}},{"version":2,"snapshot":{"name":"Plain summary"}}]})";

const char kRun[] = R"({"name":"Plain summary","allow_copy":true,"allow_insert":true,"allow_export":true,
  "output_text":"**Plain summary**\n\n- Sleep hygiene improved recall by 12%.\n- Two cohorts of 40 students.\n- Effects held at week four."})";

const SampleRegistrar registrar(
    "personal_apps",
    {
        {"personal-empty", "the My tools panel with no tools yet",
         [](QWidget* panel) { build(panel, R"({"apps":[]})"); }, 380, 560},
        {"personal-list", "the My tools panel listing three tools, one turned off",
         [](QWidget* panel) { build(panel, kList); }, 380, 620},
        {"personal-runner", "the runner with a result and Copy, Insert and Download",
         [](QWidget* panel) {
             PersonalAppsPanel* view = build(panel, kRun, QStringLiteral("p1"));
             view->textField()->setPlainText(QStringLiteral("We ask whether a sleep programme improves recall."));
             view->run();
             waitWhile([view] { return view->busy(); });
         },
         380, 720},
        {"personal-import", "the import dialog over the list",
         [](QWidget* panel) {
             PersonalAppsPanel* view = build(panel, kList);
             view->importTool();
             waitWhile([view] { return workspaceDialogHost(view)->depth() == 0; });
         },
         380, 620},
        {"personal-history", "the version history dialog of a tool",
         [](QWidget* panel) {
             PersonalAppsPanel* view = build(panel, kList);
             view->history(QStringLiteral("p1"));
             waitWhile([view] { return workspaceDialogHost(view)->depth() == 0; });
         },
         380, 620},
    });

}  // namespace

}  // namespace quillon::screenshot
