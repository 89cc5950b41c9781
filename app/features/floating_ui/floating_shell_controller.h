// FloatingShellController: the one place where the shell state changes. It binds the window
// host's events (shortcut, tray, display changes), moves between panels, keeps the writing
// tool's settings, the shortcut and the personal-app list, and publishes every change. The window
// itself (placement, layout, showing, drags and resizes) is FloatingWindowController's job, the
// work on the selection (capture, tool runs, replace and copy) SelectionRunController's; both are
// parts of this controller, publish through it and share its life.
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

#include "app/core/kit/liveness.h"
#include "app/core/kit/observable.h"
#include "app/core/kit/provider_container.h"
#include "app/core/window/event_subscription.h"
#include "app/features/floating_ui/floating_shell_state.h"
#include "app/features/floating_ui/floating_window_controller.h"
#include "app/features/floating_ui/selection_run_controller.h"
#include "app/features/preferences/hotkey_binding.h"

#include <QCoroTask>
#include <QPointF>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quillon {

class UiPreferencesController;

class FloatingShellController {
public:
    using Listener = std::function<void(const FloatingShellState&)>;

    // A second tap on the orb within this time is taken as part of the first.
    static constexpr std::chrono::milliseconds kToggleDebounce{400};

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
    // Waits SelectionRunController::kCaptureSettleDelay, then reads the foreground selection
    // within its kCaptureTimeout.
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
    friend class FloatingWindowController;
    friend class SelectionRunController;

    void _publish(const FloatingShellState::Changes& changes);
    void _bindHost();
    void _onTray(const QString& action);
    SelectionSession _sessionForCategory(AssistantCategory category) const;
    void _showPanel(const FloatingShellState::Changes& changes, bool refresh);
    std::shared_ptr<UiPreferencesController> _preferences() const;

    ProviderContainer& _ref;
    Observable<FloatingShellState> _state;
    EventSubscription _traySubscription;
    EventSubscription _hotkeySubscription;
    EventSubscription _displaySubscription;
    std::optional<std::chrono::steady_clock::time_point> _lastToggle;
    Liveness _life;
    FloatingWindowController _window;
    SelectionRunController _selection;
};

// The application's shell controller and its state; disposed with the container.
extern const Provider<FloatingShellController> floatingShellProvider;

}  // namespace quillon
