#include "app/core/window/fake_windows_host.h"

#include "app/core/window/display_geometry.h"

namespace quillon {

// The operations record before their first (and only) suspension point, so a test sees the call
// as soon as it is made.

FakeWindowsHost::FakeWindowsHost() : _workAreas{kFallbackWorkArea} {}

FakeWindowsHost::~FakeWindowsHost() { dispose(); }

QCoro::Task<> FakeWindowsHost::showNoActivate() {
    ++_showCount;
    co_return;
}

QCoro::Task<> FakeWindowsHost::hide() {
    ++_hideCount;
    co_return;
}

QCoro::Task<> FakeWindowsHost::restoreNoActivate() {
    ++_restoreCount;
    co_return;
}

QCoro::Task<> FakeWindowsHost::focusForTextInput() {
    ++_focusCount;
    co_return;
}

QCoro::Task<> FakeWindowsHost::moveNoActivate(QPointF origin, QSizeF size, double devicePixelRatio) {
    _moves.push_back({origin, size, devicePixelRatio});
    co_return;
}

QCoro::Task<std::vector<WorkArea>> FakeWindowsHost::getWorkAreas(double) {
    ++_workAreaRequests;
    // Returned through a local: QCoro 0.8 moves from any non-const lvalue named in co_return,
    // which would empty the member.
    std::vector<WorkArea> areas = _workAreas;
    co_return areas;
}

QCoro::Task<QPointF> FakeWindowsHost::getCursorPosition(double) { co_return _cursor; }

QCoro::Task<bool> FakeWindowsHost::registerHotkey(bool control, bool alt, bool shift, bool win, int vk) {
    _hotkeyRequests.push_back({control, alt, shift, win, vk});
    co_return _hotkeyResult;
}

QCoro::Task<> FakeWindowsHost::setClickableRegions(std::vector<ClickableRegion> regions) {
    _regionUpdates.push_back(std::move(regions));
    co_return;
}

void FakeWindowsHost::dispose() {
    _disposed = true;
    _trayActions.close();
    _hotkeys.close();
    _displayChanges.close();
}

}  // namespace quillon
