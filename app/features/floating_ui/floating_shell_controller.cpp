/*
 * Turns host events and view calls into changes of one published shell state and starts the window
 * work that goes with them. Changes made here go through _publish, which settles dependent fields
 * before listeners see the new state; window and selection calls are forwarded to the two parts.
 * Panel operations publish first and start layout afterwards, so that work begins with the new
 * mode in place. A method that waits takes a life token beforehand and tests it after the wait
 * before using the object again.
 */
#include "app/features/floating_ui/floating_shell_controller.h"

#include "app/core/api/personal_apps_api.h"
#include "app/core/kit/async.h"
#include "app/core/window/windows_host.h"
#include "app/features/context_menu/context_tool.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"
#include "app/features/preferences/ui_preferences_controller.h"
#include "app/features/writing/writing_tools.h"
#include "app/providers.h"

#include <QTimer>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace quillon {

namespace {

const QString kSummarizePrompt = QStringLiteral("Summarise the selected text.");
const QString kMeetingNotetakerTitle = QStringLiteral("Meeting Notetaker");

// Takes both arguments by value, so the coroutine frame keeps the preferences alive until the call
// ends, whatever becomes of the controller that started it.
QCoro::Task<> rememberTool(std::shared_ptr<UiPreferencesController> preferences, QString id) {
    auto remember = preferences->rememberTool(std::move(id));
    co_await std::move(remember);
}

// Words are matched exactly; any other word, "Writing" with a capital included, ends at askAi
// instead of failing.
AssistantCategory categoryForToolWord(const QString& word) {
    if (word == u"writing") return AssistantCategory::writing;
    if (word == u"email") return AssistantCategory::email;
    if (word == u"documents") return AssistantCategory::documents;
    if (word == u"data") return AssistantCategory::data;
    if (word == u"tasks") return AssistantCategory::tasks;
    if (word == u"meetings") return AssistantCategory::meetings;
    return AssistantCategory::askAi;
}

// The tool id a context tool is kept under: the meeting tools open the office assistant's
// tools of the same purpose.
QString keptContextToolId(const QString& id) {
    if (id == u"minutes") return QStringLiteral("meeting_notes");
    if (id == u"decisions") return QStringLiteral("meeting_decisions");
    if (id == u"action_register") return QStringLiteral("meeting_actions");
    return id;
}

}  // namespace

FloatingShellController::FloatingShellController(ProviderContainer& ref)
    : _ref(ref), _state(FloatingShellState()), _window(ref, *this), _selection(ref, *this) {
    _bindHost();
    // The zero delay puts initialize off until the event loop runs again, after this constructor
    // has returned. The timer has no context object to cancel it, so the token is what protects
    // the captured `this`.
    QTimer::singleShot(0, [this, life = _life.token()] {
        if (life) runDetached(_window.initialize());
    });
}

FloatingShellController::~FloatingShellController() { dispose(); }

// Runs from the provider's disposer and again from the destructor, so each step here must bear a
// second call. Ending the life is what makes coroutines still waiting stop when they resume.
void FloatingShellController::dispose() {
    _traySubscription.cancel();
    _hotkeySubscription.cancel();
    _displaySubscription.cancel();
    _life.end();
}

std::shared_ptr<UiPreferencesController> FloatingShellController::_preferences() const {
    return _ref.get(uiPreferencesProvider);
}

// Suppose Settings is recording a shortcut and expand() is called: `next` has mode expanded with
// capture still on, capture is switched off, the layout is worked out for the expanded panel, and
// one state is set. Listeners don't see the steps between.
void FloatingShellController::_publish(const FloatingShellState::Changes& changes) {
    if (!mounted()) return;
    FloatingShellState next = state().copyWith(changes);
    // The recorder belongs to Settings. Left open after Back, the palette or the shortcut's own
    // menu, it would take the next key typed anywhere in the window (a bare letter included) as
    // the new global shortcut; so whatever leaves Settings ends it, as collapsing does.
    const bool leavesRecording = next.hotkeyCapture() && state().mode() == FloatingUiMode::settings &&
                                 next.mode() != FloatingUiMode::settings;
    if (leavesRecording) next = next.copyWith({.hotkeyCapture = false});
    // A panel that opens, closes or changes kind is placed with the same state that shows it.
    // Waiting for the next pass would show it for a while at the place the previous mode's
    // layout kept for it (a collapsed orb keeps room for the largest panel), then move it. The
    // window does not move: its place depends on the orb alone.
    const bool panelChanged =
        next.mode() != state().mode() || next.selectedCategory() != state().selectedCategory();
    // Before a first layout exists there is nothing to replace, and that layout is left to a
    // regular pass. When no layout can be worked out from the last areas, the old one stays.
    if (panelChanged && next.layout()) {
        if (auto layout = _window.layoutOnLastAreas(next)) next = next.copyWith({.layout = std::move(layout)});
    }
    _state.set(std::move(next));
    // Started after the state is set, so the restore begins with capture already off.
    if (leavesRecording) _window.startRestore();
}

// --- Host events ---

void FloatingShellController::_bindHost() {
    const auto host = _ref.get(windowsHostProvider);
    // Each handler keeps its own copy of the token and tests it before touching `this`. The
    // handlers can't wait, so the coroutines they start are detached.
    const auto life = _life.token();
    _traySubscription = host->trayActions().subscribe([this, life](const QString& action) {
        if (life) _onTray(action);
    });
    _hotkeySubscription = host->hotkeys().subscribe([this, life] {
        if (life) runDetached(invokeFromHotkey());
    });
    _displaySubscription = host->displayChanges().subscribe([this, life] {
        if (life) runDetached(applyLayout());
    });
}

// An action that matches none of the four words is ignored.
void FloatingShellController::_onTray(const QString& action) {
    if (action == u"show") {
        runDetached(showOverlay());
    } else if (action == u"hide") {
        runDetached(hideOverlay());
    } else if (action == u"settings") {
        openSettings();
    } else if (action == u"exit") {
        // The exit request comes last, once the hidden state is published and hiding the window
        // has been started.
        _publish({.visible = false});
        _window.startHide();
        _ref.read(appExitRequestedProvider).set(true);
    }
}

QCoro::Task<> FloatingShellController::showOverlay() { return _window.showOverlay(); }

QCoro::Task<> FloatingShellController::hideOverlay() { return _window.hideOverlay(); }

QCoro::Task<> FloatingShellController::invokeFromHotkey() {
    // The capture comes before anything is shown, so the selection is read before the overlay can
    // take the foreground. `false` keeps an earlier selection from passing for the one just made.
    const auto life = _life.token();
    auto capture = captureFromForeground(false);
    co_await std::move(capture);
    if (!life) co_return;
    // Read after the capture, since the window may have been shown or hidden during that wait.
    if (!state().visible()) {
        auto show = showOverlay();
        co_await std::move(show);
        if (!life) co_return;
    }
    _publish({.mode = FloatingUiMode::expanded});
    auto layout = applyLayout();
    co_await std::move(layout);
}

// --- Selection and tool runs ---

QCoro::Task<> FloatingShellController::captureFromForeground(bool keepPreviousOnFailure) {
    return _selection.captureFromForeground(keepPreviousOnFailure);
}

QCoro::Task<QString> FloatingShellController::captureWritingSource() { return _selection.captureWritingSource(); }

QCoro::Task<> FloatingShellController::retryCapture() { return _selection.retryCapture(); }

void FloatingShellController::clearCapturedSource() { _selection.clearCapturedSource(); }

QCoro::Task<> FloatingShellController::runTransform(QString sourceText) {
    return _selection.runTransform(std::move(sourceText));
}

// The work is done within the call itself; co_return only gives callers the same task type as the
// other operations.
QCoro::Task<> FloatingShellController::cancelSelection() {
    _selection.cancelSelection();
    co_return;
}

QCoro::Task<> FloatingShellController::replaceSelection(bool allowPaste) {
    return _selection.replaceSelection(allowPaste);
}

QCoro::Task<> FloatingShellController::confirmPaste() { return _selection.confirmPaste(); }

QCoro::Task<> FloatingShellController::copyPreview() { return _selection.copyPreview(); }

void FloatingShellController::beginLocalAction() { _selection.beginLocalAction(); }

void FloatingShellController::applyLocalPreview(const QString& text, const std::optional<QString>& note) {
    _selection.applyLocalPreview(text, note);
}

void FloatingShellController::failLocalAction(const QString& code, const QString& message) {
    _selection.failLocalAction(code, message);
}

// --- Modes and navigation ---

void FloatingShellController::_showPanel(const FloatingShellState::Changes& changes, bool refresh) {
    // `refresh` reloads the personal apps and is passed as true by expand and openPalette. Nothing
    // here is waited for, so the panel can appear with the old app list and change when the reply
    // arrives.
    _publish(changes);
    _window.startLayout();
    _window.startShow();
    if (refresh) runDetached(refreshPersonalApps());
}

void FloatingShellController::expand() {
    _showPanel({.mode = FloatingUiMode::expanded, .visible = true}, true);
}

void FloatingShellController::openPalette() {
    _showPanel({.mode = FloatingUiMode::commandPalette, .visible = true}, true);
}

void FloatingShellController::openSettings() {
    _showPanel({.mode = FloatingUiMode::settings, .visible = true}, false);
}

// Unlike openSettings, this drops the category. Unless something sets one in between, the next
// openCategory then has nothing to compare with and keeps the session, whichever category it
// opens.
void FloatingShellController::openResearchProjects() {
    _showPanel({.mode = FloatingUiMode::researchProjects, .visible = true, .clearCategory = true}, false);
}

void FloatingShellController::openUsageMeter() {
    _showPanel({.mode = FloatingUiMode::usageMeter, .visible = true}, false);
}

void FloatingShellController::openCatalogLab() {
    _showPanel({.mode = FloatingUiMode::catalogLab, .visible = true}, false);
}

// An empty toolId still counts as a set value in the change, so it overwrites the id an earlier
// tool left behind.
void FloatingShellController::openPersonalApps(const QString& toolId) {
    _showPanel({.mode = FloatingUiMode::personalApps, .visible = true, .contextToolId = toolId}, false);
}

void FloatingShellController::openMeetingNotetaker() {
    const auto recorder = _ref.get(meetingRecorderProvider);
    // A recording under way is left as it is; the setup step is asked for just when none is
    // running.
    if (!recorder->state().recording) recorder->showSetup();
    _showPanel({.mode = FloatingUiMode::meetingNotetaker,
                .visible = true,
                .selectedCategory = AssistantCategory::meetings,
                .resultTitle = kMeetingNotetakerTitle},
               false);
}

// Decides whether captured text may follow the user into `category`. Going from writing to email
// drops context, preview, note and error; reopening writing keeps them. With no category selected
// the session is kept too, so text captured by the shortcut survives the first choice in the menu.
SelectionSession FloatingShellController::_sessionForCategory(AssistantCategory category) const {
    const auto& selected = state().selectedCategory();
    if (!selected || *selected == category) return state().session();
    return state().session().copyWith(
        {.clearContext = true, .clearPreview = true, .clearNote = true, .clearError = true});
}

void FloatingShellController::openCategory(AssistantCategory category) {
    // _sessionForCategory runs while the change is being built, so it still compares with the
    // category being left. The empty contextToolId drops a tool chosen earlier through
    // openContextTool.
    _publish({.mode = FloatingUiMode::selectionWorkbench,
              .selectedCategory = category,
              .resultTitle = categoryLabel(category),
              .session = _sessionForCategory(category),
              .contextToolId = QString()});
    _window.startLayout();
}

void FloatingShellController::collapse() {
    _publish({.mode = FloatingUiMode::collapsed,
              .hotkeyCapture = false,
              .clearCategory = true,
              .clearResult = true,
              .clearSession = true});
    // The change above already turns capture off, so _publish finds no recording to end and starts
    // no restore; it has to be started here.
    _window.startRestore();
    _window.startLayout();
}

void FloatingShellController::setHotkeyCapture() {
    _publish({.hotkeyCapture = true});
    _window.startFocus();
}

QCoro::Task<> FloatingShellController::toggleExpanded() {
    const auto now = std::chrono::steady_clock::now();
    // A dropped tap doesn't move _lastToggle. With an unscaled limit of 400 ms and taps at 0, 300
    // and 450 ms, the second is ignored and the third counts, being 450 ms after the first.
    if (_lastToggle && now - *_lastToggle < scaledLimit(kToggleDebounce)) co_return;
    _lastToggle = now;
    const auto life = _life.token();
    if (!state().visible()) {
        auto show = showOverlay();
        co_await std::move(show);
        if (!life) co_return;
    }
    // The mode is read after the possible wait for showing, so it is the current one. A tap with a
    // panel open closes that panel.
    if (state().mode() != FloatingUiMode::collapsed) {
        collapse();
        co_return;
    }
    // While a recording runs, the tap returns to the notetaker instead of the menu. collapse()
    // cleared the category, so it is set again with the mode.
    if (_ref.read(meetingRecorderProvider).state().recording) {
        _publish({.mode = FloatingUiMode::meetingNotetaker, .selectedCategory = AssistantCategory::meetings});
    } else {
        _publish({.mode = FloatingUiMode::expanded});
    }
    // The panel goes where the layout puts it for the open mode: the last pass laid the window
    // out for the collapsed orb, which places no panel of this size.
    auto layout = applyLayout();
    co_await std::move(layout);
}

void FloatingShellController::openContextTool(const QString& id) {
    if (id == u"notetaker") {
        openMeetingNotetaker();
        return;
    }
    const auto& apps = state().personalApps();
    // Personal apps are looked up before the built-in tools, so an app sharing a built-in tool's
    // id is the one that opens.
    if (std::any_of(apps.begin(), apps.end(), [&](const PersonalAppSummary& app) { return app.id == id; })) {
        openPersonalApps(id);
        return;
    }
    const ContextTool* tool = findContextTool(id);
    // Returning here keeps an unknown id from being remembered in the preferences.
    if (!tool) return;
    // Remembered under the id as passed, while the state may hold a mapped one: "minutes" is
    // remembered as "minutes" but kept in contextToolId as "meeting_notes".
    runDetached(rememberTool(_preferences(), id));
    // Must come before the publish below, which builds on the current session: by then the last
    // preview, note and error are already cleared.
    if (tool->category == u"writing") selectWritingTool(id);
    const AssistantCategory category = categoryForToolWord(tool->category);
    // Only the summarize tool brings its own prompt. For other tools the change carries nullopt,
    // which leaves the present prompt untouched.
    const bool summarize = id == SelectionRunController::kSummarizeToolId;
    _publish({.mode = FloatingUiMode::selectionWorkbench,
              .selectedCategory = category,
              .resultTitle = tool->label,
              .askPrompt = summarize ? std::optional<QString>(kSummarizePrompt) : std::nullopt,
              .session = _sessionForCategory(category),
              .contextToolId = keptContextToolId(id)});
    _window.startLayout();
}

void FloatingShellController::selectWritingTool(const QString& id) {
    const WritingTool& tool = writingToolById(id);
    _publish({.session = state().session().copyWith({.clearPreview = true, .clearNote = true, .clearError = true}),
              .writingToolId = tool.id,
              .writingOptions = defaultOptionsFor(tool),
              .showWritingDiff = false});
}

void FloatingShellController::setWritingOption(const QString& key, const QString& value) {
    // Edits a copy, because the state changes only by publishing. A known key is updated in place
    // and keeps its position; a new key goes to the end.
    WritingOptionValues options = state().writingOptions();
    const auto it = std::find_if(options.begin(), options.end(), [&](const auto& entry) { return entry.first == key; });
    if (it != options.end()) {
        it->second = value;
    } else {
        options.emplace_back(key, value);
    }
    _publish({.writingOptions = std::move(options)});
}

void FloatingShellController::toggleWritingDiff() { _publish({.showWritingDiff = !state().showWritingDiff()}); }

void FloatingShellController::setAskPrompt(const QString& text) { _publish({.askPrompt = text}); }

// --- Drag and resize ---

QCoro::Task<> FloatingShellController::beginDrag(std::optional<QPointF> grabOffset) {
    return _window.beginDrag(grabOffset);
}

QCoro::Task<> FloatingShellController::updateDrag() { return _window.updateDrag(); }

QCoro::Task<> FloatingShellController::endDrag() { return _window.endDrag(); }

void FloatingShellController::growPanel(QPointF delta) { _window.growPanel(delta); }

QCoro::Task<> FloatingShellController::endPanelResize() { return _window.endPanelResize(); }

// --- Shortcut and personal apps ---

QCoro::Task<> FloatingShellController::assignHotkey(HotkeyBinding binding) {
    const auto life = _life.token();
    auto store = _preferences()->setHotkey(binding);
    co_await std::move(store);
    if (!life) co_return;
    auto registration = _window.registerHotkey(binding);
    co_await std::move(registration);
    if (!life) co_return;
    // Ending the recording without leaving Settings doesn't meet the condition in _publish that
    // starts a restore, so the restore follows explicitly.
    _publish({.hotkeyCapture = false});
    auto restore = _window.restore();
    co_await std::move(restore);
}

QCoro::Task<> FloatingShellController::refreshPersonalApps() {
    const auto life = _life.token();
    // Filled locally and published whole after the wait, so a reply that fails midway can't reach
    // the state. An empty list returned without an error does replace the old one.
    std::vector<PersonalAppSummary> list;
    try {
        auto request = PersonalAppsApi(_ref).summaries();
        list = co_await std::move(request);
    } catch (...) {
        // A failed call, a reply of the wrong shape or one damaged entry keeps the list as it was.
        co_return;
    }
    if (!life) co_return;
    _publish({.personalApps = std::move(list)});
}

QCoro::Task<> FloatingShellController::applyLayout() { return _window.applyLayout(); }

// The disposer ends the controller's life even if someone still holds a shared pointer to it, so
// resumed coroutines stop before they reach for the container.
const Provider<FloatingShellController> floatingShellProvider(
    "floatingShellProvider",
    [](ProviderContainer& container) { return std::make_shared<FloatingShellController>(container); },
    [](FloatingShellController& controller) { controller.dispose(); });

}  // namespace quillon
