#include "host/logic/selection/selection_channel.h"

namespace quillon::host {

SelectionChannel::SelectionChannel(engine::BinaryMessenger& messenger, const SelectionSystemApi& api,
                                   WindowHandle hostWindow)
    : _handler(api, hostWindow), _channel(messenger, kSelectionChannel) {
    _channel.setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            onCall(call, std::move(result));
        });
}

SelectionChannel::~SelectionChannel() { _channel.setMethodCallHandler(nullptr); }

void SelectionChannel::answer(const engine::MethodCall& call, engine::MethodResult& result) {
    if (std::optional<engine::EncodableValue> reply = _handler.handle(call.method, call.arguments)) {
        result.success(*reply);
    } else {
        result.notImplemented();
    }
}

void SelectionChannel::onCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    if (_answering) {
        _pending.push_back({call, std::move(result)});
        return;
    }
    _answering = true;
    answer(call, *result);
    while (!_pending.empty()) {
        PendingCall next = std::move(_pending.front());
        _pending.pop_front();
        answer(next.call, *next.result);
    }
    _answering = false;
}

}  // namespace quillon::host
