// Samples of the "My tools" panel: the empty list, a list with a disabled tool, the runner with a
// result and its three actions, with a long result and waiting with Cancel, the import dialog
// empty and holding a long pasted export, the history dialog, and the four steps of the wizard
// (a new tool, and a stored tool whose settings lie outside the wizard's choices). A loopback server answers
// every request with one reply that holds what each of the sample's requests reads (sample_backend.h).
#include "app/core/kit/provider_container.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/workspace_dialog_host.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_import_dialog.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_wizard.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_apps_panel.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_definition_field.h"
#include "app/providers.h"
#include "tools/screenshot/sample_backend.h"
#include "tools/screenshot/sample_views.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace quillon::screenshot {

namespace {

// Draws the "My tools" panel, its runner, dialogs and wizard by operating the real panel against a
// loopback server with one fixed reply per sample. build() sets up server, services and panel and
// returns once the first load is over; runOn and newToolAt continue from there to the runner and
// the wizard. The registrar's functions add the last steps, such as opening a dialog or a
// drop-down. Each request must be finished before the next step uses its result, which is why
// waits stand between the calls. As one reply serves different requests, its object has to hold
// the fields of all of them side by side.
PersonalAppsPanel* build(QWidget* panel, const char* reply, const QString& toolId = {}) {
    auto* backend = new SampleBackend(QByteArray(reply), panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new PersonalAppsPanel(services->container, {.initialToolId = toolId});
    layout->addWidget(view);
    // The view takes over the services so that they outlive its own destructor; left with the
    // outer panel, they would be deleted before the view, as they were created first.
    services->setParent(view);
    // The first request starts on the next turn of the event loop.
    QCoreApplication::processEvents();
    // Needs the event turn above: before it the panel is not yet busy and the wait would end at
    // once.
    waitWhile([view] { return view->busy(); });
    return view;
}

// The tools feed the list and the versions feed the history dialog, so samples of either can use
// this reply. The second tool has an empty description and is turned off, which covers both cases
// in one picture.
const char kList[] = R"({"apps":[
  {"id":"p1","name":"Plain summary","description":"Three short sentences for a busy reader.","enabled":true},
  {"id":"p2","name":"Reviewer tone","description":"","category":"writing","enabled":false},
  {"id":"p3","name":"Email opener","description":"Friendly first line for a reply.","enabled":true}],
  "versions":[{"version":1,"snapshot":{"name":"Plain summary"}},{"version":2,"snapshot":{"name":"Plain summary"}}]})";

// Holds the run's output and the three permissions behind Copy, Insert and Download; a sample that
// needs all three buttons must keep all three flags true.
const char kRun[] = R"({"name":"Plain summary","allow_copy":true,"allow_insert":true,"allow_export":true,
  "output_text":"**Plain summary**\n\n- Sleep hygiene improved recall by 12%.\n- Two cohorts of 40 students.\n- Effects held at week four."})";

// Twelve points where kRun has three, so that the result outgrows its box. Only copying is allowed
// here.
const char kLongRun[] = R"({"name":"Plain summary","allow_copy":true,
  "output_text":"**Plain summary**\n\n- Sleep hygiene improved recall by 12%.\n- Two cohorts of 40 students.\n- Effects held at week four.\n- Naps did not change the effect.\n- Screen time before bed lowered it.\n- Older students gained less.\n- The dropout rate was 8%.\n- Recall was tested each morning.\n- Trackers logged every night.\n- Caffeine was not controlled.\n- A second site is planned.\n- The data are shared on request."})";

// The runner on tool p1 after a run on a sample text; drawn before the reply is read unless
// `waitForResult`.
void runOn(QWidget* panel, const char* reply, bool waitForResult) {
    PersonalAppsPanel* view = build(panel, reply, QStringLiteral("p1"));
    // The text must be in the field before run() is called, since the run works on what the field
    // holds.
    view->textField()->setPlainText(QStringLiteral("We ask whether a sleep programme improves recall."));
    view->run();
    // Without this wait the function returns before the event loop has delivered the reply, so the
    // panel is still waiting and shows Cancel.
    if (waitForResult) waitWhile([view] { return view->busy(); });
}

// A new tool with its fields filled, shown on `step`.
PersonalAppsPanel* newToolAt(QWidget* panel, int step, const char* reply = R"({"apps":[]})") {
    // The default reply has an empty list, which is enough for the steps that send no request of
    // their own.
    PersonalAppsPanel* view = build(panel, reply);
    // Must come before wizardView(), since the wizard's fields are filled straight afterwards.
    view->startNew();
    PersonalAppWizard* wizard = view->wizardView();
    wizard->nameField()->setText(QStringLiteral("Plain summary"));
    wizard->descriptionField()->setText(QStringLiteral("Three short sentences for a busy reader."));
    // Setting the text leaves the cursor at the end, and a line edit scrolls to its cursor; moving
    // it to 0 shows the start of a description wider than the field.
    wizard->descriptionField()->setCursorPosition(0);
    wizard->instructionField()->setPlainText(
        QStringLiteral("Summarise the text in three plain sentences. Keep numbers and names exactly as given."));
    wizard->toneField()->setText(QStringLiteral("calm, direct"));
    // The step is changed last, so the fields of the earlier steps are already filled when a later
    // one is shown. Steps count from 0: name, instruction, settings, test.
    view->setStep(step);
    return view;
}

// The empty list answers the first load and the output text answers the test run.
const char kPreview[] = R"({"apps":[],"output_text":"**Plain summary**\n\nSleep hygiene improved recall by 12%."})";

// A stored tool imported with a category and a token count the wizard does not offer.
const char kImported[] = R"({"apps":[{"id":"p9","name":"Imported summary"}],"id":"p9","name":"Imported summary",
  "description":"Shared by a colleague","category":"finance","icon":"table","system_instruction":"Summarise.",
  "tone":"formal","length":"short","model":"","temperature":0.7,"max_tokens":4000,
  "allow_copy":true,"allow_insert":true,"allow_export":false,
  "versions":[{"version":1,"snapshot":{"name":"Imported summary"}}]})";

// Most entries reuse one of the helpers above with another reply or step. The functions capture
// nothing and run later, so constructing this object sends no request and creates no widget.
const SampleRegistrar registrar(
    "personal_apps",
    {
        {"personal-empty", "the My tools panel with no tools yet",
         [](QWidget* panel) { build(panel, R"({"apps":[]})"); }, 380, 560},
        {"personal-list", "the My tools panel listing three tools, one turned off",
         [](QWidget* panel) { build(panel, kList); }, 380, 620},
        {"personal-runner", "the runner with a result and Copy, Insert and Download",
         [](QWidget* panel) { runOn(panel, kRun, true); }, 380, 720},
        {"personal-runner-long", "the runner with a result longer than its box: the text cut inside the box's padding",
         [](QWidget* panel) { runOn(panel, kLongRun, true); }, 380, 720},
        {"personal-runner-busy", "the runner waiting for a run, with Cancel",
         [](QWidget* panel) { runOn(panel, kRun, false); }, 380, 720},
        {"personal-import-long", "the import dialog holding a long pasted export: the start shown, the note under it",
         [](QWidget* panel) {
             PersonalAppsPanel* view = build(panel, kList);
             view->importTool();
             // The dialog is not there as soon as importTool() returns; a depth of 0 means that
             // none is open yet.
             waitWhile([view] { return workspaceDialogHost(view)->depth() == 0; });
             auto* dialog = qobject_cast<PersonalAppImportDialog*>(workspaceDialogHost(view)->topContent());
             // If the wait ended without the expected dialog, the sample is left as it is and no
             // null pointer is used.
             if (!dialog) return;
             // The sentence with its trailing space has 41 characters, so the loop stops after 976
             // rounds at 40,016.
             QString instruction;
             while (instruction.size() < 40'000) instruction += QStringLiteral("Keep numbers and names exactly as given. ");
             // The instruction is placed between JSON quotes without escaping, which works only
             // while the repeated sentence has no quotes, backslashes or line breaks.
             dialog->field()->setDefinition(QStringLiteral(R"({"schema":"brindlex-tool","name":"Plain summary","system_instruction":")") +
                                            instruction + QStringLiteral(R"("})"));
         },
         380, 620},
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
             // The id is that of the first tool in kList, and the versions come from the same
             // reply.
             view->history(QStringLiteral("p1"));
             waitWhile([view] { return workspaceDialogHost(view)->depth() == 0; });
         },
         380, 620},
        {"personal-wizard-name", "the wizard's first step for a new tool",
         [](QWidget* panel) { newToolAt(panel, 0); }, 380, 640},
        {"personal-wizard-instruction", "the wizard's instruction step",
         [](QWidget* panel) { newToolAt(panel, 1); }, 380, 640},
        {"personal-wizard-settings", "the wizard's settings step with its switches",
         [](QWidget* panel) { newToolAt(panel, 2); }, 380, 720},
        {"personal-wizard-test", "the wizard's test step with a sample and the test line",
         [](QWidget* panel) {
             // Step 3 is the test step; kPreview replaces the default reply because the test needs
             // an output text.
             PersonalAppsPanel* view = newToolAt(panel, 3, kPreview);
             view->textField()->setPlainText(QStringLiteral("We ask whether a sleep programme improves recall."));
             view->test();
             // Waits for the test's reply, so the picture shows its outcome and not the running
             // state.
             waitWhile([view] { return view->busy(); });
         },
         380, 640},
        {"personal-wizard-edit-settings", "editing a stored tool: settings outside the choices, and the tool buttons",
         [](QWidget* panel) {
             PersonalAppsPanel* view = build(panel, kImported);
             // Loads the stored tool; the reply carries its detail at the top level, beside the
             // list entry with the same id.
             view->startEdit(QStringLiteral("p9"));
             // The stored values must have arrived before the settings step is shown and its
             // drop-down opened, or the count of 4000 would be missing from the choices.
             waitWhile([view] { return view->busy(); });
             view->setStep(2);
             // The list shows the stored count as one more entry.
             view->wizardView()->choiceField(PersonalAppWizard::ChoiceKind::maxTokens)->openMenu();
         },
         380, 760},
    });

}  // namespace

}  // namespace quillon::screenshot
