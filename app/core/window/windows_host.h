// WindowsHost: everything the application needs from its native window: show and hide without
// taking the focus, move and resize, let the window take the keyboard for typing, the global
// shortcut, the monitors' work areas, the mouse position, the click-through regions, and the
// host's events (tray commands, shortcut presses, display changes).
//
// Owned by the provider container for the life of the application (the channel implementation
// in the product, the fake otherwise), which calls dispose() when it is torn down. The shell
// controller subscribes to the streams once and calls the operations at any time. Positions are
// logical pixels in and out; the implementation converts to the host's physical pixels with the
// device pixel ratio passed in. Every operation completes later on the UI thread, with its
// result or a WindowsHostError; none has a time limit of its own.
#pragma once

#include "app/core/window/clickable_region.h"
#include "app/core/window/event_source.h"
#include "app/core/window/work_area.h"

#include <QCoroTask>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace quillon {

class WindowsHost {
public:
    virtual ~WindowsHost() = default;

    // "show", "hide", "settings" or "exit".
    virtual EventStream<QString>& trayActions() = 0;
    virtual EventStream<>& hotkeys() = 0;
    // The display configuration or the window's DPI changed.
    virtual EventStream<>& displayChanges() = 0;

    virtual QCoro::Task<> showNoActivate() = 0;
    virtual QCoro::Task<> hide() = 0;
    // Non-activating again after typing; the window stays where it is.
    virtual QCoro::Task<> restoreNoActivate() = 0;
    virtual QCoro::Task<> focusForTextInput() = 0;
    virtual QCoro::Task<> moveNoActivate(QPointF origin, QSizeF size, double devicePixelRatio) = 0;
    // In the system's monitor order. Never empty from a host that reports nothing (one
    // 1920 x 1080 primary area stands in), but empty when every reported item is unreadable;
    // callers treat an empty list like the stand-in.
    virtual QCoro::Task<std::vector<WorkArea>> getWorkAreas(double devicePixelRatio) = 0;
    virtual QCoro::Task<QPointF> getCursorPosition(double devicePixelRatio) = 0;
    // `vk` is a Windows virtual-key code; true when the shortcut is now registered (the previous
    // one is dropped in any case).
    virtual QCoro::Task<bool> registerHotkey(bool control, bool alt, bool shift, bool win, int vk) = 0;
    // Already in physical pixels (see ClickableRegion); an empty list makes the whole window
    // take input.
    virtual QCoro::Task<> setClickableRegions(std::vector<ClickableRegion> regions) = 0;

    // Stops the host's calls and closes the three streams (tray, hotkey, display, in this order).
    // Idempotent; also done by the destructor.
    virtual void dispose() = 0;
};

}  // namespace quillon
