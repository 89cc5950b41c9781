// Samples of the owner's usage meter (switched off at the backend, asking for the owner code, a
// report with two installs and recent runs) and of the developer's catalog lab (the list with its
// category drop-down open, the editor with an export). A loopback server answers every
// request with one reply that serves the health check, the status, the tool list and the report
// at once (sample_backend.h).
#include "app/core/kit/provider_container.h"
#include "app/features/connectivity/connectivity_controller.h"
#include "app/providers.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/panels/catalog_lab_panel.h"
#include "app/features/floating_ui/widgets/panels/usage_meter_panel.h"
#include "tools/screenshot/sample_backend.h"
#include "tools/screenshot/sample_views.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quillon::screenshot {

namespace {

// Draws the owner's usage meter and the developer's catalog lab by running the real panels against
// a loopback server with one fixed reply. buildMeter and buildLab share a pattern: start the
// server, create the services on its address, add the panel, let the connectivity check finish,
// then wait for the first load. The small functions below them choose the reply and bring the
// loaded panel to the state to be drawn. The waits must keep this order, since the load depends on
// the result of the check.
constexpr int kPanelHeight = 560;

// Joins the two pieces into one JSON object by plain text. The first must be a complete JSON
// value; the second is a list of members without outer braces and must not be empty, or the comma
// before it would leave invalid JSON. Callers with no report therefore pass a dummy member.
QByteArray reply(const char* usageMeter, const char* report) {
    return QByteArray(R"({"status": "ok", "service": "quillon-backend", "version": "0.1.0", "environment": "local",
      "checks": {"api": "ok", "database": "ok"}, "app": "quillon-backend", "modules": [], "apps": [],
      "dev_catalog_lab": {"enabled": false, "code_required": false}, "usage_meter": )") +
           usageMeter + ", " + report + "}";
}

// The figures add up and should be changed together: 22100 + 18110 = 40210 tokens for the first
// install, plus 21030 for the second gives 61240, and 31 + 17 runs give 48. There are no outer
// braces because reply() adds them.
constexpr char kReport[] = R"("total_runs": 48, "total_tokens": 61240,
  "installs": [
    {"install_id": "lab-laptop", "runs": 31, "total_tokens": 40210, "tools": [
      {"tool_id": "qx_academic_polish", "action": "polish", "runs": 19, "total_tokens": 22100},
      {"tool_id": "qx_gap_finder", "action": "analyse", "runs": 12, "total_tokens": 18110}]},
    {"install_id": "office-desktop", "runs": 17, "total_tokens": 21030, "tools": [
      {"tool_id": "qx_funding_call_analyser", "action": "analyse", "runs": 17, "total_tokens": 21030}]}],
  "recent": [
    {"install_id": "lab-laptop", "tool_id": "qx_academic_polish", "action": "polish", "total_tokens": 1180},
    {"install_id": "office-desktop", "tool_id": "qx_funding_call_analyser", "action": "analyse", "total_tokens": 2040},
    {"install_id": "lab-laptop", "tool_id": "qx_gap_finder", "action": "analyse", "total_tokens": 1630}])";

UsageMeterPanel* buildMeter(QWidget* panel, const QByteArray& answer) {
    auto* backend = new SampleBackend(answer, panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new UsageMeterPanel(services->container, {});
    layout->addWidget(view);
    // Under the outer panel the services, created first, would be deleted before the view. As the
    // view's child they last until its own destructor has run.
    services->setParent(view);
    // The check and the first load start on the next turn of the event loop.
    QCoreApplication::processEvents();
    // The reference stays valid through the waits because the container belongs to the services,
    // which the view now owns.
    ConnectivityController& connectivity = services->container.read(connectivityControllerProvider);
    // While the status is unknown the check has not answered; both a good and a bad outcome end
    // the wait.
    waitWhile([&connectivity] { return connectivity.state().status() == ConnectionStatus::unknown; });
    // Gives the panel a turn to react to the new status and begin loading; otherwise the next wait
    // could find nothing in progress and end at once.
    QCoreApplication::processEvents();
    waitWhile([view] { return view->loading(); });
    return view;
}

// Both flags are false, and the dummy member fills the place of the report.
void meterOff(QWidget* panel) { buildMeter(panel, reply(R"({"enabled": false, "code_required": false})", R"("x": 0)")); }

void meterGate(QWidget* panel) {
    UsageMeterPanel* view = buildMeter(panel, reply(R"({"enabled": true, "code_required": true})", R"("x": 0)"));
    // Only fills in the code; nothing is submitted, so the panel stays at its gate.
    view->codeField()->setText(QStringLiteral("owl-41"));
}

void meterReport(QWidget* panel) {
    UsageMeterPanel* view = buildMeter(panel, reply(R"({"enabled": true, "code_required": false})", kReport));
    // On a loaded machine the first load may not have begun when buildMeter stopped waiting.
    waitWhile([view] { return view->recentGroup() == nullptr; });
}

// One reply serves the status, the list, a tool's detail and its export.
constexpr char kLabReply[] = R"({"status": "ok", "service": "quillon-backend", "version": "0.1.0",
  "environment": "local", "checks": {"api": "ok", "database": "ok"}, "app": "quillon-backend", "modules": [],
  "dev_catalog_lab": {"enabled": true, "code_required": false},
  "usage_meter": {"enabled": false, "code_required": false},
  "apps": [
    {"id": "qx_academic_polish", "name": "Academic polish", "category": "writing", "enabled": true},
    {"id": "email_reply", "name": "Email reply", "category": "email", "enabled": true},
    {"id": "meeting_notes", "name": "Meeting notes", "category": "meetings", "enabled": true},
    {"id": "translate", "name": "Translate", "category": "writing", "enabled": false}],
  "id": "qx_academic_polish", "name": "Academic polish", "description": "Polishes academic prose.",
  "system_instruction": "You are an academic editor. Keep the author's voice and terminology.",
  "user_prompt_template": "Polish this passage:\n{text}", "llm": {"temperature": 0.3, "max_tokens": 1200},
  "enabled": true, "options": [],
  "catalog_text": "CatalogApp(\n    id=\"qx_academic_polish\",\n    name=\"Academic polish\",\n    category=\"writing\",\n    temperature=0.3,\n    max_tokens=1200,\n    enabled=True,\n)\n"})";

// Follows the same steps as buildMeter, but with a reply that has the lab enabled and the meter
// disabled.
CatalogLabPanel* buildLab(QWidget* panel) {
    auto* backend = new SampleBackend(kLabReply, panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new CatalogLabPanel(services->container, {});
    layout->addWidget(view);
    services->setParent(view);
    QCoreApplication::processEvents();
    ConnectivityController& connectivity = services->container.read(connectivityControllerProvider);
    waitWhile([&connectivity] { return connectivity.state().status() == ConnectionStatus::unknown; });
    QCoreApplication::processEvents();
    // Not being busy is no proof of a finished load, as it may not have begun. Waiting for a tool
    // as well closes that gap, so the reply must list at least one.
    waitWhile([view] { return view->busy() || view->apps().empty(); });
    return view;
}

void labList(QWidget* panel) {
    CatalogLabPanel* view = buildLab(panel);
    view->categoryField()->openMenu();
}

void labEditor(QWidget* panel) {
    CatalogLabPanel* view = buildLab(panel);
    // The id equals the top-level id in kLabReply, whose detail fields stand beside the list in
    // the same object.
    view->openTool(QStringLiteral("qx_academic_polish"));
    // The tool's detail has to be in place before its export is requested.
    waitWhile([view] { return view->busy(); });
    view->copyExport();
    // The text is awaited too, since the request may not yet count as busy when the wait begins.
    waitWhile([view] { return view->busy() || view->exportText().isEmpty(); });
}

// The editor gets 900 pixels of height where the others get 560, as the export is drawn below the
// form.
const SampleRegistrar registrar(
    "owner",
    {{"usage-meter-off", "the usage meter while the backend has it switched off", meterOff, 360, kPanelHeight},
     {"usage-meter-gate", "the usage meter asking for the owner code", meterGate, 360, kPanelHeight},
     {"usage-meter-report", "a usage report: totals, two installs with their tools, recent runs", meterReport, 360,
      kPanelHeight},
     {"catalog-lab-list", "the catalog lab's built-in tools with the category drop-down open", labList, 360,
      kPanelHeight},
     {"catalog-lab-editor", "the catalog lab editing a tool, with its export below", labEditor, 360, 900}});

}  // namespace

}  // namespace quillon::screenshot
