#include "app/features/floating_ui/floating_window_controller.h"

#include "app/core/kit/async.h"
#include "app/core/kit/provider_container.h"
#include "app/core/kit/startup_gate.h"
#include "app/core/window/display_geometry.h"
#include "app/core/window/floating_placement.h"
#include "app/core/window/windows_host.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/models/floating_metrics.h"
#include "app/features/preferences/ui_preferences_controller.h"
#include "app/providers.h"

#include <QCoroSignal>
#include <QCoroTimer>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <utility>

namespace quillon {

namespace {

using namespace std::chrono_literals;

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

// Resumes when the stored preferences have been read (at once when they already are).
QCoro::Task<> untilLoaded(std::shared_ptr<UiPreferencesController> preferences) {
    while (!preferences->isLoaded()) {
        auto changed = qCoro(preferences.get(), &UiPreferencesController::stateChanged);
        co_await std::move(changed);
    }
}

}  // namespace

// A layout pass that later callers join; they resume when it ends. Waiters are resumed by the
// pass's own frame after it has let go of the controller.
struct FloatingWindowController::LayoutPass {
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

FloatingWindowController::FloatingWindowController(ProviderContainer& ref, FloatingShellController& shell)
    : _ref(ref), _shell(shell) {}

const FloatingShellState& FloatingWindowController::_current() const { return _shell.state(); }

void FloatingWindowController::_publish(const FloatingShellState::Changes& changes) { _shell._publish(changes); }

Liveness::Token FloatingWindowController::_life() const { return _shell._life.token(); }

std::shared_ptr<WindowsHost> FloatingWindowController::_host() const { return _ref.get(windowsHostProvider); }

std::shared_ptr<UiPreferencesController> FloatingWindowController::_preferences() const {
    return _ref.get(uiPreferencesProvider);
}

double FloatingWindowController::_devicePixelRatio() const { return _ref.read(devicePixelRatioProvider).value(); }

void FloatingWindowController::startLayout() { runDetached(applyLayout()); }

void FloatingWindowController::startShow() { runDetached(showWindow(_host())); }

void FloatingWindowController::startHide() { runDetached(hideWindow(_host())); }

void FloatingWindowController::startRestore() { runDetached(restoreWindow(_host())); }

void FloatingWindowController::startFocus() { runDetached(focusWindow(_host())); }

QCoro::Task<> FloatingWindowController::restore() {
    auto restore = restoreWindow(_host());
    co_await std::move(restore);
}

// --- Start-up ---

QCoro::Task<> FloatingWindowController::initialize() {
    const auto life = _life();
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

    auto registration = registerHotkey(prefs.hotkey);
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

QCoro::Task<> FloatingWindowController::registerHotkey(HotkeyBinding binding) {
    const auto life = _life();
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

// --- Showing and hiding ---

QCoro::Task<> FloatingWindowController::showOverlay() {
    const auto life = _life();
    _publish({.visible = true});
    auto show = showWindow(_host());
    co_await std::move(show);
    if (!life) co_return;
    auto layout = applyLayout();
    co_await std::move(layout);
}

QCoro::Task<> FloatingWindowController::hideOverlay() {
    _publish({.mode = FloatingUiMode::collapsed, .visible = false});
    auto hide = hideWindow(_host());
    co_await std::move(hide);
}

// --- Drag and resize ---

QCoro::Task<> FloatingWindowController::beginDrag(std::optional<QPointF> grabOffset) {
    const auto life = _life();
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
        if (_current().dragging()) _publish({.orbScreen = cursor - *grabOffset});
    } else {
        _dragOffset = cursor - _current().orbScreen();
    }
    auto layout = applyLayout();
    co_await std::move(layout);
}

QCoro::Task<> FloatingWindowController::updateDrag() {
    if (!_current().dragging() || !_dragOffset) co_return;
    const auto life = _life();
    auto cursorRequest = _host()->getCursorPosition(_devicePixelRatio());
    const QPointF cursor = co_await std::move(cursorRequest);
    if (!life) co_return;
    // A cursor answer that arrives after the drag ended must not move the orb it has placed.
    if (!_current().dragging() || !_dragOffset) co_return;
    _publish({.orbScreen = cursor - *_dragOffset});
    auto layout = applyLayout();
    co_await std::move(layout);
}

QCoro::Task<> FloatingWindowController::endDrag() {
    if (!_current().dragging()) co_return;
    const auto life = _life();
    _publish({.dragging = false});
    auto layout = applyLayout();
    co_await std::move(layout);
    if (!life) co_return;
    // The position after the layout kept the orb inside its work area.
    auto store = _preferences()->setOrbPosition(_current().orbScreen());
    co_await std::move(store);
}

void FloatingWindowController::growPanel(QPointF delta) {
    const auto preferences = _preferences();
    const UiPreferences prefs = preferences->state();
    const QSizeF workArea = _current().layout() ? _current().layout()->workAreaSize : kDefaultWorkAreaSize;
    const FloatingMetrics metrics =
        FloatingMetrics::scaled(prefs.uiScale, prefs.panelSize, workArea, prefs.customPanelSize());
    const QSizeF current =
        metrics.panelSizeFor(_current().mode(), _current().selectedCategory()).value_or(metrics.workspace);
    const QSizeF reserved =
        FloatingMetrics::scaled(prefs.uiScale, PanelSizePreset::large, workArea).reservedPanelSize();
    // The window keeps the reserved size, so a panel never grows past it, even where that leaves
    // less than the usual minimum.
    const double width = std::min(reserved.width(), std::max(kMinPanelWidth, current.width() + delta.x()));
    const double height = std::min(reserved.height(), std::max(kMinPanelHeight, current.height() + delta.y()));
    preferences->setCustomPanelSizeLive(QSizeF(width, height));
}

QCoro::Task<> FloatingWindowController::endPanelResize() {
    const auto life = _life();
    auto persist = _preferences()->persistCustomPanelSize();
    co_await std::move(persist);
    if (!life) co_return;
    auto layout = applyLayout();
    co_await std::move(layout);
}

// --- Window layout ---

QCoro::Task<> FloatingWindowController::applyLayout() {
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
        auto run = _layoutPass(_life());
        co_await std::move(run);
    } catch (...) {
        failure = std::current_exception();
    }
    // From here on the controller may be gone: only the pass is touched.
    pass->finish();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> FloatingWindowController::_layoutPass(Liveness::Token life) {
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

    const QSizeF workArea = nearestWorkArea(_current().orbScreen(), areas).rect.size();
    const OverlayLayout layout =
        _composeLayout(_current(), prefs.customPanelSize(), areas, prefs.panelSize, workArea, prefs.uiScale);
    _publish({.orbScreen = layout.orbScreen(), .layout = layout});
    auto move = host->moveNoActivate(layout.windowOrigin, layout.windowSize, ratio);
    co_await std::move(move);
}

OverlayLayout FloatingWindowController::_composeLayout(const FloatingShellState& shell, std::optional<QSizeF> custom,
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

std::optional<OverlayLayout> FloatingWindowController::layoutOnLastAreas(const FloatingShellState& next) const {
    if (_lastAreas.empty()) return std::nullopt;
    const UiPreferences prefs = _preferences()->state();
    const QSizeF workArea = nearestWorkArea(next.orbScreen(), _lastAreas).rect.size();
    return _composeLayout(next, prefs.customPanelSize(), _lastAreas, prefs.panelSize, workArea, prefs.uiScale);
}

}  // namespace quillon
