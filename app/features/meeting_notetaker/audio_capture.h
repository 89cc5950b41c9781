// AudioCapture: how the meeting recorder and the note-taker screen reach the audio capture of
// the host program: list the devices, start, pause, resume and stop a capture, read the input
// level, and receive the captured audio as PCM chunks (16 kHz, mono, signed 16-bit
// little-endian samples; no header, any number of bytes, in the order they were captured).
//
// Implementations: ChannelAudioCapture over the host's two audio channels, FakeAudioCapture in
// process. Owned by the provider container (audioCaptureProvider); UI thread only, and every
// callback comes on the UI thread in a later turn of its event loop.
#pragma once

#include "app/core/window/event_subscription.h"
#include "app/features/meeting_notetaker/audio_device.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

namespace quillon {

// A failed audio operation; what() is a text the note-taker can show.
class AudioCaptureError : public std::runtime_error {
public:
    explicit AudioCaptureError(const std::string& what) : std::runtime_error(what) {}
};

// What start fails with when the host could start no stream, or did not answer in time.
inline constexpr char kAudioStartFailedText[] =
    "Audio capture did not start. Check the microphone or system audio device.";

struct PcmHandlers {
    // Each non-empty chunk, in order.
    std::function<void(const QByteArray& chunk)> onChunk;
    // A failure of the stream itself; chunks may still follow.
    std::function<void(const QString& error)> onError;
};

class AudioCapture {
public:
    virtual ~AudioCapture() = default;

    // The host's capture devices, then its playback devices. Never fails: any failure, a host
    // that does not answer included, gives an empty list.
    virtual QCoro::Task<std::vector<AudioDevice>> listDevices() = 0;
    // `source` is "microphone", "system" or "both"; empty ids choose the default devices.
    // Throws AudioCaptureError when no stream started.
    virtual QCoro::Task<> start(QString inputId, QString outputId, QString source) = 0;
    // Throw AudioCaptureError when the host fails or does not answer.
    virtual QCoro::Task<> stop() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> resume() = 0;
    // The input level, 0 to 100; 0 on any failure.
    virtual QCoro::Task<int> level() = 0;
    // Starts receiving PCM chunks; they come until the subscription is cancelled or destroyed.
    // Each call is a subscription of its own. The subscription may outlive this object.
    [[nodiscard]] virtual EventSubscription pcm(PcmHandlers handlers) = 0;
};

}  // namespace quillon
