// Serves the audio channels: the method channel "quillon/audio" (listDevices, start, pause,
// resume, stop, level) and the event channel "quillon/audio_pcm", on which the captured audio
// travels as byte lists of 16 kHz mono 16-bit little-endian PCM.
//
// The system parts come in from outside: the endpoints through AudioEndpointProvider, and the
// way to get flush() called on the platform thread through the flush request (the Win32 host
// posts its window a message). Owned by the host's audio component; every function, every
// channel call and the destructor run on the platform thread (the messenger's thread). Capture
// threads reach only the PCM buffer and the session's shared state.
#pragma once

#include "engine/core/channels.h"
#include "host/logic/audio/audio_endpoint_provider.h"
#include "host/logic/audio/capture_request.h"
#include "host/logic/audio/capture_session.h"
#include "host/logic/audio/pcm_buffer.h"

#include <memory>
#include <mutex>

namespace quillon::host {

inline constexpr const char* kAudioChannelName = "quillon/audio";
inline constexpr const char* kAudioPcmChannelName = "quillon/audio_pcm";

class AudioCaptureService {
public:
    AudioCaptureService(quillon::engine::BinaryMessenger& messenger, AudioEndpointProvider& provider,
                        PcmBuffer::FlushRequest requestFlush, CaptureTimings timings = {});
    // Stops the capture and delivers what it still holds before the channels go away.
    ~AudioCaptureService();
    AudioCaptureService(const AudioCaptureService&) = delete;
    AudioCaptureService& operator=(const AudioCaptureService&) = delete;

    // Sends everything buffered as one event to the listener; dropped when nobody listens.
    void flush();

    // What the channel calls do, for the component and for tests.
    bool startCapture(const CaptureRequest& request);
    void stopCapture();
    void pause();
    void resume();
    int level() const;
    quillon::engine::EncodableList listDevices();

private:
    void dispatchCall(const quillon::engine::MethodCall& call, std::unique_ptr<quillon::engine::MethodResult> result);

    AudioEndpointProvider& _provider;
    const CaptureTimings _timings;
    PcmBuffer _buffer;
    std::unique_ptr<CaptureSession> _session;

    std::mutex _sinkLock;  // guards _sink; never held together with the buffer's lock
    std::unique_ptr<quillon::engine::EventSink> _sink;

    quillon::engine::MethodChannel _methodChannel;
    quillon::engine::EventChannel _eventChannel;
};

}  // namespace quillon::host
