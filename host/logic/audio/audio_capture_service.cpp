/*
 * Turns channel calls into operations on at most one CaptureSession and passes the recorded PCM on
 * to the event listener. Capture threads append to _buffer, the flush request given to that buffer
 * gets flush() called, and flush() empties it into one event on _sink. A start ends the earlier
 * session first, so two sessions never feed the buffer together. _session has no lock and relies
 * on its calls staying on one thread; the sink is guarded by _sinkLock.
 */
#include "host/logic/audio/audio_capture_service.h"

#include <utility>

namespace quillon::host {

using quillon::engine::EncodableList;
using quillon::engine::EncodableMap;
using quillon::engine::EncodableValue;

AudioCaptureService::AudioCaptureService(quillon::engine::BinaryMessenger& messenger, AudioEndpointProvider& provider,
                                         PcmBuffer::FlushRequest requestFlush, CaptureTimings timings)
    : _provider(provider),
      _timings(timings),
      _buffer(std::move(requestFlush)),
      _methodChannel(messenger, kAudioChannelName),
      _eventChannel(messenger, kAudioPcmChannelName) {
    _methodChannel.setMethodCallHandler(
        [this](const quillon::engine::MethodCall& call, std::unique_ptr<quillon::engine::MethodResult> result) {
            dispatchCall(call, std::move(result));
        });
    quillon::engine::StreamHandler handler;
    handler.onListen = [this](const EncodableValue&, std::unique_ptr<quillon::engine::EventSink> sink)
        -> std::optional<quillon::engine::StreamHandlerError> {
        std::unique_ptr<quillon::engine::EventSink> old;
        {
            std::lock_guard lock(_sinkLock);
            old = std::exchange(_sink, std::move(sink));
        }
        return std::nullopt;  // `old` is released outside the lock
    };
    handler.onCancel = [this](const EncodableValue&) -> std::optional<quillon::engine::StreamHandlerError> {
        std::unique_ptr<quillon::engine::EventSink> old;
        {
            std::lock_guard lock(_sinkLock);
            // Leaves _sink null, so flush() drops what it takes from now on while the capture
            // itself keeps running.
            old = std::move(_sink);
        }
        return std::nullopt;
    };
    _eventChannel.setStreamHandler(std::move(handler));
}

AudioCaptureService::~AudioCaptureService() {
    // Has to come while _sink is still set: stopCapture() ends with a flush, and resetting the
    // sink first would lose the last audio.
    stopCapture();
    _methodChannel.setMethodCallHandler(nullptr);
    std::lock_guard lock(_sinkLock);
    _sink.reset();
}

void AudioCaptureService::dispatchCall(const quillon::engine::MethodCall& call,
                                   std::unique_ptr<quillon::engine::MethodResult> result) {
    const std::string& method = call.method;
    if (method == "listDevices") {
        result->success(listDevices());
    } else if (method == "start") {
        // A capture that cannot start is answered as a success carrying false, not as an error.
        result->success(startCapture(CaptureRequest::fromArguments(call.arguments)));
    } else if (method == "pause") {
        pause();
        result->success();
    } else if (method == "resume") {
        resume();
        result->success();
    } else if (method == "stop") {
        stopCapture();
        result->success();
    } else if (method == "level") {
        result->success(std::int32_t(level()));
    } else {
        result->notImplemented();
    }
}

bool AudioCaptureService::startCapture(const CaptureRequest& request) {
    stopCapture();  // the earlier capture ends and its rest is delivered before the new one
    auto session = std::make_unique<CaptureSession>(_provider, _buffer, _timings);
    if (!session->start(request.streams())) {
        // Destroyed before the flush so that no capture thread can still append. _session stays
        // null after a failed start, so level() gives 0 and pause() and resume() do nothing.
        session.reset();
        flush();
        return false;
    }
    _session = std::move(session);
    return true;
}

void AudioCaptureService::stopCapture() {
    if (_session) {
        // Joins the capture threads and appends the rest of the mix to _buffer, so the flush below
        // must follow it or that tail would stay behind.
        _session->stop();
        _session.reset();
    }
    flush();
}

void AudioCaptureService::pause() {
    if (_session) _session->pause();
}

void AudioCaptureService::resume() {
    if (_session) _session->resume();
}

int AudioCaptureService::level() const { return _session ? _session->level() : 0; }

EncodableList AudioCaptureService::listDevices() {
    EncodableList list;
    for (const AudioDeviceInfo& device : _provider.listDevices()) {
        list.emplace_back(EncodableMap{
            {EncodableValue("id"), EncodableValue(device.id)},
            {EncodableValue("name"), EncodableValue(device.name)},
            {EncodableValue("kind"), EncodableValue(device.kind == AudioDeviceInfo::Kind::input ? "input" : "output")},
        });
    }
    return list;
}

void AudioCaptureService::flush() {
    quillon::engine::ByteList bytes = _buffer.take();
    if (bytes.empty()) return;
    // Held during the send as well, so onListen or onCancel cannot take the sink away in the
    // middle of it.
    std::lock_guard lock(_sinkLock);
    if (_sink) _sink->success(EncodableValue(std::move(bytes)));
}

}  // namespace quillon::host
