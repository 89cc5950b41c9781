// FloatingWindowController: the shell's window. It places the orb at start-up, shows and hides
// the window, runs the layout passes that size and place it for the open panel, follows drags of
// the orb and resizes of the panel, and registers the shortcut with the window host.
//
// Owner: FloatingShellController, whose state it reads and publishes into and whose life it
// shares (every wait is followed by a check of the shell's life). Thread: UI thread only.
// Failures of the window host's own operations reach the caller of the operation that hit them.
#pragma once

#include "app/core/kit/liveness.h"
#include "app/core/window/overlay_layout.h"
#include "app/core/window/work_area.h"
#include "app/features/floating_ui/floating_shell_state.h"
#include "app/features/preferences/hotkey_binding.h"
#include "app/features/preferences/ui_preferences.h"

#include <QCoroTask>
#include <QPointF>
#include <QSizeF>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace quillon {

class FloatingShellController;
class ProviderContainer;
class UiPreferencesController;
class WindowsHost;

class FloatingWindowController {
public:
    // How long start-up waits for the stored preferences before it goes on with the defaults.
    static constexpr std::chrono::milliseconds kPreferencesLoadLimit{3'000};
    // The orb's first place without a saved position: this far from the primary area's right edge.
    static constexpr double kOrbRightInset = 24.0;
    // The smallest panel a resize leaves, logical pixels.
    static constexpr double kMinPanelWidth = 320.0;
    static constexpr double kMinPanelHeight = 400.0;
    // Assumed for resizing before the first layout pass has measured the work area.
    static constexpr QSizeF kDefaultWorkAreaSize{1920, 1080};

    FloatingWindowController(ProviderContainer& ref, FloatingShellController& shell);
    FloatingWindowController(const FloatingWindowController&) = delete;
    FloatingWindowController& operator=(const FloatingWindowController&) = delete;

    // Waits for the stored preferences (at most kPreferencesLoadLimit), places the orb,
    // registers the shortcut, lays the window out and shows it, then opens the start-up gate.
    QCoro::Task<> initialize();
    // Registers `binding`, setting or clearing the state's hotkeyError.
    QCoro::Task<> registerHotkey(HotkeyBinding binding);
    QCoro::Task<> showOverlay();
    QCoro::Task<> hideOverlay();
    // One layout pass for however many calls arrive before it starts; every caller resumes once
    // the pass it joined has ended.
    QCoro::Task<> applyLayout();
    // The layout of `next` on the work areas of the latest pass; none before the first pass.
    std::optional<OverlayLayout> layoutOnLastAreas(const FloatingShellState& next) const;

    QCoro::Task<> beginDrag(std::optional<QPointF> grabOffset);
    QCoro::Task<> updateDrag();
    QCoro::Task<> endDrag();
    void growPanel(QPointF delta);
    QCoro::Task<> endPanelResize();

    // Detached requests to the window host, started without waiting.
    void startLayout();
    void startShow();
    void startHide();
    void startRestore();
    void startFocus();
    // Shows the window again without taking the keyboard, and waits for it.
    QCoro::Task<> restore();

private:
    struct LayoutPass;

    QCoro::Task<> _layoutPass(Liveness::Token life);
    // The layout of `shell` (its orb, mode and category) on `areas`.
    OverlayLayout _composeLayout(const FloatingShellState& shell, std::optional<QSizeF> custom,
                                 const std::vector<WorkArea>& areas, PanelSizePreset preset, QSizeF workAreaSize,
                                 double scale) const;
    const FloatingShellState& _current() const;
    void _publish(const FloatingShellState::Changes& changes);
    Liveness::Token _life() const;
    std::shared_ptr<WindowsHost> _host() const;
    std::shared_ptr<UiPreferencesController> _preferences() const;
    double _devicePixelRatio() const;

    ProviderContainer& _ref;
    FloatingShellController& _shell;
    std::optional<QPointF> _dragOffset;
    bool _layoutScheduled = false;
    // The work areas of the latest layout pass: a panel that opens or changes size is laid out
    // on them at once, before the next pass asks the host again.
    std::vector<WorkArea> _lastAreas;
    std::shared_ptr<LayoutPass> _pendingLayout;
};

}  // namespace quillon
