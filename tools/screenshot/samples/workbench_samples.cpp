// The selection workbench's and the command palette's samples: the workbench without a
// selection, while an answer streams in, waiting for paste approval and after a failure; the
// palette with an empty input, on a slash command and on a request that needs consent.
#include "app/features/floating_ui/widgets/shell/command_palette.h"
#include "app/features/floating_ui/widgets/shell/selection_workbench.h"
#include "tools/screenshot/sample_views.h"

#include <QVBoxLayout>

namespace quillon::screenshot {

namespace {

// Size shared by the workbench and palette samples. The writing samples define the same names with
// another height; the unnamed namespaces keep the two sets apart, so compiling both files as one
// unit would clash.
constexpr int kPanelWidth = 360;
constexpr int kPanelHeight = 560;

// Fills the panel with the view and hands the view back under its own type, so a caller can go on
// with calls such as setInput(). Adding it to the layout makes the panel its owner. The panel must
// not have a layout yet, because Qt refuses a second one.
template <typename View>
View* place(QWidget* panel, View* view) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return view;
}

// The text carries *, # and <b> on purpose: a view that read it as Markdown or HTML would visibly
// change it. Only canNativeReplace varies between the samples.
SelectionContext wordContext(bool nativeReplace) {
    return SelectionContext::fromMap({{"text", "The results (n = 2*3*4) suggest a # tag effect; see <b>Table 2</b>."},
                                      {"windowTitle", "Draft.docx - Word"},
                                      {"processName", "winword.exe"},
                                      {"appKind", "word"},
                                      {"canNativeReplace", nativeReplace},
                                      {"replaceStrategy", "uia"}});
}

// Each callback does nothing, so the pictured state depends on the session and the running flag
// alone. Designated initializers must follow the order in which the struct declares its fields.
SelectionWorkbench::Fields askFields(SelectionSession session, bool running = false) {
    const auto nothing = [] {};
    return {.category = AssistantCategory::askAi,
            .title = QStringLiteral("Ask Quillon"),
            .session = std::move(session),
            .runInProgress = running,
            .onBack = nothing,
            .onRun = nothing,
            .onReplace = nothing,
            .onConfirmPaste = nothing,
            .onCopy = nothing,
            .onRetry = nothing,
            .onCancel = nothing};
}

// The empty braces become a default SelectionSession, so no context is set.
void buildNoSelection(QWidget* panel) { place(panel, new SelectionWorkbench(nullptr, askFields({}))); }

// A preview phase alone does not say that the answer is unfinished; the true passed to askFields()
// does. The text stops in mid-sentence and holds a heading and bold markers, as partial Markdown
// would.
void buildStreaming(QWidget* panel) {
    const SelectionSession session = SelectionSession().copyWith(
        {.phase = SelectionPhase::preview,
         .context = wordContext(true),
         .previewText = QStringLiteral("## Short answer\n\nThe effect holds for **both** groups, with")});
    place(panel, new SelectionWorkbench(nullptr, askFields(session, true)));
}

// The false given to wordContext() has to agree with the phase and the message, which both say
// that native replace is not available. The run itself is over, so the running flag keeps its
// default.
void buildAwaitingPaste(QWidget* panel) {
    const SelectionSession session = SelectionSession().copyWith(
        {.phase = SelectionPhase::awaitingPasteApproval,
         .context = wordContext(false),
         .previewText = QStringLiteral("The results suggest an effect of the tag; see Table 2."),
         .errorCode = QStringLiteral("paste_required"),
         .errorMessage =
             QStringLiteral("Native replace is not available. Confirm a controlled paste into the original window.")});
    place(panel, new SelectionWorkbench(nullptr, askFields(session)));
}

// No preview text is set, but the context stays, which gives the view the captured text to show
// beside the error. Native replace is left on, so the failure concerns the run and not the target
// window.
void buildError(QWidget* panel) {
    const SelectionSession session = SelectionSession().copyWith(
        {.phase = SelectionPhase::failed,
         .context = wordContext(true),
         .errorCode = QStringLiteral("llm_not_configured"),
         .errorMessage = QStringLiteral("AI provider is not configured. Set LLM_API_KEY in Zeph/backend/.env, restart "
                                        "the backend, then tap Try again.")});
    place(panel, new SelectionWorkbench(nullptr, askFields(session)));
}

// Builds fresh fields on each call, so the palettes share no state. The two personal apps differ
// in their last flag, and the pinned and recent lists hold different ids, which keeps their rows
// distinct.
CommandPalette::Fields paletteFields() {
    return {.selection = SelectionContext::fromMap({{"text", "Dear Sam, thanks for the review."},
                                                    {"windowTitle", "Inbox - Outlook"},
                                                    {"appKind", "outlook"}}),
            .onBack = [] {},
            .personalApps = {{QStringLiteral("p1"), QStringLiteral("Lab notes"), true},
                             {QStringLiteral("p2"), QStringLiteral("Disabled tool"), false}},
            .pinnedTools = {QStringLiteral("minutes")},
            .recentTools = {QStringLiteral("summarize"), QStringLiteral("qx_academic_polish")}};
}

void buildPaletteEmpty(QWidget* panel) { place(panel, new CommandPalette(paletteFields())); }

// The input is set after the palette is placed, through the typed pointer that place() returns.
// The leading slash makes it a command; its id, minutes, is also the pinned tool in
// paletteFields().
void buildPaletteCommand(QWidget* panel) {
    place(panel, new CommandPalette(paletteFields()))->setInput(QStringLiteral("/minutes"));
}

// Worded as a request without a slash, so it does not take the command route. The mention of the
// entire screen is what calls for consent; rewording it may lose the pictured state.
void buildPaletteConsent(QWidget* panel) {
    place(panel, new CommandPalette(paletteFields()))->setInput(QStringLiteral("summarise the entire screen"));
}

// The builders already take a single QWidget*, so they are passed by name without a lambda. Each
// entry gives the sample's name, a description, the builder, then width and height.
const SampleRegistrar registrar(
    "workbench",
    {{"workbench-empty", "the Ask workbench without a captured selection", buildNoSelection, kPanelWidth,
      kPanelHeight},
     {"workbench-streaming", "an answer streaming in: busy banner, actions held back", buildStreaming, kPanelWidth,
      kPanelHeight},
     {"workbench-paste", "a preview for an app that cannot be edited directly: Confirm paste", buildAwaitingPaste,
      kPanelWidth, kPanelHeight},
     {"workbench-error", "a run that failed: the error line, the captured text verbatim", buildError, kPanelWidth,
      kPanelHeight},
     {"palette-empty", "the palette with an empty input: pinned, recent, my tools, suggestions", buildPaletteEmpty,
      kPanelWidth, kPanelHeight},
     {"palette-command", "the palette on /minutes: one command row", buildPaletteCommand, kPanelWidth, kPanelHeight},
     {"palette-consent", "a request for the entire screen: the consent button and the scope hint",
      buildPaletteConsent, kPanelWidth, kPanelHeight}});

}  // namespace

}  // namespace quillon::screenshot
