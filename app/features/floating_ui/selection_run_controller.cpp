/*
 * Carries a selection from capture through a tool run to replacing or copying. Each step reads the
 * session from the shell's state, derives the next one with SelectionLifecycle and publishes it
 * back, so no session is stored here. runTransform holds runInProgress around _transform, which
 * captures if it has no text, chooses the tool, reads the stream and may fall back to
 * _runWholeResult. cancelSelection runs between the waits of such a run and reaches it through
 * _cancelRequested, _runId and _runStream. After a wait the life token is checked before members
 * are touched.
 */
#include "app/features/floating_ui/selection_run_controller.h"

#include "app/core/api/api_exception.h"
#include "app/core/api/error_codes.h"
#include "app/core/api/tool_run_event_decoder.h"
#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/core/kit/text.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/text_capture/selection_lifecycle.h"
#include "app/features/text_capture/selection_service.h"
#include "app/features/writing/writing_tools.h"
#include "app/providers.h"

#include <QCoroAsyncGenerator>
#include <QCoroTimer>

#include <exception>
#include <string>
#include <utility>
#include <variant>

namespace quillon {

namespace {

// Used for every capture that brings no outcome, so an exception or a missing service is reported
// with this code as well as a real timeout.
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
// For replace and copy calls that throw; an outcome that arrives but reports a failure keeps the
// service's own code.
const QString kBridgeFailedCode = QStringLiteral("failed");
const QString kBridgeFailedMessage = QStringLiteral("The selection bridge failed.");
const QString kReviewerResponseDrafterId = QStringLiteral("qx_reviewer_response_drafter");

// Asks the backend to stop a run; its answer and any failure change nothing here.
QCoro::Task<> sendCancel(std::shared_ptr<BrindlexApi> api, std::string runId) {
    try {
        // Client and run id are held by value in the coroutine, since it is started detached and
        // may outlive the call that started it.
        auto cancel = api->cancelRun(std::move(runId));
        co_await std::move(cancel);
    } catch (...) {
    }
}

// The backend's own code wins. Without one, an unavailable LLM gets kLlmNotConfiguredCode and
// everything else gets "failed".
QString failureCode(const ApiException& error) {
    if (error.code()) return toQString(*error.code());
    return error.isLlmUnavailable() ? QString::fromLatin1(kLlmNotConfiguredCode) : QStringLiteral("failed");
}

std::optional<QString> noteOrNone(const QString& note) {
    if (note.isEmpty()) return std::nullopt;
    return note;
}

// An absent key gives an empty string, so callers treat missing and blank alike. If a key occurs
// twice the last value wins, as it does when _transform copies the options into the inputs.
QString optionValue(const WritingOptionValues& options, const QString& key) {
    QString value;
    for (const auto& [k, v] : options) {
        if (k == key) value = v;
    }
    return value;
}

}  // namespace

SelectionRunController::SelectionRunController(ProviderContainer& ref, FloatingShellController& shell)
    : _ref(ref), _shell(shell) {}

const FloatingShellState& SelectionRunController::_current() const { return _shell.state(); }

void SelectionRunController::_publish(const FloatingShellState::Changes& changes) { _shell._publish(changes); }

void SelectionRunController::_publishSession(const SelectionSession& session) { _publish({.session = session}); }

// A coroutine must take its token before its first wait and keep it in a local, because afterwards
// this object and the shell may be gone.
Liveness::Token SelectionRunController::_life() const { return _shell._life.token(); }

// --- Capture ---

QCoro::Task<> SelectionRunController::captureFromForeground(bool keepPreviousOnFailure) {
    const auto life = _life();
    auto settle = QCoro::sleepFor(scaledLimit(kCaptureSettleDelay));
    co_await std::move(settle);
    if (!life) co_return;

    // Copied before beginCapture is published, so the earlier selection is still at hand after the
    // wait whatever the session holds by then.
    const std::optional<SelectionContext> previous = _current().session().context();
    _publishSession(SelectionLifecycle::beginCapture(_current().session()));

    // No answer in time, an error while asking and a missing service all mean "no result".
    std::optional<SelectionOutcome> result;
    try {
        const auto service = _ref.get(selectionServiceProvider);
        // The limit covers the service call alone and starts after the settle delay, so before
        // scaling an unanswered capture takes up to 250 + 8000 = 8250 ms.
        auto capture = withTimeout(service->capture(), scaledLimit(kCaptureTimeout));
        result = co_await std::move(capture);
    } catch (...) {
        result.reset();
    }
    if (!life) co_return;

    // Read again after the wait, since other calls on the UI thread may have published a session
    // meanwhile.
    const SelectionSession current = _current().session();
    SelectionSession next;
    if (!result) {
        // The earlier context goes too: a caller reading the session after this capture must not
        // take the old selection for a new one.
        next = SelectionLifecycle::fail(current.copyWith({.clearContext = true}), kCaptureTimeoutCode,
                                        kCaptureTimeoutMessage);
    } else if (result->ok() && result->context() && !isBlank(result->context()->text())) {
        // Success needs an ok outcome and text that is not blank; an ok outcome holding only
        // spaces goes on to the branches below.
        next = SelectionLifecycle::applyCapture(current, *result);
    } else if (keepPreviousOnFailure && previous && !isBlank(previous->text())) {
        // The failure is hidden: with "abc" captured earlier and a blank answer now, the session
        // returns to captured with "abc" and no error. A capture without any outcome never gets
        // here, as the first branch takes it.
        next = current.copyWith({.phase = SelectionPhase::captured, .context = previous, .clearError = true});
    } else {
        // An answer that is not ok or is blank, with nothing to keep, is handed on as it came, so
        // SelectionLifecycle decides how the session shows it.
        next = SelectionLifecycle::applyCapture(current, *result);
    }
    _publishSession(next);
}

QCoro::Task<QString> SelectionRunController::captureWritingSource() {
    const auto life = _life();
    auto capture = captureFromForeground(false);
    co_await std::move(capture);
    QString text;
    // A capture that got no answer has cleared the context, so the caller receives an empty string
    // and not the earlier selection. The same happens when the shell's life has ended.
    if (life && _current().session().context()) text = _current().session().context()->text();
    co_return text;
}

QCoro::Task<> SelectionRunController::retryCapture() {
    // Passing false lets a failed retry show its failure, where true could put the earlier text
    // back in its place.
    auto capture = captureFromForeground(false);
    co_await std::move(capture);
}

void SelectionRunController::clearCapturedSource() {
    _publishSession(
        _current().session().copyWith(
            {.clearContext = true, .clearPreview = true, .clearNote = true, .clearError = true}));
}

// --- Tool runs ---

QCoro::Task<> SelectionRunController::runTransform(QString sourceText) {
    // A second run would write its deltas into the same preview as the first.
    if (_current().runInProgress()) co_return;
    const auto life = _life();
    // No wait lies between the check above and this line, so two calls on the UI thread cannot
    // both pass.
    _publish({.runInProgress = true});
    std::exception_ptr failure;
    try {
        auto run = _transform(std::move(sourceText));
        co_await std::move(run);
    } catch (...) {
        // Kept and rethrown after the flag is lowered, so that an exception cannot leave
        // runInProgress set and block later runs.
        failure = std::current_exception();
    }
    if (life) _publish({.runInProgress = false});
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> SelectionRunController::_transform(QString sourceText) {
    const auto life = _life();
    QString text = trimWhiteSpace(sourceText);
    if (text.isEmpty()) {
        // Passing true lets a run go on with the earlier selection when the new capture finds
        // nothing. A capture without an answer still drops it, and the checks below then see an
        // empty text.
        auto capture = captureFromForeground(true);
        co_await std::move(capture);
        if (!life) co_return;
    }

    // A copy taken after the capture, so it holds the new context. Tool, options and prompt come
    // from it and stay fixed for this run, even if the user changes them while the stream is read.
    const FloatingShellState start = _current();
    const AssistantCategory category = start.selectedCategory().value_or(AssistantCategory::writing);
    if (text.isEmpty() && start.session().context()) text = trimWhiteSpace(start.session().context()->text());

    QString appId;
    // Summarize goes before the category's own tool, whichever category is open. Otherwise writing
    // uses the tool the user picked and the other categories use their default tool.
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
        _publishSession(SelectionLifecycle::fail(_current().session(), code, message));
    };
    // Two kinds of run may go on without text: the drafter, which works from its options, and an
    // askAi tool other than summarize, which can work from the question alone. A refusal returns
    // before beginTransform, so no request is sent.
    if (text.isEmpty() && !drafter && (category != AssistantCategory::askAi || appId == kSummarizeToolId)) {
        refuse(kEmptySelectionCode, kNoSourceMessage);
        co_return;
    }
    const auto optionBlank = [&](const char* key) {
        return trimWhiteSpace(optionValue(start.writingOptions(), QString::fromLatin1(key))).isEmpty();
    };
    // Both options are required, and one holding only spaces counts as missing.
    if (drafter && (optionBlank("reviewer_comments") || optionBlank("revision_evidence"))) {
        refuse(kInputInvalidCode, kDrafterInputsMessage);
        co_return;
    }
    // With no text, a prompt of "Why?" passes and is sent as the question alone; with text, an
    // empty prompt passes too.
    if (category == AssistantCategory::askAi && text.isEmpty() && prompt.isEmpty()) {
        refuse(kEmptySelectionCode, kNoQuestionMessage);
        co_return;
    }

    // cancelSelection sets the flag even when no run is going, and a leftover true would break the
    // stream loop at its first event. A leftover id would let a cancel name the previous run.
    _cancelRequested = false;
    _runId.reset();
    _publishSession(SelectionLifecycle::beginTransform(_current().session()));

    ToolInputs inputs;
    // Left out when empty, so the drafter or a bare question sends no "text" key at all.
    if (!text.isEmpty()) inputs["text"] = toUtf8(text);
    if (category == AssistantCategory::askAi && appId != kSummarizeToolId) inputs["question"] = toUtf8(prompt);
    if (category == AssistantCategory::writing) {
        for (const auto& [key, value] : start.writingOptions()) inputs[toUtf8(key)] = toUtf8(value);
    }
    const std::string app = toUtf8(appId);


    StreamCancellation streamCancel;
    // The member is how cancelSelection reaches this run's stream; the next run overwrites it.
    _runStream = streamCancel;
    QString preview;
    bool backendCancelled = false;
    std::exception_ptr streamError;
    try {
        // Inside the try, so a client that cannot be had counts as a stream failure and takes the
        // same path as one.
        const auto api = _ref.get(apiClientProvider);
        auto stream = api->executeAppStream(app, inputs, streamCancel);
        QCORO_FOREACH(const Json& raw, stream) {
            // Tested before decoding, so an event that arrives after a cancel cannot write into
            // the session the collapse left.
            if (!life || _cancelRequested) break;
            const ToolRunEvent event = ToolRunEventDecoder::decode(raw);
            // Until an event brings the id, a cancel can stop the reading here but has no run to
            // name to the backend.
            if (event.runId) _runId = toQString(*event.runId);
            if (const auto* delta = std::get_if<ToolRunDelta>(&event.kind)) {
                // Each publish carries the whole text so far: deltas "Hel" and "lo" publish "Hel"
                // and then "Hello".
                preview += toQString(delta->text);
                _publishSession(SelectionLifecycle::applyPreview(_current().session(), preview));
            } else if (const auto* result = std::get_if<ToolRunFinal>(&event.kind)) {
                // The final text replaces the collected deltas; a final event without text leaves
                // them standing.
                if (result->text) preview = toQString(*result->text);
                const std::optional<QString> note = noteOrNone(toQString(result->note));
                _publishSession(SelectionLifecycle::applyPreview(_current().session(), preview, note));
            } else if (const auto* failure = std::get_if<ToolRunFailure>(&event.kind)) {
                // Thrown so that the backend's failure event ends the run through the same
                // ApiException handler as a refused request.
                throw ApiException(failure->message, std::nullopt, failure->code);
            } else if (std::holds_alternative<ToolRunStopped>(event.kind)) {
                backendCancelled = true;
                break;
            }
        }
    } catch (...) {
        // Only stored here, because the fallback has to wait and C++ does not allow co_await
        // inside a catch handler.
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
        // The loop has already published this text, so only the run's bookkeeping is left. Text
        // made of white space alone counts as none and leads to the fallback.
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
        // The final true clears the preview, so the part streamed before the refusal does not stay
        // beside the error.
        _publishSession(
            SelectionLifecycle::fail(_current().session(), failureCode(error), toQString(error.userMessage()), true));
        _endRun();
        co_return;
    } catch (...) {
    }
    // Breaking off the read can itself surface as an error; without this check a cancelled run
    // would be sent again as a whole-result request.
    if (_cancelRequested) {
        _publishCancelled();
        co_return;
    }
    // A failure other than the backend's is described by the stream's error, which came first.
    auto whole = _runWholeResult(app, inputs, {.failureToDescribe = streamError});
    // With the defaults of WholeResultRun, a success here drops the result's note and a failure
    // leaves the text streamed so far in the preview.
    co_await std::move(whole);
}

// Clearing the id keeps a later cancelSelection from asking the backend to stop a run that is
// already over.
void SelectionRunController::_endRun() {
    _runId.reset();
    _cancelRequested = false;
}

void SelectionRunController::_publishCancelled() {
    // A cancel is recorded as a failure with its own code, so the session leaves the transforming
    // step as it does for any other failure.
    _publishSession(SelectionLifecycle::fail(_current().session(), kCancelledCode, kCancelledMessage));
    _endRun();
}

QCoro::Task<> SelectionRunController::_runWholeResult(std::string app, ToolInputs inputs, WholeResultRun how) {
    const auto life = _life();
    std::exception_ptr failure;
    try {
        const auto api = _ref.get(apiClientProvider);
        // No StreamCancellation goes with this request, so a cancel is noticed only once the
        // request has answered or failed.
        auto request = api->executeApp(app, inputs);
        const AppExecutionResult result = co_await std::move(request);
        if (!life) co_return;
        // The user cancelled while waiting, so the result is discarded even though it arrived
        // complete.
        if (_cancelRequested) {
            _publishCancelled();
            co_return;
        }
        const std::optional<QString> note = how.keepNote ? noteOrNone(toQString(result.note())) : std::nullopt;
        _publishSession(SelectionLifecycle::applyPreview(_current().session(), toQString(result.text()), note));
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
        // The backend's refusal speaks for itself and is shown with its own code and message, even
        // when failureToDescribe is set.
        std::rethrow_exception(failure);
    } catch (const ApiException& error) {
        _publishSession(SelectionLifecycle::fail(_current().session(), failureCode(error),
                                                 toQString(error.userMessage()), how.clearPreviewOnFailure));
    } catch (...) {
        // If the stream broke on a line that is not JSON and this request then lost its
        // connection, the message describes the JSON error.
        const std::exception_ptr described = how.failureToDescribe ? how.failureToDescribe : failure;
        _publishSession(SelectionLifecycle::fail(_current().session(), QStringLiteral("failed"),
                                                 toQString(describeException(described)), how.clearPreviewOnFailure));
    }
    _endRun();
}

void SelectionRunController::cancelSelection() {
    // Set before collapse and cancel, so the run already sees the flag if either of them lets it
    // continue.
    _cancelRequested = true;
    // Copied now, because _endRun clears _runId if the run ends during the calls below.
    const std::optional<QString> runId = _runId;
    // The panel closes at once and the stream stops being read: waiting for the backend's answer
    // first would leave the panel open while the preview keeps filling. The run notices the
    // cancel at once and ends on the session the collapse left.
    _shell.collapse();
    // The run looks at the flag only when its wait ends, so a stream that sends nothing has to be
    // woken.
    if (_runStream) _runStream->cancel();
    if (runId && !runId->isEmpty()) {
        try {
            runDetached(sendCancel(_ref.get(apiClientProvider), toUtf8(*runId)));
        } catch (...) {
            // Without a client there is no run on the backend to stop.
        }
    }
}

// --- Replace, copy and paste approval ---

QCoro::Task<> SelectionRunController::replaceSelection(bool allowPaste) {
    const auto life = _life();
    // A copy, held across the wait: the context and preview handed to the service stay as they
    // were at the call, even if the session changes meanwhile.
    const SelectionSession session = _current().session();
    // Without a target or any text to write, nothing is published and the session stays as it is.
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
        _publishSession(SelectionLifecycle::fail(_current().session(), kBridgeFailedCode, kBridgeFailedMessage));
        co_return;
    }
    // The outcome is applied to the session as it stands now, not to the copy taken before the
    // wait.
    _publishSession(SelectionLifecycle::applyReplace(_current().session(), *outcome));
}

QCoro::Task<> SelectionRunController::confirmPaste() {
    // Starts the replacement over with pasting allowed, so the context and preview are checked
    // again and a session that lost either does nothing.
    auto replace = replaceSelection(true);
    co_await std::move(replace);
}

QCoro::Task<> SelectionRunController::copyPreview() {
    const auto life = _life();
    // Used only before the first wait. The text is copied out of it, so later publishes cannot
    // change what is sent to the clipboard.
    const SelectionSession& session = _current().session();
    QString text;
    if (session.previewText()) {
        // A preview that is present but empty still wins over the captured text, and then nothing
        // is copied.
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
        _publishSession(SelectionLifecycle::fail(_current().session(), kBridgeFailedCode, kBridgeFailedMessage));
    } else if (outcome->ok()) {
        _publishSession(SelectionLifecycle::copied(_current().session()));
    } else {
        // The service answered but refused, so its own code and message reach the session.
        _publishSession(SelectionLifecycle::fail(_current().session(), outcome->code(), outcome->message()));
    }
}

// Opens a transformation done on this computer, to be followed by applyLocalPreview or
// failLocalAction. The session takes the same steps as in a backend run, but runInProgress is not
// set, so this does not hold off runTransform.
void SelectionRunController::beginLocalAction() {
    _publishSession(SelectionLifecycle::beginTransform(_current().session()));
}

void SelectionRunController::applyLocalPreview(const QString& text, const std::optional<QString>& note) {
    _publishSession(SelectionLifecycle::applyPreview(_current().session(), text, note));
}

void SelectionRunController::failLocalAction(const QString& code, const QString& message) {
    _publishSession(SelectionLifecycle::fail(_current().session(), code, message));
}

}  // namespace quillon
