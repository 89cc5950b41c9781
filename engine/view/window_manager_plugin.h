// WindowManagerPlugin: the engine's window-management service on the method channel
// "quillon/window_manager", through which the application prepares its window at start-up
// without ever holding it.
//
//   ensureInitialized  (no argument)   -> null
//   setAlwaysOnTop     (bool)          -> null; error "bad_args" when the argument is no bool
//   any other method                    -> not implemented
//
// Registered by the host on its end of the messenger; it keeps a guarded pointer to the view,
// so calls that arrive after the view is gone answer and change nothing. UI thread only.
#pragma once

#include "engine/core/channels.h"

#include <QPointer>

namespace quillon::engine {

class EngineView;

inline constexpr char kWindowManagerChannelName[] = "quillon/window_manager";

class WindowManagerPlugin {
public:
    WindowManagerPlugin(BinaryMessenger& messenger, EngineView& view);
    WindowManagerPlugin(const WindowManagerPlugin&) = delete;
    WindowManagerPlugin& operator=(const WindowManagerPlugin&) = delete;

private:
    void _onMethod(const MethodCall& call, std::unique_ptr<MethodResult> result);

    MethodChannel _channel;
    QPointer<EngineView> _view;
};

}  // namespace quillon::engine
