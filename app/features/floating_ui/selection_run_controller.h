// SelectionRunController: the shell's work on the user's selection. It captures the selection
// of the foreground application, runs the open category's tool on it over the backend's event
// stream (falling back to the whole-result request), cancels a run, writes the result back or
// copies it, and takes the reports of transformations done on this computer.
//
// Owner: FloatingShellController, whose state it reads and whose session it publishes into,
// sharing its life: every wait is followed by a check of the shell's life, and nothing is
// published once it has ended. The operations never throw for failures of the selection or the
// backend, which end in the session instead. Thread: UI thread only.
#pragma once

#include "app/core/api/brindlex_api.h"
#include "app/core/api/stream_cancellation.h"
#include "app/core/kit/liveness.h"
#include "app/features/floating_ui/floating_shell_state.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <exception>
#include <optional>
#include <string>

namespace quillon {

class FloatingShellController;
class ProviderContainer;

class SelectionRunController {
public:
    // Lets the foreground application settle (the shortcut's keys released, a click on the orb
    // finished) before its selection is read.
    static constexpr std::chrono::milliseconds kCaptureSettleDelay{250};
    static constexpr std::chrono::milliseconds kCaptureTimeout{8'000};
    // The Ask tool that needs no question: it runs on the selection alone.
    static inline const QString kSummarizeToolId = QStringLiteral("summarize");

    SelectionRunController(ProviderContainer& ref, FloatingShellController& shell);
    SelectionRunController(const SelectionRunController&) = delete;
    SelectionRunController& operator=(const SelectionRunController&) = delete;

    // Waits kCaptureSettleDelay, then reads the foreground selection within kCaptureTimeout.
    // With `keepPreviousOnFailure`, a capture that finds nothing keeps an earlier context whose
    // text is not blank. A capture that gets no answer in time fails with "capture_timeout" and
    // drops the earlier context, so that no caller mistakes it for a new capture.
    QCoro::Task<> captureFromForeground(bool keepPreviousOnFailure);
    // Captures, then yields the captured text (empty when there is none).
    QCoro::Task<QString> captureWritingSource();
    QCoro::Task<> retryCapture();
    // The session loses context, preview, note and error; its phase stays.
    void clearCapturedSource();

    // Runs the open category's tool on `sourceText`, or on the captured selection when it is
    // blank; streams the result into the preview, falling back to the whole-result request once
    // when the stream gives no text or cannot be used. The state's runInProgress holds from the
    // start (the capture included) to the end, however it ends; a call while it holds does
    // nothing.
    QCoro::Task<> runTransform(QString sourceText);
    // Collapses the window and stops reading the run in progress at once, then asks the backend
    // to cancel the run without waiting for its answer.
    void cancelSelection();

    QCoro::Task<> replaceSelection(bool allowPaste);
    // The user approved a controlled paste through the clipboard.
    QCoro::Task<> confirmPaste();
    // Copies the preview, or the captured text when there is no preview.
    QCoro::Task<> copyPreview();
    void beginLocalAction();
    void applyLocalPreview(const QString& text, const std::optional<QString>& note);
    void failLocalAction(const QString& code, const QString& message);

private:
    // How a run's whole-result request, after a stream that gave no text or could not be used,
    // reports: with the result's note or without; whether a failure clears the preview; and which
    // error describes a failure that is not the backend's (absent: the request's own).
    struct WholeResultRun {
        bool keepNote = false;
        bool clearPreviewOnFailure = false;
        std::exception_ptr failureToDescribe = nullptr;
    };

    // One run of runTransform, inside its runInProgress.
    QCoro::Task<> _transform(QString sourceText);
    // The whole-result request of a run; ends the run whatever happens.
    QCoro::Task<> _runWholeResult(std::string app, ToolInputs inputs, WholeResultRun how);
    // Whatever way a run ends, while the controller lives.
    void _endRun();
    void _publishCancelled();
    const FloatingShellState& _current() const;
    void _publish(const FloatingShellState::Changes& changes);
    void _publishSession(const SelectionSession& session);
    Liveness::Token _life() const;

    ProviderContainer& _ref;
    FloatingShellController& _shell;
    std::optional<QString> _runId;
    bool _cancelRequested = false;
    // Ends a stalled read of the run in progress when the user cancels.
    std::optional<StreamCancellation> _runStream;
};

}  // namespace quillon
