// The host's audio component: serves "quillon/audio" (list devices, start, pause, resume, stop,
// level) and the event channel "quillon/audio_pcm", which carries the captured microphone and
// system audio as byte lists of 16 kHz mono 16-bit little-endian PCM.
//
// Owned by EngineHostWindow, which creates it after the window-host and selection components and
// destroys it first. Every public function runs on the platform thread. One capture thread per
// source appends to the PCM buffer and posts kPcmFlushMessage to the window; the window's
// handler calls FlushPcm() (or HandleFlushMessage) to send it.
#pragma once

#include "engine/core/encodable_value.h"
#include "engine/core/messenger.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <memory>

namespace quillon::host {

class AudioEndpointProvider;
struct CaptureTimings;

// Posted (WPARAM 0, LPARAM 0) by a capture thread when PCM waits in the buffer; while one is
// outstanding no further one is posted.
inline constexpr UINT kPcmFlushMessage = WM_APP + 41;

class AudioCaptureChannel {
public:
    // The system's endpoints (WASAPI) with the standard timings.
    AudioCaptureChannel(HWND window, quillon::engine::BinaryMessenger& messenger);
    // Other endpoints (tests give in-process fakes) and timings.
    AudioCaptureChannel(HWND window, quillon::engine::BinaryMessenger& messenger,
                        std::unique_ptr<AudioEndpointProvider> provider, const CaptureTimings& timings);
    // Stops the capture (joining its threads) and delivers the rest of the buffer.
    ~AudioCaptureChannel();
    AudioCaptureChannel(const AudioCaptureChannel&) = delete;
    AudioCaptureChannel& operator=(const AudioCaptureChannel&) = delete;

    // Sends everything buffered as one event to the listener (dropped when nobody listens).
    void FlushPcm();
    // Flushes and returns true when `message` is kPcmFlushMessage; false otherwise.
    bool HandleFlushMessage(UINT message);

    // What the channel calls do. StartCapture blocks for up to about a second until a stream
    // runs; StopCapture for about one polling interval while the threads end.
    bool StartCapture(const quillon::engine::EncodableValue& arguments);
    void StopCapture();
    quillon::engine::EncodableList ListDevices();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace quillon::host
