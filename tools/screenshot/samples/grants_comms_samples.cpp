// Samples of the grants and research communication workspaces: each idle, busy while a run is under
// way, and with a result. The grants result shows all four structured parts (requirements, work
// packages, milestones, review issues) over the formatted output and an export file; the
// communication result is the presentation tool with its slide-look grid, a preview and a deck to
// download. The backend is the samples' loopback socket (sample_backend.h): one canned reply serves
// the run, or no reply at all keeps it busy.
#include "app/core/kit/provider_container.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/workspaces/research/comms_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/research/grants_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_template_picker.h"
#include "tools/screenshot/sample_backend.h"
#include "tools/screenshot/sample_views.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quillon::screenshot {

namespace {

// "PK" and a few bytes: enough for the view to hold an export file.
const char kGrantsReply[] =
    R"({"text":"## Proposal review\n\n**Overall:** fundable with revisions.\n\n- Aims match the call's priority on student wellbeing.\n- The budget exceeds the cap by 3,200.50.\n\n| Criterion | Weight | Evidence |\n|---|---|---|\n| Excellence | 50% | Strong |\n| Impact | 30% | Partial |","content":{
"eligibility":{"status":"found","value":"EU universities and research institutes"},
"funding_amount":{"status":"found","value":"150000"},
"submission_deadline":{"status":"found","value":"2027-03-01"},
"reporting_obligations":{"status":"not_stated","value":"Not stated in the call."},
"work_packages":[{"id":"WP1","title":"Recruitment and ethics","depends_on":[]},{"id":"WP2","title":"Sleep trials","depends_on":["WP1"]},{"id":"WP3","title":"Analysis and write-up","depends_on":["WP1","WP2"]}],
"milestones":[{"id":"M1","month":6,"title":"Ethics approval","linked_wp":"WP1"},{"id":"M2","month":15,"title":"Trials complete","linked_wp":"WP2"}],
"issues":[{"kind":"compliance","severity":"major","title":"Budget cap","detail":"Total 153200.50 exceeds 150000."},{"kind":"evidence","severity":"minor","title":"Pilot data","detail":"Cite the 2025 pilot."}],
"export_bytes_base64":"UEsDBA==","export_filename":"proposal-review.docx"}})";

// In this raw string the \n sequences stay as two characters, and it is the JSON parser that turns
// them into line breaks. The theme "forest" is the same id that buildComms picks in the look grid,
// so the chosen look and the returned deck agree. Change both together.
const char kCommsReply[] =
    R"({"text":"## Sleep and recall\n\n### Slide 1 — Why sleep matters\n- 40 first-year students\n- Recall after one night\n\n### Slide 2 — Findings\n- Recall improved by 12% (p = 0.03)\n- No effect of naps","content":{"kind":"presentation","theme":"forest","export_bytes_base64":"UEsDBA==","export_filename":"sleep-and-recall.pptx"}})";

// The three values repeat eligibility, funding_amount and submission_deadline in kGrantsReply, for
// instance 150000 in both. The reply is canned and not worked out from this text, so an edit here
// needs the same edit there, or the call box and the requirements list will disagree.
constexpr char kCall[] =
    "Eligibility: EU universities and research institutes\nFunding amount: "
    "150000\nDeadline: 2027-03-01";
constexpr char kProject[] =
    "We test whether a night of sleep after learning improves recall in "
    "first-year students.\nPersonnel: 120000\nTravel: 3200.50";
// The figures here (12%, 40 students, p = 0.03) come back in the slides of kCommsReply. Keep the
// two in step so that the preview reads as made from this text.
constexpr char kContent[] =
    "Sleep after learning improved recall by 12% in 40 "
    "first-year students (p = 0.03).";

// Both builders in this file share these states. busy and results fill the fields and start the
// run in the same way; they differ in whether the backend has a reply and whether the builder
// waits for it.
enum class SampleState { idle, busy, results };

// Only results gets a body. For idle and busy the array is empty, which the backend takes as
// "never answer", and that is what holds a busy sample in its running state. The reply must end in
// a null, since QByteArray measures it from the pointer alone.
QByteArray replyFor(SampleState state, const char* reply) {
    return state == SampleState::results ? QByteArray(reply) : QByteArray();
}

// Builds the sample in a fixed order: backend, services pointed at its address, view on the
// services' container, and only then the input and the run. Each step uses the one before it.
void buildGrants(QWidget* panel, SampleState state) {
    // The panel owns the backend, so the socket stays up after this function returns. The busy
    // sample depends on that, as its request is still open then.
    auto* backend = new SampleBackend(replyFor(state, kGrantsReply), panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tool is fixed when the view is constructed, so it is chosen here and not switched later.
    // Idle shows the analyser; busy and results use the reviewer, whose findings are what
    // kGrantsReply holds.
    const QString tool = state == SampleState::idle ? QStringLiteral("qx_funding_call_analyser")
                                                    : QStringLiteral("qx_grant_proposal_reviewer");
    auto* view =
        new GrantsWorkspace(services->container, {.onBack = {}, .onFieldTap = {}, .toolId = tool, .initialText = {}});
    layout->addWidget(view);
    // The container goes after the view, among the view's own children.
    services->setParent(view);
    // Idle ends here with both fields empty and no request sent.
    if (state == SampleState::idle) return;
    // Both fields are filled before the click, because the click starts the run with whatever they
    // hold at that moment.
    view->callField()->setPlainText(QString::fromUtf8(kCall));
    view->projectField()->setPlainText(QString::fromUtf8(kProject));
    view->runButton()->click();
    // Waiting makes sense only where a reply will come. In the busy state no answer ever ends the
    // run, so the builder returns at once and leaves it under way.
    if (state == SampleState::results) waitWhile([view] { return view->busy(); });
}

// Follows the same steps as buildGrants, with the presentation tool's extra inputs, a deck title
// and a look, set before the run.
void buildComms(QWidget* panel, SampleState state) {
    auto* backend = new SampleBackend(replyFor(state, kCommsReply), panel);
    auto* services = new SampleServices(backend->baseUrl(), panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString tool = state == SampleState::idle ? QStringLiteral("qx_conference_abstract_writer")
                                                    : QStringLiteral("qx_research_presentation");
    auto* view =
        new CommsWorkspace(services->container, {.onBack = {}, .onFieldTap = {}, .toolId = tool, .initialText = {}});
    layout->addWidget(view);
    // Qt deletes children in the order they were added. The services joined the panel before the
    // view did, so left there they would be destroyed first, while the view still refers to their
    // container. Moved to the end of the view's children, they go after its widgets.
    services->setParent(view);
    if (state == SampleState::idle) return;
    view->contentField()->setPlainText(QString::fromUtf8(kContent));
    view->deckTitleField()->setText(QStringLiteral("Sleep and recall"));
    // Calls the picker's own selection callback with the look's id, so the choice takes the path
    // of a user's pick without a tile having to be found and clicked.
    view->lookPicker()->fields().onSelected(QStringLiteral("forest"));
    view->runButton()->click();
    if (state == SampleState::results) waitWhile([view] { return view->busy(); });
}

// Constructing this object at namespace scope hands over the list during static initialisation,
// before any widget can exist. That is why each entry holds a lambda: the view is built only when
// the lambda is called with a panel. Entries of one workspace share a builder and differ only in
// the state they pass.
const SampleRegistrar registrar("grants_comms",
                                {
                                    {"grants-idle", "the grants workspace on the funding call analyser before a run",
                                     [](QWidget* panel) { buildGrants(panel, SampleState::idle); }, 380, 760},
                                    {"grants-busy", "the grants workspace while the proposal reviewer runs",
                                     [](QWidget* panel) { buildGrants(panel, SampleState::busy); }, 380, 900},
                                    {"grants-results",
                                     "the grants workspace with requirements, work packages, milestones, "
                                     "review issues and the output",
                                     [](QWidget* panel) { buildGrants(panel, SampleState::results); }, 380, 1560},
                                    {"comms-idle",
                                     "the research communication workspace on the abstract writer before a "
                                     "run",
                                     [](QWidget* panel) { buildComms(panel, SampleState::idle); }, 380, 760},
                                    {"comms-busy",
                                     "the research communication workspace while the presentation tool "
                                     "runs",
                                     [](QWidget* panel) { buildComms(panel, SampleState::busy); }, 380, 1000},
                                    {"comms-results",
                                     "the research communication workspace with the slide looks, a preview "
                                     "and a deck to download",
                                     [](QWidget* panel) { buildComms(panel, SampleState::results); }, 380, 1300},
                                });

}  // namespace

}  // namespace quillon::screenshot
