/*
 * Ties the platform-independent capture service to a window and a set of audio endpoints. The
 * service's wake-up callback posts a message to the window, whose handler comes back through
 * HandleFlushMessage to FlushPcm, so buffered PCM is sent from the window's thread and not from a
 * capture thread. The remaining methods pass straight through to the service.
 */
#include "host/win/audio/audio_capture_channel.h"

#include "host/logic/audio/audio_capture_service.h"
#include "host/win/audio/wasapi_endpoint_provider.h"

namespace quillon::host {

struct AudioCaptureChannel::Impl {
    // Members are initialized in the order they are declared, so provider is already set when the
    // service takes a reference to it. It must not be null.
    Impl(HWND window, quillon::engine::BinaryMessenger& messenger, std::unique_ptr<AudioEndpointProvider> endpoints,
         const CaptureTimings& timings)
        : provider(std::move(endpoints)),
          service(messenger, *provider,
                  [window] {
                      // A window that is gone cannot flush; the rest goes out at the stop.
                      return window != nullptr && PostMessageW(window, kPcmFlushMessage, 0, 0) != FALSE;
                  },
                  timings) {}

    // Declared first: the service's threads use it until the service has stopped them.
    std::unique_ptr<AudioEndpointProvider> provider;
    AudioCaptureService service;
};

AudioCaptureChannel::AudioCaptureChannel(HWND window, quillon::engine::BinaryMessenger& messenger)
    : AudioCaptureChannel(window, messenger, std::make_unique<WasapiEndpointProvider>(), CaptureTimings{}) {}

AudioCaptureChannel::AudioCaptureChannel(HWND window, quillon::engine::BinaryMessenger& messenger,
                                         std::unique_ptr<AudioEndpointProvider> provider, const CaptureTimings& timings)
    : _impl(std::make_unique<Impl>(window, messenger, std::move(provider), timings)) {}

// Defaulted here because the unique_ptr can only delete Impl where its type is complete.
AudioCaptureChannel::~AudioCaptureChannel() = default;

void AudioCaptureChannel::FlushPcm() { _impl->service.flush(); }

// False leaves the message to the window's other handling.
bool AudioCaptureChannel::HandleFlushMessage(UINT message) {
    if (message != kPcmFlushMessage) return false;
    FlushPcm();
    return true;
}

bool AudioCaptureChannel::StartCapture(const quillon::engine::EncodableValue& arguments) {
    return _impl->service.startCapture(CaptureRequest::fromArguments(arguments));
}

void AudioCaptureChannel::StopCapture() { _impl->service.stopCapture(); }

quillon::engine::EncodableList AudioCaptureChannel::ListDevices() { return _impl->service.listDevices(); }

}  // namespace quillon::host
