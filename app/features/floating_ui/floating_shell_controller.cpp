#include "app/features/floating_ui/floating_shell_controller.h"

#include "app/core/api/api_exception.h"
#include "app/core/api/brindlex_api.h"
#include "app/core/api/error_codes.h"
#include "app/core/api/tool_run_event_decoder.h"
#include "app/core/kit/async.h"
#include "app/core/kit/startup_gate.h"
#include "app/core/kit/json.h"
#include "app/core/kit/text.h"
#include "app/core/window/display_geometry.h"
#include "app/core/window/floating_placement.h"
#include "app/core/window/windows_host.h"
#include "app/features/context_menu/context_tool.h"
#include "app/features/floating_ui/models/floating_metrics.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"
#include "app/features/preferences/ui_preferences_controller.h"
#include "app/features/text_capture/selection_lifecycle.h"
#include "app/features/text_capture/selection_service.h"
#include "app/features/writing/writing_tools.h"
#include "app/providers.h"

#include <QCoroAsyncGenerator>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <string>
#include <utility>
#include <variant>

namespace quillon {

namespace {

using namespace std::chrono_literals;

const QString kCaptureTimeoutCode = QStringLiteral("capture_timeout");
const QString kCaptureTimeoutMessage =
    QStringLiteral("Could not read the other window. Type or paste the text, or tap Capture selection again.");
const QString kEmptySelectionCode = QStringLiteral("empty_selection");
const QString kNoSourceMessage =
    QStringLiteral("Type or paste the text, or select it in another window and tap Retry.");
const QString kNoQuestionMessage = QStringLiteral("Select text or type a question, then retry.");
const QString kInputInvalidCode = QStringLiteral("app_input_invalid");
const QString kDrafterInputsMessage =
    QStringLiteral("Add reviewer comments and evidence of revisions before drafting a response.");
const QString kCancelledCode = QStringLiteral("cancelled");
const QString kCancelledMessage = QStringLiteral("Cancelled.");
const QString kBridgeFailedCode = QStringLiteral("failed");
const QString kBridgeFailedMessage = QStringLiteral("The selection bridge failed.");
const QString kSummarizeToolId = QStringLiteral("summarize");
const QString kSummarizePrompt = QStringLiteral("Summarise the selected text.");
const QString kReviewerResponseDrafterId = QStringLiteral("qx_reviewer_response_drafter");
const QString kMeetingNotetakerTitle = QStringLiteral("Meeting Notetaker");
const char* kPersonalAppsPath = "/api/v1/personal-apps?user_id=local";

// Free coroutines that hold the service they call: a detached call keeps its service alive even
// when the controller goes first.
QCoro::Task<> showWindow(std::shared_ptr<WindowsHost> host) {
    auto show = host->showNoActivate();
    co_await std::move(show);
}

QCoro::Task<> hideWindow(std::shared_ptr<WindowsHost> host) {
    auto hide = host->hide();
    co_await std::move(hide);
}

QCoro::Task<> restoreWindow(std::shared_ptr<WindowsHost> host) {
    auto restore = host->restoreNoActivate();
    co_await std::move(restore);
}

QCoro::Task<> focusWindow(std::shared_ptr<WindowsHost> host) {
    auto focus = host->focusForTextInput();
    co_await std::move(focus);
}

// Asks the backend to stop a run; its answer and any failure change nothing here.
QCoro::Task<> sendCancel(std::shared_ptr<BrindlexApi> api, std::string runId) {
    try {
        auto cancel = api->cancelRun(std::move(runId));
        co_await std::move(cancel);
    } catch (...) {
    }
}

QCoro::Task<> rememberTool(std::shared_ptr<UiPreferencesController> preferences, QString id) {
    auto remember = preferences->rememberTool(std::move(id));
    co_await std::move(remember);
}

// Resumes when the stored preferences have been read (at once when they already are).
QCoro::Task<> untilLoaded(std::shared_ptr<UiPreferencesController> preferences) {
    while (!preferences->isLoaded()) {
        auto changed = qCoro(preferences.get(), &UiPreferencesController::stateChanged);
        co_await std::move(changed);
    }
}

QString failureCode(const ApiException& error) {
    if (error.code()) return toQString(*error.code());
    return error.isLlmUnavailable() ? QString::fromLatin1(kLlmNotConfiguredCode) : QStringLiteral("failed");
}

std::optional<QString> noteOrNone(const QString& note) {
    if (note.isEmpty()) return std::nullopt;
    return note;
}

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

QString optionValue(const WritingOptionValues& options, const QString& key) {
    QString value;
    for (const auto& [k, v] : options) {
        if (k == key) value = v;
    }
    return value;
}

}  // namespace

// A layout pass that later callers join; they resume when it ends. Waiters are resumed by the
// pass's own frame after it has let go of the controller.
struct FloatingShellController::LayoutPass {
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;

    void finish() {
        done = true;
        const auto resume = std::exchange(waiters, {});
        for (const auto handle : resume) handle.resume();
    }

    // Holds a plain pointer; the awaiting frame keeps the pass alive.
    struct Awaiter {
        LayoutPass* pass;
        bool await_ready() const noexcept { return pass->done; }
        void await_suspend(std::coroutine_handle<> handle) { pass->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
};

FloatingShellController::FloatingShellController(ProviderContainer& ref)
    : _ref(ref), _state(FloatingShellState()) {
    _bindHost();
    QTimer::singleShot(0, [this, life = _life.token()] {
        if (life) runDetached(_initialize());
    });
}

FloatingShellController::~FloatingShellController() { dispose(); }

void FloatingShellController::dispose() {
    _traySubscription.cancel();
    _hotkeySubscription.cancel();
    _displaySubscription.cancel();
    _life.end();
}

std::shared_ptr<WindowsHost> FloatingShellController::_host() const { return _ref.get(windowsHostProvider); }

std::shared_ptr<UiPreferencesController> FloatingShellController::_preferences() const {
    return _ref.get(uiPreferencesProvider);
}

double FloatingShellController::_devicePixelRatio() const { return _ref.read(devicePixelRatioProvider).value(); }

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
    if (panelChanged && next.layout() && !_lastAreas.empty()) {
        const UiPreferences prefs = _preferences()->state();
        const QSizeF workArea = nearestWorkArea(next.orbScreen(), _lastAreas).rect.size();
        next = next.copyWith({.layout = _composeLayout(next, prefs.customPanelSize(), _lastAreas, prefs.panelSize,
                                                       workArea, prefs.uiScale)});
    }
    _state.set(std::move(next));
    if (leavesRecording) runDetached(restoreWindow(_host()));
}

void FloatingShellController::_publishSession(const SelectionSession& session) { _publish({.session = session}); }

// --- Host events and start-up ---

void FloatingShellController::_bindHost() {
    const auto host = _host();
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

QCoro::Task<> FloatingShellController::_initialize() {
    const auto life = _life.token();
    // The orb position and the shortcut are the user's only once the stored preferences are in;
    // reading them earlier would place the orb and register the shortcut from the defaults.
    const auto preferences = _preferences();
    if (!preferences->isLoaded()) {
        auto loaded = withTimeout(untilLoaded(preferences), scaledLimit(kPreferencesLoadLimit));
        try {
            co_await std::move(loaded);
        } catch (const TimeoutError&) {
            // Go on with what the preferences hold now (the defaults).
        }
        if (!life) co_return;
    }
    const UiPreferences prefs = preferences->state();
    const double ratio = _devicePixelRatio();
    const FloatingMetrics metrics = FloatingMetrics::scaled(prefs.uiScale);

    auto areasRequest = _host()->getWorkAreas(ratio);
    const std::vector<WorkArea> areas = co_await std::move(areasRequest);
    if (!life) co_return;

    if (prefs.orbX && prefs.orbY) {
        _publish({.orbScreen = QPointF(*prefs.orbX, *prefs.orbY)});
    } else if (!areas.empty()) {
        const auto primary = std::find_if(areas.begin(), areas.end(), [](const WorkArea& a) { return a.primary; });
        const WorkArea& area = primary != areas.end() ? *primary : areas.front();
        _publish({.orbScreen = QPointF(area.rect.right() - metrics.orb.width() - kOrbRightInset,
                                       area.rect.center().y() - metrics.orb.height() / 2)});
    }

    auto registration = _registerHotkey(prefs.hotkey);
    co_await std::move(registration);
    if (!life) co_return;
    auto layout = applyLayout();
    co_await std::move(layout);
    if (!life) co_return;
    auto show = showWindow(_host());
    co_await std::move(show);
    // The orb is on the screen: the backend calls held while it was being placed may go.
    StartupGate::open();
}

QCoro::Task<> FloatingShellController::_registerHotkey(HotkeyBinding binding) {
    const auto life = _life.token();
    auto request = _host()->registerHotkey(binding.control, binding.alt, binding.shift, binding.win, binding.vk);
    const bool registered = co_await std::move(request);
    if (!life) co_return;
    if (registered) {
        _publish({.clearHotkeyError = true});
    } else {
        _publish({.hotkeyError = QStringLiteral("Could not register ") + binding.display() +
                                 QStringLiteral(". Another app may own it.")});
    }
}

void FloatingShellController::_onTray(const QString& action) {
    if (action == u"show") {
        runDetached(showOverlay());
    } else if (action == u"hide") {
        runDetached(hideOverlay());
    } else if (action == u"settings") {
        openSettings();
    } else if (action == u"exit") {
        _publish({.visible = false});
        runDetached(hideWindow(_host()));
        _ref.read(appExitRequestedProvider).set(true);
    }
}

QCoro::Task<> FloatingShellController::showOverlay() {
    const auto life = _life.token();
    _publish({.visible = true});
    auto show = showWindow(_host());
    co_await std::move(show);
    if (!life) co_return;
    auto layout = applyLayout();
    co_await std::move(layout);
}

QCoro::Task<> FloatingShellController::hideOverlay() {
    _publish({.mode = FloatingUiMode::collapsed, .visible = false});
    auto hide = hideWindow(_host());
    co_await std::move(hide);
}

QCoro::Task<> FloatingShellController::invokeFromHotkey() {
    const auto life = _life.token();
    auto capture = captureFromForeground(false);
    co_await std::move(capture);
    if (!life) co_return;
    if (!state().visible()) {
        auto show = showOverlay();
        co_await std::move(show);
        if (!life) co_return;
    }
    _publish({.mode = FloatingUiMode::expanded});
    auto layout = applyLayout();
    co_await std::move(layout);
}

// --- Capture ---

QCoro::Task<> FloatingShellController::captureFromForeground(bool keepPreviousOnFailure) {
    const auto life = _life.token();
    auto settle = QCoro::sleepFor(scaledLimit(kCaptureSettleDelay));
    co_await std::move(settle);
    if (!life) co_return;

    const std::optional<SelectionContext> previous = state().session().context();
    _publishSession(SelectionLifecycle::beginCapture(state().session()));

    // No answer in time, an error while asking and a missing service all mean "no result".
    std::optional<SelectionOutcome> result;
    try {
        const auto service = _ref.get(selectionServiceProvider);
        auto capture = withTimeout(service->capture(), scaledLimit(kCaptureTimeout));
        result = co_await std::move(capture);
    } catch (...) {
        result.reset();
    }
    if (!life) co_return;

    const SelectionSession current = state().session();
    SelectionSession next;
    if (!result) {
        // The earlier context goes too: a caller reading the session after this capture must not
        // take the old selection for a new one.
        next = SelectionLifecycle::fail(current.copyWith({.clearContext = true}), kCaptureTimeoutCode,
                                        kCaptureTimeoutMessage);
    } else if (result->ok() && result->context() && !isBlank(result->context()->text())) {
        next = SelectionLifecycle::applyCapture(current, *result);
    } else if (keepPreviousOnFailure && previous && !isBlank(previous->text())) {
        next = current.copyWith({.phase = SelectionPhase::captured, .context = previous, .clearError = true});
    } else {
        next = SelectionLifecycle::applyCapture(current, *result);
    }
    _publishSession(next);
}

QCoro::Task<QString> FloatingShellController::captureWritingSource() {
    const auto life = _life.token();
    auto capture = captureFromForeground(false);
    co_await std::move(capture);
    QString text;
    if (life && state().session().context()) text = state().session().context()->text();
    co_return text;
}

QCoro::Task<> FloatingShellController::retryCapture() {
    auto capture = captureFromForeground(false);
    co_await std::move(capture);
}

void FloatingShellController::clearCapturedSource() {
    _publishSession(
        state().session().copyWith(
            {.clearContext = true, .clearPreview = true, .clearNote = true, .clearError = true}));
}

// --- Tool runs ---

QCoro::Task<> FloatingShellController::runTransform(QString sourceText) {
    // A second run would write its deltas into the same preview as the first.
    if (state().runInProgress()) co_return;
    const auto life = _life.token();
    _publish({.runInProgress = true});
    std::exception_ptr failure;
    try {
        auto run = _transform(std::move(sourceText));
        co_await std::move(run);
    } catch (...) {
        failure = std::current_exception();
    }
    if (life) _publish({.runInProgress = false});
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> FloatingShellController::_transform(QString sourceText) {
    const auto life = _life.token();
    QString text = trimWhiteSpace(sourceText);
    if (text.isEmpty()) {
        auto capture = captureFromForeground(true);
        co_await std::move(capture);
        if (!life) co_return;
    }

    const FloatingShellState start = state();
    const AssistantCategory category = start.selectedCategory().value_or(AssistantCategory::writing);
    if (text.isEmpty() && start.session().context()) text = trimWhiteSpace(start.session().context()->text());

    QString appId;
    if (start.contextToolId() == kSummarizeToolId) {
        appId = kSummarizeToolId;
    } else if (category != AssistantCategory::writing) {
        appId = assistantCategoryInfo(category).defaultToolId;
    } else {
        appId = start.writingToolId();
    }
    const WritingTool* tool = category == AssistantCategory::writing ? &writingToolById(appId) : nullptr;
    const bool drafter = tool && tool->id == kReviewerResponseDrafterId;
    const QString prompt = trimWhiteSpace(start.askPrompt());

    const auto refuse = [this](const QString& code, const QString& message) {
        _publishSession(SelectionLifecycle::fail(state().session(), code, message));
    };
    if (text.isEmpty() && !drafter && (category != AssistantCategory::askAi || appId == kSummarizeToolId)) {
        refuse(kEmptySelectionCode, kNoSourceMessage);
        co_return;
    }
    const auto optionBlank = [&](const char* key) {
        return trimWhiteSpace(optionValue(start.writingOptions(), QString::fromLatin1(key))).isEmpty();
    };
    if (drafter && (optionBlank("reviewer_comments") || optionBlank("revision_evidence"))) {
        refuse(kInputInvalidCode, kDrafterInputsMessage);
        co_return;
    }
    if (category == AssistantCategory::askAi && text.isEmpty() && prompt.isEmpty()) {
        refuse(kEmptySelectionCode, kNoQuestionMessage);
        co_return;
    }

    _cancelRequested = false;
    _runId.reset();
    _publishSession(SelectionLifecycle::beginTransform(state().session()));

    ToolInputs inputs;
    if (!text.isEmpty()) inputs["text"] = toUtf8(text);
    if (category == AssistantCategory::askAi && appId != kSummarizeToolId) inputs["question"] = toUtf8(prompt);
    if (category == AssistantCategory::writing) {
        for (const auto& [key, value] : start.writingOptions()) inputs[toUtf8(key)] = toUtf8(value);
    }
    const std::string app = toUtf8(appId);


    StreamCancellation streamCancel;
    _runStream = streamCancel;
    QString preview;
    bool backendCancelled = false;
    std::exception_ptr streamError;
    try {
        const auto api = _ref.get(apiClientProvider);
        auto stream = api->executeAppStream(app, inputs, streamCancel);
        QCORO_FOREACH(const Json& raw, stream) {
            if (!life || _cancelRequested) break;
            const ToolRunEvent event = ToolRunEventDecoder::decode(raw);
            if (event.runId) _runId = toQString(*event.runId);
            if (const auto* delta = std::get_if<ToolRunDelta>(&event.kind)) {
                preview += toQString(delta->text);
                _publishSession(SelectionLifecycle::applyPreview(state().session(), preview));
            } else if (const auto* result = std::get_if<ToolRunFinal>(&event.kind)) {
                if (result->text) preview = toQString(*result->text);
                _publishSession(
                    SelectionLifecycle::applyPreview(state().session(), preview, noteOrNone(toQString(result->note))));
            } else if (const auto* failure = std::get_if<ToolRunFailure>(&event.kind)) {
                throw ApiException(failure->message, std::nullopt, failure->code);
            } else if (std::holds_alternative<ToolRunStopped>(event.kind)) {
                backendCancelled = true;
                break;
            }
        }
    } catch (...) {
        streamError = std::current_exception();
    }
    if (!life) co_return;
    if (backendCancelled) {
        _publishCancelled();
        co_return;
    }

    if (!streamError) {
        if (_cancelRequested) {
            _publishCancelled();
            co_return;
        }
        if (!trimWhiteSpace(preview).isEmpty()) {
            _endRun();
            co_return;
        }
        // The stream gave no text: the whole result, once; this was already the one whole-result
        // request, so its failure ends the run.
        auto whole = _runWholeResult(app, inputs, {.keepNote = true, .clearPreviewOnFailure = true});
        co_await std::move(whole);
        co_return;
    }

    // The stream failed: a backend refusal ends the run; anything else (no reply head in time,
    // a connection failure, a line that is not JSON) falls back to the whole result.
    try {
        std::rethrow_exception(streamError);
    } catch (const ApiException& error) {
        _publishSession(
            SelectionLifecycle::fail(state().session(), failureCode(error), toQString(error.userMessage()), true));
        _endRun();
        co_return;
    } catch (...) {
    }
    if (_cancelRequested) {
        _publishCancelled();
        co_return;
    }
    // A failure other than the backend's is described by the stream's error, which came first.
    auto whole = _runWholeResult(app, inputs, {.failureToDescribe = streamError});
    co_await std::move(whole);
}

void FloatingShellController::_endRun() {
    _runId.reset();
    _cancelRequested = false;
}

void FloatingShellController::_publishCancelled() {
    _publishSession(SelectionLifecycle::fail(state().session(), kCancelledCode, kCancelledMessage));
    _endRun();
}

QCoro::Task<> FloatingShellController::_runWholeResult(std::string app, ToolInputs inputs, WholeResultRun how) {
    const auto life = _life.token();
    std::exception_ptr failure;
    try {
        const auto api = _ref.get(apiClientProvider);
        auto request = api->executeApp(app, inputs);
        const AppExecutionResult result = co_await std::move(request);
        if (!life) co_return;
        if (_cancelRequested) {
            _publishCancelled();
            co_return;
        }
        const std::optional<QString> note = how.keepNote ? noteOrNone(toQString(result.note())) : std::nullopt;
        _publishSession(SelectionLifecycle::applyPreview(state().session(), toQString(result.text()), note));
        _endRun();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!life) co_return;
    if (_cancelRequested) {
        _publishCancelled();
        co_return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& error) {
        _publishSession(SelectionLifecycle::fail(state().session(), failureCode(error),
                                                 toQString(error.userMessage()), how.clearPreviewOnFailure));
    } catch (...) {
        const std::exception_ptr described = how.failureToDescribe ? how.failureToDescribe : failure;
        _publishSession(SelectionLifecycle::fail(state().session(), QStringLiteral("failed"),
                                                 toQString(describeException(described)), how.clearPreviewOnFailure));
    }
    _endRun();
}

QCoro::Task<> FloatingShellController::cancelSelection() {
    _cancelRequested = true;
    const std::optional<QString> runId = _runId;
    // The panel closes at once and the stream stops being read: waiting for the backend's answer
    // first would leave the panel open while the preview keeps filling. The run notices the
    // cancel at once and ends on the session the collapse left.
    collapse();
    if (_runStream) _runStream->cancel();
    if (runId && !runId->isEmpty()) {
        try {
            runDetached(sendCancel(_ref.get(apiClientProvider), toUtf8(*runId)));
        } catch (...) {
            // Without a client there is no run on the backend to stop.
        }
    }
    co_return;
}

// --- Replace, copy and paste approval ---

QCoro::Task<> FloatingShellController::replaceSelection(bool allowPaste) {
    const auto life = _life.token();
    const SelectionSession session = state().session();
    if (!session.context() || !session.previewText() || session.previewText()->isEmpty()) co_return;
    _publishSession(SelectionLifecycle::beginReplace(session));

    std::optional<SelectionOutcome> outcome;
    try {
        const auto service = _ref.get(selectionServiceProvider);
        auto replace = service->replace(*session.context(), *session.previewText(), allowPaste);
        outcome = co_await std::move(replace);
    } catch (...) {
        // An answer that could not be read at all: the session must not stay in "replacing".
        outcome.reset();
    }
    if (!life) co_return;
    if (!outcome) {
        _publishSession(SelectionLifecycle::fail(state().session(), kBridgeFailedCode, kBridgeFailedMessage));
        co_return;
    }
    _publishSession(SelectionLifecycle::applyReplace(state().session(), *outcome));
}

QCoro::Task<> FloatingShellController::confirmPaste() {
    auto replace = replaceSelection(true);
    co_await std::move(replace);
}

QCoro::Task<> FloatingShellController::copyPreview() {
    const auto life = _life.token();
    const SelectionSession& session = state().session();
    QString text;
    if (session.previewText()) {
        text = *session.previewText();
    } else if (session.context()) {
        text = session.context()->text();
    }
    if (text.isEmpty()) co_return;

    std::optional<SelectionOutcome> outcome;
    try {
        const auto service = _ref.get(selectionServiceProvider);
        auto copy = service->copyText(text);
        outcome = co_await std::move(copy);
    } catch (...) {
        outcome.reset();
    }
    if (!life) co_return;
    if (!outcome) {
        _publishSession(SelectionLifecycle::fail(state().session(), kBridgeFailedCode, kBridgeFailedMessage));
    } else if (outcome->ok()) {
        _publishSession(SelectionLifecycle::copied(state().session()));
    } else {
        _publishSession(SelectionLifecycle::fail(state().session(), outcome->code(), outcome->message()));
    }
}

void FloatingShellController::beginLocalAction() {
    _publishSession(SelectionLifecycle::beginTransform(state().session()));
}

void FloatingShellController::applyLocalPreview(const QString& text, const std::optional<QString>& note) {
    _publishSession(SelectionLifecycle::applyPreview(state().session(), text, note));
}

void FloatingShellController::failLocalAction(const QString& code, const QString& message) {
    _publishSession(SelectionLifecycle::fail(state().session(), code, message));
}

// --- Modes and navigation ---

void FloatingShellController::_startLayout() { runDetached(applyLayout()); }

void FloatingShellController::_startShow() { runDetached(showWindow(_host())); }

void FloatingShellController::_startRefresh() { runDetached(refreshPersonalApps()); }

void FloatingShellController::_showPanel(const FloatingShellState::Changes& changes, bool refresh) {
    _publish(changes);
    _startLayout();
    _startShow();
    if (refresh) _startRefresh();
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

void FloatingShellController::openResearchProjects() {
    _showPanel({.mode = FloatingUiMode::researchProjects, .visible = true, .clearCategory = true}, false);
}

void FloatingShellController::openUsageMeter() {
    _showPanel({.mode = FloatingUiMode::usageMeter, .visible = true}, false);
}

void FloatingShellController::openCatalogLab() {
    _showPanel({.mode = FloatingUiMode::catalogLab, .visible = true}, false);
}

void FloatingShellController::openPersonalApps(const QString& toolId) {
    _showPanel({.mode = FloatingUiMode::personalApps, .visible = true, .contextToolId = toolId}, false);
}

void FloatingShellController::openMeetingNotetaker() {
    const auto recorder = _ref.get(meetingRecorderProvider);
    if (!recorder->state().recording) recorder->showSetup();
    _showPanel({.mode = FloatingUiMode::meetingNotetaker,
                .visible = true,
                .selectedCategory = AssistantCategory::meetings,
                .resultTitle = kMeetingNotetakerTitle},
               false);
}

SelectionSession FloatingShellController::_sessionForCategory(AssistantCategory category) const {
    const auto& selected = state().selectedCategory();
    if (!selected || *selected == category) return state().session();
    return state().session().copyWith(
        {.clearContext = true, .clearPreview = true, .clearNote = true, .clearError = true});
}

void FloatingShellController::openCategory(AssistantCategory category) {
    _publish({.mode = FloatingUiMode::selectionWorkbench,
              .selectedCategory = category,
              .resultTitle = categoryLabel(category),
              .session = _sessionForCategory(category),
              .contextToolId = QString()});
    _startLayout();
}

void FloatingShellController::collapse() {
    _publish({.mode = FloatingUiMode::collapsed,
              .hotkeyCapture = false,
              .clearCategory = true,
              .clearResult = true,
              .clearSession = true});
    runDetached(restoreWindow(_host()));
    _startLayout();
}

void FloatingShellController::setHotkeyCapture() {
    _publish({.hotkeyCapture = true});
    runDetached(focusWindow(_host()));
}

QCoro::Task<> FloatingShellController::toggleExpanded() {
    const auto now = std::chrono::steady_clock::now();
    if (_lastToggle && now - *_lastToggle < scaledLimit(kToggleDebounce)) co_return;
    _lastToggle = now;
    const auto life = _life.token();
    if (!state().visible()) {
        auto show = showOverlay();
        co_await std::move(show);
        if (!life) co_return;
    }
    if (state().mode() != FloatingUiMode::collapsed) {
        collapse();
        co_return;
    }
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
    if (std::any_of(apps.begin(), apps.end(), [&](const PersonalAppSummary& app) { return app.id == id; })) {
        openPersonalApps(id);
        return;
    }
    const ContextTool* tool = findContextTool(id);
    if (!tool) return;
    runDetached(rememberTool(_preferences(), id));
    if (tool->category == u"writing") selectWritingTool(id);
    const AssistantCategory category = categoryForToolWord(tool->category);
    _publish({.mode = FloatingUiMode::selectionWorkbench,
              .selectedCategory = category,
              .resultTitle = tool->label,
              .askPrompt = id == kSummarizeToolId ? std::optional<QString>(kSummarizePrompt) : std::nullopt,
              .session = _sessionForCategory(category),
              .contextToolId = keptContextToolId(id)});
    _startLayout();
}

void FloatingShellController::selectWritingTool(const QString& id) {
    const WritingTool& tool = writingToolById(id);
    _publish({.session = state().session().copyWith({.clearPreview = true, .clearNote = true, .clearError = true}),
              .writingToolId = tool.id,
              .writingOptions = defaultOptionsFor(tool),
              .showWritingDiff = false});
}

void FloatingShellController::setWritingOption(const QString& key, const QString& value) {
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
    const auto life = _life.token();
    _publish({.dragging = true});
    // The point the press grabbed is kept from the press on; read only now, once the pointer is
    // past the threshold, it would leave the orb that far behind the pointer for the whole drag.
    // Until the cursor answers, updates wait rather than use an earlier drag's offset.
    _dragOffset.reset();
    auto cursorRequest = _host()->getCursorPosition(_devicePixelRatio());
    const QPointF cursor = co_await std::move(cursorRequest);
    if (!life) co_return;
    if (grabOffset) {
        _dragOffset = *grabOffset;
        if (state().dragging()) _publish({.orbScreen = cursor - *grabOffset});
    } else {
        _dragOffset = cursor - state().orbScreen();
    }
    auto layout = applyLayout();
    co_await std::move(layout);
}

QCoro::Task<> FloatingShellController::updateDrag() {
    if (!state().dragging() || !_dragOffset) co_return;
    const auto life = _life.token();
    auto cursorRequest = _host()->getCursorPosition(_devicePixelRatio());
    const QPointF cursor = co_await std::move(cursorRequest);
    if (!life) co_return;
    // A cursor answer that arrives after the drag ended must not move the orb it has placed.
    if (!state().dragging() || !_dragOffset) co_return;
    _publish({.orbScreen = cursor - *_dragOffset});
    auto layout = applyLayout();
    co_await std::move(layout);
}

QCoro::Task<> FloatingShellController::endDrag() {
    if (!state().dragging()) co_return;
    const auto life = _life.token();
    _publish({.dragging = false});
    auto layout = applyLayout();
    co_await std::move(layout);
    if (!life) co_return;
    // The position after the layout kept the orb inside its work area.
    auto store = _preferences()->setOrbPosition(state().orbScreen());
    co_await std::move(store);
}

void FloatingShellController::growPanel(QPointF delta) {
    const auto preferences = _preferences();
    const UiPreferences prefs = preferences->state();
    const QSizeF workArea = state().layout() ? state().layout()->workAreaSize : kDefaultWorkAreaSize;
    const FloatingMetrics metrics =
        FloatingMetrics::scaled(prefs.uiScale, prefs.panelSize, workArea, prefs.customPanelSize());
    const QSizeF current =
        metrics.panelSizeFor(state().mode(), state().selectedCategory()).value_or(metrics.workspace);
    const QSizeF reserved =
        FloatingMetrics::scaled(prefs.uiScale, PanelSizePreset::large, workArea).reservedPanelSize();
    // The window keeps the reserved size, so a panel never grows past it, even where that leaves
    // less than the usual minimum.
    const double width = std::min(reserved.width(), std::max(kMinPanelWidth, current.width() + delta.x()));
    const double height = std::min(reserved.height(), std::max(kMinPanelHeight, current.height() + delta.y()));
    preferences->setCustomPanelSizeLive(QSizeF(width, height));
}

QCoro::Task<> FloatingShellController::endPanelResize() {
    const auto life = _life.token();
    auto persist = _preferences()->persistCustomPanelSize();
    co_await std::move(persist);
    if (!life) co_return;
    auto layout = applyLayout();
    co_await std::move(layout);
}

// --- Shortcut and personal apps ---

QCoro::Task<> FloatingShellController::assignHotkey(HotkeyBinding binding) {
    const auto life = _life.token();
    auto store = _preferences()->setHotkey(binding);
    co_await std::move(store);
    if (!life) co_return;
    auto registration = _registerHotkey(binding);
    co_await std::move(registration);
    if (!life) co_return;
    _publish({.hotkeyCapture = false});
    auto restore = restoreWindow(_host());
    co_await std::move(restore);
}

QCoro::Task<> FloatingShellController::refreshPersonalApps() {
    const auto life = _life.token();
    std::optional<Json> reply;
    try {
        const auto api = _ref.get(apiClientProvider);
        auto request = api->personalApi(kPersonalAppsPath);
        reply = co_await std::move(request);
    } catch (...) {
        co_return;
    }
    if (!life || !reply || !reply->is_object()) co_return;
    const auto apps = reply->find("apps");
    if (apps == reply->end() || !apps->is_array()) co_return;
    std::vector<PersonalAppSummary> list;
    try {
        for (const auto& entry : *apps) {
            if (entry.is_object()) list.push_back(PersonalAppSummary::fromJson(entry));
        }
    } catch (...) {
        // One damaged entry keeps the whole list as it was.
        co_return;
    }
    _publish({.personalApps = std::move(list)});
}

// --- Window layout ---

QCoro::Task<> FloatingShellController::applyLayout() {
    if (_layoutScheduled) {
        // Joins the pending pass, which will lay out the newest state.
        const auto pass = _pendingLayout;
        LayoutPass::Awaiter joined{pass.get()};
        co_await joined;
        co_return;
    }
    _layoutScheduled = true;
    const auto pass = std::make_shared<LayoutPass>();
    _pendingLayout = pass;
    std::exception_ptr failure;
    try {
        auto run = _layoutPass(_life.token());
        co_await std::move(run);
    } catch (...) {
        failure = std::current_exception();
    }
    // From here on the controller may be gone: only the pass is touched.
    pass->finish();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> FloatingShellController::_layoutPass(Liveness::Token life) {
    auto turn = QCoro::sleepFor(0ms);
    co_await std::move(turn);
    if (!life) co_return;
    _layoutScheduled = false;

    const double ratio = _devicePixelRatio();
    const UiPreferences prefs = _preferences()->state();
    const auto host = _host();
    auto areasRequest = host->getWorkAreas(ratio);
    std::vector<WorkArea> areas = co_await std::move(areasRequest);
    if (!life) co_return;
    if (areas.empty()) areas.push_back(kFallbackWorkArea);
    _lastAreas = areas;

    const QSizeF workArea = nearestWorkArea(state().orbScreen(), areas).rect.size();
    const OverlayLayout layout =
        _composeLayout(state(), prefs.customPanelSize(), areas, prefs.panelSize, workArea, prefs.uiScale);
    _publish({.orbScreen = layout.orbScreen(), .layout = layout});
    auto move = host->moveNoActivate(layout.windowOrigin, layout.windowSize, ratio);
    co_await std::move(move);
}

OverlayLayout FloatingShellController::_composeLayout(const FloatingShellState& shell, std::optional<QSizeF> custom,
                                                      const std::vector<WorkArea>& areas, PanelSizePreset preset,
                                                      QSizeF workAreaSize, double scale) const {
    const FloatingMetrics reservedMetrics = FloatingMetrics::scaled(scale, PanelSizePreset::large, workAreaSize);
    const FloatingMetrics metrics = FloatingMetrics::scaled(scale, preset, workAreaSize, custom);
    const QSizeF reservedPanel = reservedMetrics.reservedPanelSize();
    const QPointF orb = shell.orbScreen();
    // Every panel opens the way the reserved one does: a panel left to choose for itself could
    // open downwards beside a window sized for a reserved panel opening upwards, and be cut off.
    const PanelDirection direction =
        choosePanelDirection(areas, orb, reservedMetrics.orb, reservedPanel, reservedMetrics.gap);
    const OverlayLayout reserved = layoutFloatingOverlay(areas, orb, reservedMetrics.orb, reservedPanel,
                                                         reservedMetrics.gap, reservedMetrics.padding, direction);
    const QSizeF panel = metrics.panelSizeFor(shell.mode(), shell.selectedCategory()).value_or(reservedPanel);
    const OverlayLayout painted =
        layoutFloatingOverlay(areas, orb, metrics.orb, panel, metrics.gap, metrics.padding, direction);
    return pinPaintedPanel(painted, reserved);
}

const Provider<FloatingShellController> floatingShellProvider(
    "floatingShellProvider",
    [](ProviderContainer& container) { return std::make_shared<FloatingShellController>(container); },
    [](FloatingShellController& controller) { controller.dispose(); });

}  // namespace quillon
