/*
 * Installs one handler that reads neither the method name nor the arguments and replies with a
 * newly built map, so no call can fail differently from another.
 */
#include "host/portable/portable_selection_channel.h"

namespace quillon::host {

PortableSelectionChannel::PortableSelectionChannel(engine::BinaryMessenger& messenger)
    : _channel(messenger, kSelectionChannel) {
    _channel.setMethodCallHandler([](const engine::MethodCall&, std::unique_ptr<engine::MethodResult> result) {
        result->success(unsupportedOutcome());
    });
}

// Static, so the handler needs no captured object to build its reply.
engine::EncodableValue PortableSelectionChannel::unsupportedOutcome() {
    return engine::EncodableMap{
        {engine::EncodableValue("ok"), engine::EncodableValue(false)},
        {engine::EncodableValue("code"), engine::EncodableValue("unsupported_platform")},
        {engine::EncodableValue("message"), engine::EncodableValue("Selection capture needs the Windows host.")},
    };
}

}  // namespace quillon::host
