// FakeWindowsHost: the in-process WindowsHost that lets the application run without the host
// program, and that tests script.
//
// One primary 1920 x 1080 work area and the cursor at (200, 200), whatever the ratio; the
// shortcut always registers; the window operations complete at once and do nothing but leave a
// record. Its streams never emit on their own; tests make them emit with the emit* calls, which
// the application never uses. UI thread; owned by the provider container or the test.
#pragma once

#include "app/core/window/windows_host.h"

#include <vector>

namespace quillon {

class FakeWindowsHost : public WindowsHost {
public:
    struct Move {
        QPointF origin;
        QSizeF size;
        double devicePixelRatio = 1.0;
    };
    struct HotkeyRequest {
        bool control = false;
        bool alt = false;
        bool shift = false;
        bool win = false;
        int vk = 0;
    };

    FakeWindowsHost();
    ~FakeWindowsHost() override;

    EventStream<QString>& trayActions() override { return _trayActions; }
    EventStream<>& hotkeys() override { return _hotkeys; }
    EventStream<>& displayChanges() override { return _displayChanges; }

    QCoro::Task<> showNoActivate() override;
    QCoro::Task<> hide() override;
    QCoro::Task<> restoreNoActivate() override;
    QCoro::Task<> focusForTextInput() override;
    QCoro::Task<> moveNoActivate(QPointF origin, QSizeF size, double devicePixelRatio) override;
    QCoro::Task<std::vector<WorkArea>> getWorkAreas(double devicePixelRatio) override;
    QCoro::Task<QPointF> getCursorPosition(double devicePixelRatio) override;
    QCoro::Task<bool> registerHotkey(bool control, bool alt, bool shift, bool win, int vk) override;
    QCoro::Task<> setClickableRegions(std::vector<ClickableRegion> regions) override;
    void dispose() override;

    // Scripting (tests).
    void setWorkAreas(std::vector<WorkArea> areas) { _workAreas = std::move(areas); }
    void setCursorPosition(QPointF position) { _cursor = position; }
    void setRegisterHotkeyResult(bool registered) { _hotkeyResult = registered; }
    void emitTrayAction(const QString& action) { _trayActions.add(action); }
    void emitHotkey() { _hotkeys.add(); }
    void emitDisplaysChanged() { _displayChanges.add(); }

    // What the application asked for, in order.
    int showCount() const { return _showCount; }
    int hideCount() const { return _hideCount; }
    int restoreCount() const { return _restoreCount; }
    int focusCount() const { return _focusCount; }
    int workAreaRequests() const { return _workAreaRequests; }
    const std::vector<Move>& moves() const { return _moves; }
    const std::vector<HotkeyRequest>& hotkeyRequests() const { return _hotkeyRequests; }
    const std::vector<std::vector<ClickableRegion>>& regionUpdates() const { return _regionUpdates; }
    bool disposed() const { return _disposed; }

private:
    std::vector<WorkArea> _workAreas;
    QPointF _cursor{200, 200};
    bool _hotkeyResult = true;
    EventSource<QString> _trayActions;
    EventSource<> _hotkeys;
    EventSource<> _displayChanges;

    int _showCount = 0;
    int _hideCount = 0;
    int _restoreCount = 0;
    int _focusCount = 0;
    int _workAreaRequests = 0;
    std::vector<Move> _moves;
    std::vector<HotkeyRequest> _hotkeyRequests;
    std::vector<std::vector<ClickableRegion>> _regionUpdates;
    bool _disposed = false;
};

}  // namespace quillon
