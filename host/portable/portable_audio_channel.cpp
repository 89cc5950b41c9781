/*
 * Answers the audio calls with constants chosen by method name and keeps nothing between calls, so
 * they may come in any order: a stop without a start succeeds too. The event channel gets handlers
 * of its own that accept a listener and let it go again.
 */
#include "host/portable/portable_audio_channel.h"

namespace quillon::host {

PortableAudioChannel::PortableAudioChannel(engine::BinaryMessenger& messenger)
    : _methods(messenger, kAudioChannel), _pcm(messenger, kAudioPcmChannel) {
    _methods.setMethodCallHandler([](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        const std::string& method = call.method;
        if (method == "listDevices") {
            result->success(engine::EncodableList{});
        } else if (method == "start") {
            // A normal reply, not an error: the caller must look at the value to learn that
            // nothing started.
            result->success(false);
        } else if (method == "pause" || method == "resume" || method == "stop") {
            result->success();
        } else if (method == "level") {
            result->success(std::int32_t{0});
        } else {
            result->notImplemented();
        }
    });
    engine::StreamHandler handler;
    // The sink is dropped at once: nothing is ever captured to send on it.
    handler.onListen = [](const engine::EncodableValue&, std::unique_ptr<engine::EventSink>)
        -> std::optional<engine::StreamHandlerError> { return std::nullopt; };
    // Returning no error lets a cancel succeed; there is no sink or capture to release.
    handler.onCancel = [](const engine::EncodableValue&) -> std::optional<engine::StreamHandlerError> {
        return std::nullopt;
    };
    _pcm.setStreamHandler(std::move(handler));
}

}  // namespace quillon::host
