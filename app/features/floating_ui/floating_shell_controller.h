// FloatingShellController: the one place where the shell state changes. It binds the window
// host's events (shortcut, tray, display changes), places the orb and registers the shortcut at
// start-up, captures the selection, runs tools over the backend's event stream, writes results
// back or copies them, moves between panels, follows drags and resizes, records the shortcut,
// keeps the personal-app list, and lays the window out.
//
// Owner: the provider container (floatingShellProvider), for the life of the application; the
// container's disposal calls dispose(). Thread: UI thread only. Views listen to the published
// FloatingShellState and call the operations; operations that return a task are started by the
// views without waiting (runDetached) and never throw for failures of the selection or the
// backend, which end in the session instead. Failures of the window host's own operations reach
// the caller of the operation that hit them.
//
// Every long operation re-reads the current state after each wait, and stops quietly when the
// controller has been disposed (or destroyed) meanwhile.
#pragma once

#include "app/core/api/brindlex_api.h"
#include "app/core/api/stream_cancellation.h"
#include "app/core/kit/liveness.h"
#include "app/core/kit/observable.h"
#include "app/core/kit/provider_container.h"
#include "app/core/window/event_subscription.h"
#include "app/core/window/overlay_layout.h"
#include "app/core/window/work_area.h"
#include "app/features/floating_ui/floating_shell_state.h"
#include "app/features/preferences/hotkey_binding.h"
#include "app/features/preferences/ui_preferences.h"

#include <QCoroTask>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

class BrindlexApi;
class MeetingRecorder;
class SelectionService;
class UiPreferencesController;
class WindowsHost;

class FloatingShellController {
public:
    using Listener = std::function<void(const FloatingShellState&)>;

    // Lets the foreground application settle (the shortcut's keys released, a click on the orb
    // finished) before its selection is read.
    static constexpr std::chrono::milliseconds kCaptureSettleDelay{250};
    static constexpr std::chrono::milliseconds kCaptureTimeout{8'000};
    // How long start-up waits for the stored preferences before it goes on with the defaults.
    static constexpr std::chrono::milliseconds kPreferencesLoadLimit{3'000};
    // A second tap on the orb within this time is taken as part of the first.
    static constexpr std::chrono::milliseconds kToggleDebounce{400};
    // The orb's first place without a saved position: this far from the primary area's right edge.
    static constexpr double kOrbRightInset = 24.0;
    // The smallest panel a resize leaves, logical pixels.
    static constexpr double kMinPanelWidth = 320.0;
    static constexpr double kMinPanelHeight = 400.0;
    // Assumed for resizing before the first layout pass has measured the work area.
    static constexpr QSizeF kDefaultWorkAreaSize{1920, 1080};

    // Subscribes to the window host's events and schedules the start-up (placement, shortcut,
    // layout, showing the window) for the next turn of the event loop.
    explicit FloatingShellController(ProviderContainer& ref);
    ~FloatingShellController();
    FloatingShellController(const FloatingShellController&) = delete;
    FloatingShellController& operator=(const FloatingShellController&) = delete;

    const FloatingShellState& state() const { return _state.value(); }
    // Called with every new state, in order; the handle removes the listener.
    [[nodiscard]] ListenerHandle listen(Listener listener) { return _state.listen(std::move(listener)); }

    // False once disposed: running operations stop at their next wait, and nothing more is
    // published.
    bool mounted() const { return _life.token().alive(); }
    // Cancels the host subscriptions and ends the controller's life. Idempotent.
    void dispose();

    // --- Host events and capture ---

    // The global shortcut: capture, show the window if hidden, open the category menu.
    QCoro::Task<> invokeFromHotkey();
    QCoro::Task<> showOverlay();
    // Hides the window and collapses to the orb; category, title and session stay.
    QCoro::Task<> hideOverlay();
    // Waits kCaptureSettleDelay, then reads the foreground selection within kCaptureTimeout.
    // With `keepPreviousOnFailure`, a capture that finds nothing keeps an earlier context whose
    // text is not blank. A capture that gets no answer in time fails with "capture_timeout" and
    // drops the earlier context, so that no caller mistakes it for a new capture.
    QCoro::Task<> captureFromForeground(bool keepPreviousOnFailure = false);
    // Captures, then yields the captured text (empty when there is none).
    QCoro::Task<QString> captureWritingSource();
    QCoro::Task<> retryCapture();
    // The session loses context, preview, note and error; its phase stays.
    void clearCapturedSource();

    // --- Tool runs ---

    // Runs the open category's tool on `sourceText`, or on the captured selection when it is
    // blank; streams the result into the preview, falling back to the whole-result request once
    // when the stream gives no text or cannot be used. The state's runInProgress holds from the
    // start (the capture included) to the end, however it ends; a call while it holds does
    // nothing.
    QCoro::Task<> runTransform(QString sourceText = {});
    // Collapses the window and stops reading the run in progress at once, then asks the backend
    // to cancel the run without waiting for its answer.
    QCoro::Task<> cancelSelection();

    // --- Replace, copy and paste approval ---

    QCoro::Task<> replaceSelection(bool allowPaste = false);
    // The user approved a controlled paste through the clipboard.
    QCoro::Task<> confirmPaste();
    // Copies the preview, or the captured text when there is no preview.
    QCoro::Task<> copyPreview();
    // A transformation done on this computer (the passphrase cipher) reports into the session.
    void beginLocalAction();
    void applyLocalPreview(const QString& text, const std::optional<QString>& note = std::nullopt);
    void failLocalAction(const QString& code, const QString& message);

    // --- Modes, navigation and layout ---
    // The panel operations publish at once and start their layout pass, showing of the window and
    // refresh of the personal apps without waiting for them.

    void expand();
    void openPalette();
    void openSettings();
    void openResearchProjects();
    void openUsageMeter();
    void openCatalogLab();
    void openPersonalApps(const QString& toolId = {});
    void openMeetingNotetaker();
    void openCategory(AssistantCategory category);
    void collapse();
    // Settings waits for a new shortcut chord; the window takes the keyboard for it. Whatever
    // leaves Settings ends the recording and makes the window non-activating again.
    void setHotkeyCapture();
    // A tap on the orb.
    QCoro::Task<> toggleExpanded();
    // A recommended tool, a command-palette entry or a pinned tool.
    void openContextTool(const QString& id);
    void selectWritingTool(const QString& id);
    void setWritingOption(const QString& key, const QString& value);
    void toggleWritingDiff();
    void setAskPrompt(const QString& text);

    // grabOffset: where the press took hold, from the orb's top-left corner (a press on the
    // panel's bar lies outside the orb); with it that point stays under the pointer from the
    // first update.
    QCoro::Task<> beginDrag(std::optional<QPointF> grabOffset = std::nullopt);
    QCoro::Task<> updateDrag();
    // Stores the orb position the layout settled on.
    QCoro::Task<> endDrag();
    // One step of a panel resize by (dx, dy): shown at once, stored by endPanelResize.
    void growPanel(QPointF delta);
    QCoro::Task<> endPanelResize();
    // Stores the shortcut, registers it (setting or clearing hotkeyError) and ends the recording.
    QCoro::Task<> assignHotkey(HotkeyBinding binding);
    // Reloads the user's personal apps; any failure keeps the list as it was.
    QCoro::Task<> refreshPersonalApps();
    // One layout pass for however many calls arrive before it starts; every caller resumes once
    // the pass it joined has ended.
    QCoro::Task<> applyLayout();

private:
    struct LayoutPass;
    // How a run's whole-result request, after a stream that gave no text or could not be used,
    // reports: with the result's note or without; whether a failure clears the preview; and which
    // error describes a failure that is not the backend's (absent: the request's own).
    struct WholeResultRun {
        bool keepNote = false;
        bool clearPreviewOnFailure = false;
        std::exception_ptr failureToDescribe = nullptr;
    };

    void _publish(const FloatingShellState::Changes& changes);
    void _publishSession(const SelectionSession& session);
    void _bindHost();
    QCoro::Task<> _initialize();
    QCoro::Task<> _registerHotkey(HotkeyBinding binding);
    void _onTray(const QString& action);
    QCoro::Task<> _layoutPass(Liveness::Token life);
    // The layout of `shell` (its orb, mode and category) on `areas`.
    OverlayLayout _composeLayout(const FloatingShellState& shell, std::optional<QSizeF> custom,
                                 const std::vector<WorkArea>& areas, PanelSizePreset preset, QSizeF workAreaSize,
                                 double scale) const;
    SelectionSession _sessionForCategory(AssistantCategory category) const;
    void _showPanel(const FloatingShellState::Changes& changes, bool refresh);
    // One run of runTransform, inside its runInProgress.
    QCoro::Task<> _transform(QString sourceText);
    // The whole-result request of a run; ends the run whatever happens.
    QCoro::Task<> _runWholeResult(std::string app, ToolInputs inputs, WholeResultRun how);
    // Whatever way a run ends, while the controller lives.
    void _endRun();
    void _publishCancelled();

    // Detached side effects of the panel operations.
    void _startLayout();
    void _startShow();
    void _startRefresh();

    std::shared_ptr<WindowsHost> _host() const;
    std::shared_ptr<UiPreferencesController> _preferences() const;
    double _devicePixelRatio() const;

    ProviderContainer& _ref;
    Observable<FloatingShellState> _state;
    EventSubscription _traySubscription;
    EventSubscription _hotkeySubscription;
    EventSubscription _displaySubscription;
    std::optional<QPointF> _dragOffset;
    bool _layoutScheduled = false;
    // The work areas of the latest layout pass: a panel that opens or changes size is laid out
    // on them at once, before the next pass asks the host again.
    std::vector<WorkArea> _lastAreas;
    std::shared_ptr<LayoutPass> _pendingLayout;
    std::optional<QString> _runId;
    bool _cancelRequested = false;
    // Ends a stalled read of the run in progress when the user cancels.
    std::optional<StreamCancellation> _runStream;
    std::optional<std::chrono::steady_clock::time_point> _lastToggle;
    Liveness _life;
};

// The application's shell controller and its state; disposed with the container.
extern const Provider<FloatingShellController> floatingShellProvider;

}  // namespace quillon
