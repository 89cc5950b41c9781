// The channel "quillon/selection" on the host's messenger, answered by SelectionChannelHandler.
// Calls are answered in the order they arrive and one at a time: a call that arrives while
// another is being answered (a system call inside it let the message loop run) waits for it.
// Owned by the selection component; platform thread only.
#pragma once

#include "engine/core/channels.h"
#include "host/logic/selection/selection_channel_handler.h"

#include <deque>
#include <memory>

namespace quillon::host {

class SelectionChannel {
public:
    SelectionChannel(engine::BinaryMessenger& messenger, const SelectionSystemApi& api,
                     WindowHandle hostWindow);
    ~SelectionChannel();
    SelectionChannel(const SelectionChannel&) = delete;
    SelectionChannel& operator=(const SelectionChannel&) = delete;

    ForegroundTracker& foreground() { return _handler.foreground(); }

private:
    struct PendingCall {
        engine::MethodCall call;
        std::unique_ptr<engine::MethodResult> result;
    };
    void onCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
    void answer(const engine::MethodCall& call, engine::MethodResult& result);

    SelectionChannelHandler _handler;
    engine::MethodChannel _channel;
    std::deque<PendingCall> _pending;
    bool _answering = false;
};

}  // namespace quillon::host
