/*
 * Gives each call on the channel one answer: the handler set in the constructor passes the call
 * and ownership of its result to a dispatcher, which compares method names in turn and completes
 * that result exactly once on every path.
 */
#include "engine/view/window_manager_plugin.h"

#include "engine/view/engine_view.h"

namespace quillon::engine {

WindowManagerPlugin::WindowManagerPlugin(BinaryMessenger& messenger, EngineView& view)
    : _channel(messenger, kWindowManagerChannelName), _view(&view) {
    // The handler captures this, so the plugin must stay at its address for as long as the channel
    // can call it.
    _channel.setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        _onMethod(call, std::move(result));
    });
}

void WindowManagerPlugin::_onMethod(const MethodCall& call, std::unique_ptr<MethodResult> result) {
    if (call.method == "ensureInitialized") {
        result->success();
    } else if (call.method == "setAlwaysOnTop") {
        const bool* onTop = call.arguments.getIf<bool>();
        if (onTop == nullptr) {
            result->error("bad_args", std::string("setAlwaysOnTop expects a bool"));
            return;
        }
        if (_view) {
            _view->setAlwaysOnTop(*onTop);
        }
        result->success();
    } else {
        result->notImplemented();
    }
}

}  // namespace quillon::engine
