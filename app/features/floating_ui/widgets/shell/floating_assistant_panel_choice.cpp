/*
 * Maps a shell state to the panel that shows it. panelFor walks one static table in order, takes
 * the first row that serves the state's mode and category, and computes that row's key and
 * arguments from the same state. The row also carries the functions that build the view and, for
 * some rows, apply later arguments to it. Kind and key together form the choice's identity, so
 * what goes into the key decides which state changes count as another panel. Much of what a view
 * gets comes as callbacks into the shell controller, held by plain pointer, so the controller must
 * outlive the views.
 */
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel_choice.h"

#include "app/core/kit/async.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/models/assistant_category.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/shell/command_palette.h"
#include "app/features/floating_ui/widgets/shell/floating_menu.h"
#include "app/features/floating_ui/widgets/shell/placeholder_workspace.h"
#include "app/features/floating_ui/widgets/shell/selection_workbench.h"
#include "app/features/floating_ui/widgets/panels/catalog_lab_panel.h"
#include "app/features/floating_ui/widgets/panels/document_workspace.h"
#include "app/features/floating_ui/widgets/panels/settings_panel.h"
#include "app/features/floating_ui/widgets/panels/usage_meter_panel.h"
#include "app/features/floating_ui/widgets/panels/task_extractor_panel.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/office/office_assistant_panel.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_apps_panel.h"
#include "app/features/floating_ui/widgets/workspaces/research/comms_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/research/design_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/research/grants_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/research/document_review_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/research/writing_preview.h"
#include "app/features/floating_ui/widgets/workspaces/studios/data_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_studio_panel.h"
#include "app/features/preferences/ui_preferences_controller.h"
#include "app/providers.h"

#include <QWidget>

namespace quillon {

namespace {

using Key = std::function<std::optional<QString>(const FloatingShellState&)>;
using Arguments = std::function<PanelArguments(const FloatingShellState&)>;
using Build = std::function<QWidget*(const PanelArguments&, const PanelServices&)>;
using Apply = std::function<void(QWidget*, const PanelArguments&, const PanelServices&)>;

// Tool ids that begin with this are handed to the workspaces unchanged by toolOr, and they also
// switch the document workspace to its literature mode.
const QString kBackendToolPrefix = QStringLiteral("qx_");
// The error code that menuFailure leaves out, so that a cancelled session puts no failure in the
// menu.
const QString kCancelledCode = QStringLiteral("cancelled");

// No context and a context with empty text both come out as an empty string, so the views need not
// tell the two apart.
QString contextText(const FloatingShellState& state) {
    const std::optional<SelectionContext>& context = state.session().context();
    return context ? context->text() : QString();
}

// The context tool when it is a backend tool, else the row's default.
QString toolOr(const FloatingShellState& state, const char* fallback) {
    // With the fallback "qx_manuscript_reviewer", the tool "qx_funding_call_analyser" is returned
    // as it is, while "ask_document" or an empty id gives "qx_manuscript_reviewer".
    const QString& tool = state.contextToolId();
    return tool.startsWith(kBackendToolPrefix) ? tool : QString::fromLatin1(fallback);
}

// Makes a key function that joins the prefix and the context tool: "grants-" with
// "qx_funding_call_analyser" gives "grants-qx_funding_call_analyser". With an empty tool id the
// key is the bare prefix, which still differs from having no key. Only the pointer is captured and
// the rows live until the program ends, so pass a string literal.
Key keyed(const char* prefix) {
    return [prefix](const FloatingShellState& state) -> std::optional<QString> {
        return QString::fromLatin1(prefix) + state.contextToolId();
    };
}

// A result title in the state wins over the category's label. Without a selected category the
// label is that of askAi, in line with the general workbench that serves such states.
QString workbenchTitle(const FloatingShellState& state) {
    return state.resultTitle().value_or(categoryLabel(state.selectedCategory().value_or(AssistantCategory::askAi)));
}

// The callback keeps the controller's address and nothing else, so it stays usable after the
// call's arguments are gone, as long as the controller lives.
std::function<void()> backAction(PanelBack back, FloatingShellController& shell) {
    FloatingShellController* controller = &shell;
    switch (back) {
    case PanelBack::menu:
        return [controller] { controller->expand(); };
    case PanelBack::settings:
        return [controller] { controller->openSettings(); };
    case PanelBack::none:
        break;
    }
    // An empty function stands for "no way back". Calling an empty std::function throws, so
    // whoever receives it must test it first.
    return {};
}

// The listed kinds have an icon of their own; the others fall through to the category's icon.
Icon rowIcon(PanelKind kind, const PanelArguments& arguments) {
    switch (kind) {
    case PanelKind::commandPalette:
        return Icon::search;
    case PanelKind::researchProjectsWorkspace:
        return Icon::folderSpecialOutlined;
    case PanelKind::meetingWorkspace:
        return Icon::groupsOutlined;
    case PanelKind::personalAppsPanel:
        return Icon::dashboardCustomizeOutlined;
    case PanelKind::settingsPanel:
        return Icon::settingsOutlined;
    case PanelKind::catalogLabPanel:
        return Icon::scienceOutlined;
    case PanelKind::usageMeterPanel:
        return Icon::speedOutlined;
    default:
        break;
    }
    // The icon is looked up by the name in the category's info. A name that Icons does not know,
    // like a missing category, ends at the same biotech icon.
    if (arguments.category) {
        return Icons::fromName(assistantCategoryInfo(*arguments.category).icon).value_or(Icon::biotechOutlined);
    }
    return Icon::biotechOutlined;
}

// The stand-in for a view that is not built yet: the row's title and Back.
Build placeholder(PanelKind kind) {
    return [kind](const PanelArguments& arguments, const PanelServices& services) -> QWidget* {
        auto* view = new PlaceholderWorkspace(arguments.title, backAction(arguments.back, services.shell), QString(),
                                              rowIcon(kind, arguments));
        view->setObjectName(QString::fromLatin1(panelKindName(kind)));
        return view;
    };
}

// A keyless placeholder follows the title (a context tool renames the open workbench).
void placeholderApply(QWidget* content, const PanelArguments& arguments, const PanelServices&) {
    auto* view = qobject_cast<PlaceholderWorkspace*>(content);
    if (!view || view->header()->fields().title == arguments.title) return;
    // Starts from a copy of the header's present fields, so that only the title changes and the
    // rest, such as the back action, stays as it was.
    OverlayHeader::Fields fields = view->header()->fields();
    fields.title = arguments.title;
    view->header()->apply(std::move(fields));
}

// Both the build and the apply of the menu row use this, so a new menu and an updated one get the
// same set of fields. The designated initialisers must keep the order in which Fields declares its
// members.
FloatingMenu::Fields menuFields(const PanelArguments& arguments, FloatingShellController& shell) {
    FloatingShellController* controller = &shell;
    return {.onCategory = [controller](AssistantCategory category) { controller->openCategory(category); },
            .onSettings = [controller] { controller->openSettings(); },
            .onClose = [controller] { controller->collapse(); },
            .onAsk = [controller] { controller->openPalette(); },
            .onContextTool = [controller](const QString& id) { controller->openContextTool(id); },
            .onMyTools = [controller] { controller->openPersonalApps(); },
            .onResearchProjects = [controller] { controller->openResearchProjects(); },
            .personalApps = arguments.personalApps,
            .selectionContext = arguments.context,
            .failure = arguments.failure};
}

// The failure a menu shows: the session's message, when it failed without text to show and was
// not simply cancelled.
std::optional<QString> menuFailure(const SelectionSession& session) {
    // Each test below rules out one reason for staying silent; the message comes back only when
    // all of them pass.
    if (session.phase() != SelectionPhase::failed) return std::nullopt;
    if (session.errorCode() == kCancelledCode) return std::nullopt;
    const std::optional<QString>& message = session.errorMessage();
    // A message of spaces alone counts as none, so the menu does not get a blank failure.
    if (!message || message->trimmed().isEmpty()) return std::nullopt;
    // When the failed session still holds selected text, the failure is left out. Text of only
    // spaces does not count as a selection, so the message is then still returned.
    if (session.context() && !session.context()->text().trimmed().isEmpty()) return std::nullopt;
    return message;
}

// Makes a row that is chosen by mode alone: its category list stays empty, which serves() reads as
// "any category". Leaving out `apply` gives placeholderApply, whereas passing {} gives an empty
// function, so the two are not the same.
PanelRow modeRow(PanelKind kind, FloatingUiMode mode, Key key, Arguments arguments, Build build = {},
                 Apply apply = placeholderApply) {
    // An empty `build` is replaced by the placeholder for this kind, so a row made here has
    // something to build.
    return {.kind = kind,
            .mode = mode,
            .categories = {},
            .key = std::move(key),
            .arguments = std::move(arguments),
            .build = build ? std::move(build) : placeholder(kind),
            .apply = std::move(apply)};
}

// A mode row fixed to the selectionWorkbench mode, with its categories added afterwards. An empty
// list here matches any workbench state, so such a row must come after the rows that name their
// categories.
PanelRow workbenchRow(PanelKind kind, std::vector<AssistantCategory> categories, Key key, Arguments arguments,
                      Build build = {}, Apply apply = placeholderApply) {
    PanelRow row = modeRow(kind, FloatingUiMode::selectionWorkbench, std::move(key), std::move(arguments),
                           std::move(build), std::move(apply));
    row.categories = std::move(categories);
    return row;
}

// The arguments every workbench row starts from.
PanelArguments workbench(const FloatingShellState& state) {
    // Rows with nothing to change pass this function itself as their arguments (tasks, writing and
    // the general workbench); the others call it and then adjust the copy they get.
    return {.back = PanelBack::menu,
            .category = state.selectedCategory(),
            .text = contextText(state),
            .title = workbenchTitle(state)};
}

// Shared by build and apply, so the two cannot drift apart. The selection goes in as the optional
// context itself, not as flattened text.
PersonalAppsPanel::Arguments personalArguments(const PanelArguments& a, const PanelServices& services) {
    // The callbacks capture this pointer and not `services`, which is a reference parameter and
    // may no longer be valid when the panel calls back.
    FloatingShellController* controller = &services.shell;
    return {.onBack = backAction(a.back, services.shell),
            .onAppsChanged = [controller] { return controller->refreshPersonalApps(); },
            .onFieldTap = services.onFieldTap,
            .initialToolId = a.toolId,
            .selection = a.context};
}

// Used for the first build and for each later apply; since the row has no key, apply is the way
// new selection text gets to an open panel.
TaskExtractorPanel::Arguments taskArguments(const PanelArguments& a, const PanelServices& services) {
    return {.text = a.text, .onBack = backAction(a.back, services.shell), .onFieldTap = services.onFieldTap};
}

// The text and its source label travel together, so that after an apply the label belongs to the
// text beside it.
PresentationStudioPanel::Arguments presentationArguments(const PanelArguments& a, const PanelServices& services) {
    return {.onBack = backAction(a.back, services.shell),
            .onFieldTap = services.onFieldTap,
            .initialText = a.text,
            .sourceLabel = a.sourceLabel};
}

// The fallback category is email, the same one the row's key uses, so that key and contents would
// agree even without a category.
OfficeAssistantPanel::Arguments officeArguments(const PanelArguments& a, const PanelServices& services) {
    return {.category = a.category.value_or(AssistantCategory::email),
            .selectionText = a.text,
            .initialToolId = a.toolId,
            .onBack = backAction(a.back, services.shell),
            .onFieldTap = services.onFieldTap};
}

// Takes the controller and the id by value because a coroutine copies its parameters into its own
// frame. The task is run detached, and the shared pointer held there keeps the preferences alive
// until the store has finished. With a reference, the caller's copy could be gone at the first
// suspension.
QCoro::Task<> pinTool(std::shared_ptr<UiPreferencesController> preferences, QString id, bool pin) {
    // The change is started through the controller first; the task it returns is then awaited, so
    // this coroutine ends only when that one has.
    auto store = preferences->pinTool(std::move(id), pin);
    co_await std::move(store);
}

// The palette reads the tool lists from the preferences, which the root also follows.
CommandPalette::Fields paletteFields(const PanelArguments& a, const PanelServices& services) {
    FloatingShellController* controller = &services.shell;
    // Held as a shared pointer because onPin captures it and may run long after this function has
    // returned. The plain `store` pointer below is used only while the fields are being filled in.
    const std::shared_ptr<UiPreferencesController> preferences = services.container.get(uiPreferencesProvider);
    const UiPreferencesController* store = preferences.get();
    // The pinned and recent lists are read from the preferences at this point, on the first build
    // and again on each apply, and not from the arguments that panelFor made.
    return {.selection = a.context,
            .onBack = backAction(a.back, services.shell),
            .onOpenTool = [controller](const QString& id) { controller->openContextTool(id); },
            .onFieldTap = services.onFieldTap,
            .personalApps = a.personalApps,
            .pinnedTools = store->state().pinnedTools,
            .recentTools = store->state().recentTools,
            .onPin = [preferences](const QString& id, bool pin) { runDetached(pinTool(preferences, id, pin)); }};
}

// The workbench reads the session from the shell state the root is applying.
SelectionWorkbench::Fields workbenchFields(const PanelArguments& a, const PanelServices& services) {
    FloatingShellController* controller = &services.shell;
    // The session, the result title and the run flag are read from the controller and not from
    // `a`. The controller must therefore already hold the state that `a` was made from, or the
    // view would mix two states.
    const FloatingShellState& state = controller->state();
    // The title passed on is the optional result title, without the category label that a.title
    // falls back to. The actions that return tasks are started detached, so these callbacks return
    // at once and the view gets no result from them.
    return {.category = a.category,
            .title = state.resultTitle(),
            .session = state.session(),
            .runInProgress = state.runInProgress(),
            .onAskChanged = [controller](const QString& text) { controller->setAskPrompt(text); },
            .onFieldTap = services.onFieldTap,
            .onBack = backAction(a.back, services.shell),
            .onRun = [controller] { runDetached(controller->runTransform()); },
            .onReplace = [controller] { runDetached(controller->replaceSelection(false)); },
            .onConfirmPaste = [controller] { runDetached(controller->confirmPaste()); },
            .onCopy = [controller] { runDetached(controller->copyPreview()); },
            .onRetry = [controller] { runDetached(controller->retryCapture()); },
            .onCancel = [controller] { runDetached(controller->cancelSelection()); }};
}

// Takes no PanelArguments: what the preview shows comes from the controller's present state, and
// Back is fixed to the menu, as in the arguments of the other workbench rows.
WritingPreview::Fields writingFields(const PanelServices& services) {
    FloatingShellController* controller = &services.shell;
    const FloatingShellState& state = controller->state();
    // Unlike the general workbench, the run, capture, apply, paste, copy and cancel callbacks
    // return what the controller returns instead of detaching it, so the preview itself can follow
    // how each one ends.
    return {.session = state.session(),
            .writingToolId = state.writingToolId(),
            .writingOptions = state.writingOptions(),
            .showWritingDiff = state.showWritingDiff(),
            .runInProgress = state.runInProgress(),
            .onSelectTool = [controller](const QString& id) { controller->selectWritingTool(id); },
            .onOptionChanged = [controller](const QString& id, const QString& value) {
                controller->setWritingOption(id, value);
            },
            .onToggleDiff = [controller] { controller->toggleWritingDiff(); },
            .onBack = backAction(PanelBack::menu, services.shell),
            .onFieldTap = services.onFieldTap,
            .onRun = [controller](QString text) { return controller->runTransform(std::move(text)); },
            .onCaptureSource = [controller] { return controller->captureWritingSource(); },
            .onApply = [controller] { return controller->replaceSelection(false); },
            .onConfirmPaste = [controller] { return controller->confirmPaste(); },
            .onCopy = [controller] { return controller->copyPreview(); },
            .onCancel = [controller] { return controller->cancelSelection(); },
            .onBeginLocalAction = [controller] { controller->beginLocalAction(); },
            .onLocalResult = [controller](const QString& result, const QString& message) {
                controller->applyLocalPreview(result, message);
            },
            .onLocalError = [controller](const QString& code, const QString& message) {
                controller->failLocalAction(code, message);
            },
            .onClearSource = [controller] { controller->clearCapturedSource(); }};
}

// Builds the table in the order panelFor searches it. Apart from selectionWorkbench each mode has
// one row, so the order matters only among the workbench rows. There each category is named by one
// row at most, and the row without categories has to stay last.
std::vector<PanelRow> makeRows() {
    using C = AssistantCategory;
    using M = FloatingUiMode;
    std::vector<PanelRow> rows;

    // The collapsed shell has no view: this row has neither key nor build nor apply, so code that
    // uses a row must check those functions before calling them.
    rows.push_back({.kind = PanelKind::nothing, .mode = M::collapsed, .arguments = [](const FloatingShellState&) {
                        return PanelArguments{};
                    }});

    // The {} after the mode is an empty key function. The identity is therefore "FloatingMenu" for
    // all expanded states, and a new selection, app list or failure goes to the open menu through
    // apply.
    rows.push_back(modeRow(
        PanelKind::floatingMenu, M::expanded, {},
        [](const FloatingShellState& s) {
            return PanelArguments{.context = s.session().context(),
                                  .personalApps = s.personalApps(),
                                  .title = FloatingMenu::kTitle,
                                  .failure = menuFailure(s.session())};
        },
        [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
            // The view is created without a parent here, so whoever calls build has to take it
            // over, as the panel frame does in setContent.
            return new FloatingMenu(menuFields(a, services.shell));
        },
        [](QWidget* content, const PanelArguments& a, const PanelServices& services) {
            // The cast gives null for a widget of another type, so applying this row to the wrong
            // content does nothing. The other rows with an apply guard themselves in the same way.
            if (auto* menu = qobject_cast<FloatingMenu*>(content)) menu->apply(menuFields(a, services.shell));
        }));

    // Has no key either, so the palette keeps one identity when the selection or the tool lists
    // change, and apply brings it the new values.
    rows.push_back(modeRow(
        PanelKind::commandPalette, M::commandPalette, {},
        [](const FloatingShellState& s) {
            return PanelArguments{.back = PanelBack::menu,
                                  .context = s.session().context(),
                                  .personalApps = s.personalApps(),
                                  .title = QStringLiteral("Ask Quillon")};
        },
        [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
            return new CommandPalette(paletteFields(a, services));
        },
        [](QWidget* content, const PanelArguments& a, const PanelServices& services) {
            if (auto* palette = qobject_cast<CommandPalette*>(content)) palette->apply(paletteFields(a, services));
        }));

    // With neither key nor apply, the row has one identity and hands nothing to an open view when
    // the state changes. The {} at the end must be written out, because leaving it off would
    // select placeholderApply.
    rows.push_back(modeRow(
        PanelKind::researchProjectsWorkspace, M::researchProjects, {},
        [](const FloatingShellState&) {
            return PanelArguments{.back = PanelBack::menu, .title = QStringLiteral("Research Projects")};
        },
        [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
            return new ResearchProjectsWorkspace(services.container, {.onBack = backAction(a.back, services.shell),
                                                                      .onFieldTap = services.onFieldTap});
        },
        {}));

    // Keeps its set-up choices while the note-taker stays open; the recorder drives its pages.
    rows.push_back(modeRow(
        PanelKind::meetingWorkspace, M::meetingNotetaker, {},
        [](const FloatingShellState& s) {
            // The title follows the result title when there is one. It is not part of the key, so
            // a new title alone does not change the identity.
            return PanelArguments{.back = PanelBack::menu,
                                  .withCollapse = true,
                                  .title = s.resultTitle().value_or(QStringLiteral("Meeting Notetaker"))};
        },
        [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
            // Back and minimise are separate here: Back expands the shell to the menu, while
            // minimise collapses it.
            FloatingShellController* controller = &services.shell;
            return new MeetingWorkspace(services.container, {.onBack = backAction(a.back, services.shell),
                                                             .onFieldTap = services.onFieldTap,
                                                             .onMinimise = [controller] { controller->collapse(); }});
        },
        {}));

    // Rebuilt on every shell state while shown, so it sees each new selection.
    rows.push_back(modeRow(PanelKind::personalAppsPanel, M::personalApps, keyed("personal-"),
                           [](const FloatingShellState& s) {
                               // The tool id is also part of the key, so another tool gives the
                               // panel another identity. A new selection with the same tool leaves
                               // the identity alone and comes in through apply.
                               return PanelArguments{.back = PanelBack::menu,
                                                     .toolId = s.contextToolId(),
                                                     .context = s.session().context(),
                                                     .title = QStringLiteral("Personal apps")};
                           },
                           [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
                               return new PersonalAppsPanel(services.container, personalArguments(a, services));
                           },
                           [](QWidget* content, const PanelArguments& a, const PanelServices& services) {
                               if (auto* panel = qobject_cast<PersonalAppsPanel*>(content)) {
                                   panel->apply(personalArguments(a, services));
                               }
                           }));

    // Follows the preferences, the shell and the connectivity by itself; kept while Settings shows.
    rows.push_back(modeRow(
        PanelKind::settingsPanel, M::settings, {},
        [](const FloatingShellState&) {
            return PanelArguments{.back = PanelBack::menu, .title = QStringLiteral("Settings")};
        },
        [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
            return new SettingsPanel(services.container,
                                     {.onBack = backAction(a.back, services.shell), .onFieldTap = services.onFieldTap});
        },
        {}));

    // The developer and owner pages open from Settings and go back there.
    rows.push_back(modeRow(
        PanelKind::catalogLabPanel, M::catalogLab, {},
        [](const FloatingShellState&) {
            // PanelBack::settings makes backAction return openSettings, where the rows opened from
            // the menu get expand.
            return PanelArguments{.back = PanelBack::settings, .title = QStringLiteral("Catalog lab")};
        },
        [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
            return new CatalogLabPanel(services.container,
                                       {.onBack = backAction(a.back, services.shell), .onFieldTap = services.onFieldTap});
        },
        {}));
    rows.push_back(modeRow(
        PanelKind::usageMeterPanel, M::usageMeter, {},
        [](const FloatingShellState&) {
            return PanelArguments{.back = PanelBack::settings, .title = QStringLiteral("Usage meter")};
        },
        [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
            return new UsageMeterPanel(services.container,
                                       {.onBack = backAction(a.back, services.shell), .onFieldTap = services.onFieldTap});
        },
        {}));

    // Mode, reader action and literature tool all follow from the context tool, and that tool is
    // the key. Whenever one of them changes the identity changes too, which is why the row can do
    // without an apply.
    rows.push_back(workbenchRow(PanelKind::documentWorkspace, {C::documents}, keyed("documents-"),
                                [](const FloatingShellState& s) {
                                    PanelArguments a = workbench(s);
                                    const QString& tool = s.contextToolId();
                                    // The document workspace is built without any initial text, so
                                    // the selection's text is dropped from the arguments.
                                    a.text.clear();
                                    // Three cases: a "qx_" tool opens "literature" with that tool;
                                    // "ask_document" opens "read" with the action "ask"; anything
                                    // else opens "read" with "summarise".
                                    a.segment = tool.startsWith(kBackendToolPrefix) ? QStringLiteral("literature")
                                                                                    : QStringLiteral("read");
                                    a.action = tool == QStringLiteral("ask_document") ? QStringLiteral("ask")
                                                                                      : QStringLiteral("summarise");
                                    // Set in "read" mode as well, where it is the fallback, so the
                                    // literature side has a tool id however the workspace was
                                    // opened.
                                    a.toolId = toolOr(s, "qx_evidence_table_builder");
                                    return a;
                                },
                                [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
                                    return new DocumentWorkspace(services.container,
                                                                 {.onBack = backAction(a.back, services.shell),
                                                                  .onFieldTap = services.onFieldTap,
                                                                  .initialMode = a.segment,
                                                                  .readerAction = a.action,
                                                                  .literatureToolId = a.toolId});
                                },
                                {}));

    // The selection's text is only a starting value. It is not in the key and there is no apply,
    // so a later selection with the same tool does not reach the open workspace through this row.
    // The review, grants and comms rows work the same way.
    rows.push_back(workbenchRow(
        PanelKind::designWorkspace, {C::researchDesign}, keyed("design-"),
        [](const FloatingShellState& s) {
            PanelArguments a = workbench(s);
            a.toolId = toolOr(s, "qx_bias_validity_checker");
            return a;
        },
        [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
            return new DesignWorkspace(services.container, {.onBack = backAction(a.back, services.shell),
                                                            .onFieldTap = services.onFieldTap,
                                                            .toolId = a.toolId,
                                                            .initialText = a.text});
        },
        {}));

    rows.push_back(workbenchRow(PanelKind::documentReviewWorkspace, {C::documentReview}, keyed("review-"),
                                [](const FloatingShellState& s) {
                                    PanelArguments a = workbench(s);
                                    // The key holds the raw context tool and this the resolved
                                    // one. So "ask_document" gives the key "review-ask_document"
                                    // but the tool "qx_manuscript_reviewer", and two identities
                                    // can lead to the same tool.
                                    a.toolId = toolOr(s, "qx_manuscript_reviewer");
                                    return a;
                                },
                                [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
                                    return new DocumentReviewWorkspace(services.container,
                                                                       {.onBack = backAction(a.back, services.shell),
                                                                        .onFieldTap = services.onFieldTap,
                                                                        .toolId = a.toolId,
                                                                        .initialText = a.text},
                                                                       true);
                                },
                                {}));
    rows.push_back(workbenchRow(
        PanelKind::grantsWorkspace, {C::grants}, keyed("grants-"),
        [](const FloatingShellState& s) {
            PanelArguments a = workbench(s);
            // A context tool without the backend prefix, or none, opens the workspace on the
            // funding call analyser.
            a.toolId = toolOr(s, "qx_funding_call_analyser");
            return a;
        },
        [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
            return new GrantsWorkspace(services.container, {.onBack = backAction(a.back, services.shell),
                                                            .onFieldTap = services.onFieldTap,
                                                            .toolId = a.toolId,
                                                            .initialText = a.text});
        },
        {}));
    rows.push_back(workbenchRow(
        PanelKind::commsWorkspace, {C::researchComms}, keyed("comms-"),
        [](const FloatingShellState& s) {
            PanelArguments a = workbench(s);
            a.toolId = toolOr(s, "qx_conference_abstract_writer");
            return a;
        },
        [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
            return new CommsWorkspace(services.container, {.onBack = backAction(a.back, services.shell),
                                                           .onFieldTap = services.onFieldTap,
                                                           .toolId = a.toolId,
                                                           .initialText = a.text});
        },
        {}));
    // The tool id is passed on as it stands, without toolOr, so the data workspace must accept an
    // empty id and ids without the backend prefix. It gets no selection text.
    rows.push_back(workbenchRow(
        PanelKind::dataWorkspace, {C::data}, keyed("data-"),
        [](const FloatingShellState& s) {
            PanelArguments a = workbench(s);
            a.text.clear();
            a.toolId = s.contextToolId();
            return a;
        },
        [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
            return new DataWorkspace(services.container, {.onBack = backAction(a.back, services.shell),
                                                          .onFieldTap = services.onFieldTap,
                                                          .toolId = a.toolId});
        },
        {}));
    // No key: another context tool or selection keeps the same identity, and apply passes the new
    // text to the open panel.
    rows.push_back(workbenchRow(
        PanelKind::taskExtractorPanel, {C::tasks}, {}, workbench,
        [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
            return new TaskExtractorPanel(services.container, taskArguments(a, services));
        },
        [](QWidget* content, const PanelArguments& a, const PanelServices& services) {
            if (auto* panel = qobject_cast<TaskExtractorPanel*>(content)) panel->apply(taskArguments(a, services));
        }));
    rows.push_back(workbenchRow(
        PanelKind::presentationStudioPanel, {C::presentations}, keyed("presentations-"),
        [](const FloatingShellState& s) {
            PanelArguments a = workbench(s);
            const std::optional<SelectionContext>& context = s.session().context();
            // Without a context the label is empty, just as contextText gives an empty text.
            a.sourceLabel = context ? context->sourceLabel() : QString();
            return a;
        },
        [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
            return new PresentationStudioPanel(services.container, presentationArguments(a, services));
        },
        [](QWidget* content, const PanelArguments& a, const PanelServices& services) {
            if (auto* panel = qobject_cast<PresentationStudioPanel*>(content)) {
                panel->apply(presentationArguments(a, services));
            }
        }));
    // One row for two categories, so the key is written out instead of using keyed(). It starts
    // with the category's name; with one fixed prefix, going from email to meetings under the same
    // tool would leave the identity unchanged.
    rows.push_back(workbenchRow(
        PanelKind::officeAssistantPanel, {C::email, C::meetings},
        [](const FloatingShellState& s) -> std::optional<QString> {
            return qualifiedCategoryName(s.selectedCategory().value_or(AssistantCategory::email)) + u'-' +
                   s.contextToolId();
        },
        [](const FloatingShellState& s) {
            PanelArguments a = workbench(s);
            // Again the raw tool id, with no fallback, so that it matches the one in the key.
            a.toolId = s.contextToolId();
            return a;
        },
        [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
            return OfficeAssistantPanel::create(services.container, officeArguments(a, services));
        },
        [](QWidget* content, const PanelArguments& a, const PanelServices& services) {
            if (auto* panel = qobject_cast<OfficeAssistantPanel*>(content)) panel->apply(officeArguments(a, services));
        }));
    // Has no key, so picking another writing tool does not change the identity; apply refreshes
    // the preview from the controller's state. The arguments from workbench are still made, but
    // build and apply read nothing from them.
    rows.push_back(workbenchRow(
        PanelKind::writingPreview, {C::writing}, {}, workbench,
        [](const PanelArguments&, const PanelServices& services) -> QWidget* {
            return new WritingPreview(services.container, writingFields(services));
        },
        [](QWidget* content, const PanelArguments&, const PanelServices& services) {
            if (auto* view = qobject_cast<WritingPreview*>(content)) view->apply(writingFields(services));
        }));
    // Last: the general workbench, for askAi and for a workbench without a category.
    rows.push_back(workbenchRow(
        PanelKind::selectionWorkbench, {}, {}, workbench,
        [](const PanelArguments& a, const PanelServices& services) -> QWidget* {
            // services.askText is handed over only when the view is built; apply renews the fields
            // alone.
            return new SelectionWorkbench(services.askText, workbenchFields(a, services));
        },
        [](QWidget* content, const PanelArguments& a, const PanelServices& services) {
            if (auto* view = qobject_cast<SelectionWorkbench*>(content)) view->apply(workbenchFields(a, services));
        }));
    return rows;
}

// For a grants workbench state, the row listing C::grants matches and so does the last row, whose
// list is empty; the table's order picks the first. A state with no category fails each row that
// lists categories and ends at that last row.
bool serves(const PanelRow& row, const FloatingShellState& state) {
    if (row.mode != state.mode()) return false;
    if (row.categories.empty()) return true;
    const std::optional<AssistantCategory>& category = state.selectedCategory();
    // The category is tested before it is dereferenced, since a workbench state may have none.
    return category && std::find(row.categories.begin(), row.categories.end(), *category) != row.categories.end();
}

}  // namespace

// These names go into identity(), so they must differ from kind to kind: two keyless panels with
// the same name would count as one. The switch has no default, which lets compilers warn when a
// new kind has no case here.
const char* panelKindName(PanelKind kind) {
    switch (kind) {
    case PanelKind::nothing: return "nothing";
    case PanelKind::floatingMenu: return "FloatingMenu";
    case PanelKind::commandPalette: return "CommandPalette";
    case PanelKind::researchProjectsWorkspace: return "ResearchProjectsWorkspace";
    case PanelKind::meetingWorkspace: return "MeetingWorkspace";
    case PanelKind::personalAppsPanel: return "PersonalAppsPanel";
    case PanelKind::settingsPanel: return "SettingsPanel";
    case PanelKind::catalogLabPanel: return "CatalogLabPanel";
    case PanelKind::usageMeterPanel: return "UsageMeterPanel";
    case PanelKind::documentWorkspace: return "DocumentWorkspace";
    case PanelKind::designWorkspace: return "DesignWorkspace";
    case PanelKind::documentReviewWorkspace: return "DocumentReviewWorkspace";
    case PanelKind::grantsWorkspace: return "GrantsWorkspace";
    case PanelKind::commsWorkspace: return "CommsWorkspace";
    case PanelKind::dataWorkspace: return "DataWorkspace";
    case PanelKind::taskExtractorPanel: return "TaskExtractorPanel";
    case PanelKind::presentationStudioPanel: return "PresentationStudioPanel";
    case PanelKind::officeAssistantPanel: return "OfficeAssistantPanel";
    case PanelKind::writingPreview: return "WritingPreview";
    case PanelKind::selectionWorkbench: return "SelectionWorkbench";
    }
    // Reached only by a value that is none of the kinds above, since each case returns.
    return "nothing";
}

// The table is built on the first call and is not changed afterwards. Choices keep pointers to its
// rows, so it must stay a static object that does not grow or get replaced.
const std::vector<PanelRow>& panelRows() {
    static const std::vector<PanelRow> rows = makeRows();
    return rows;
}

QString FloatingAssistantPanelChoice::identity() const {
    QString out = QString::fromLatin1(panelKindName(kind));
    // A grants panel with its default tool id in the context reads
    // "GrantsWorkspace|grants-qx_funding_call_analyser", and a keyless one just
    // "TaskExtractorPanel". An empty key still adds the bar, so it is not mistaken for no key.
    if (key) out += u'|' + *key;
    return out;
}

FloatingAssistantPanelChoice panelFor(const FloatingShellState& state) {
    for (const PanelRow& row : panelRows()) {
        if (!serves(row, state)) continue;
        FloatingAssistantPanelChoice choice;
        // Points into the static table, so the pointer stays valid for as long as the choice can
        // be used while the program runs.
        choice.row = &row;
        choice.kind = row.kind;
        // Rows without a key hold an empty function, which would throw if called; the choice's key
        // is then left unset.
        if (row.key) choice.key = row.key(state);
        // Taken from the same state as the key, so the two describe the same moment.
        if (row.arguments) choice.arguments = row.arguments(state);
        return choice;
    }
    // No row served the state. The modes named in isWorkspaceMode do not come here, because each
    // has a row that accepts any category.
    return {};
}

// This grouping is kept by hand and is not derived from the table, so a new mode needs a place in
// one of the two lists as well as a row. The modes of the second group are named, not covered by a
// default, so that compilers can point out a missing one.
bool isWorkspaceMode(FloatingUiMode mode) {
    switch (mode) {
    case FloatingUiMode::expanded:
    case FloatingUiMode::settings:
    case FloatingUiMode::selectionWorkbench:
    case FloatingUiMode::meetingNotetaker:
    case FloatingUiMode::personalApps:
    case FloatingUiMode::researchProjects:
        return true;
    case FloatingUiMode::collapsed:
    case FloatingUiMode::commandPalette:
    case FloatingUiMode::catalogLab:
    case FloatingUiMode::usageMeter:
        break;
    }
    return false;
}

}  // namespace quillon
