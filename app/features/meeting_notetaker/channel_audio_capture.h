// ChannelAudioCapture: AudioCapture over the host program's method channel "quillon/audio" and
// its event channel "quillon/audio_pcm".
//
// Owned by the provider container (installHostOverrides); UI thread. It holds the two channels
// and nothing else of a capture: calls may overlap and each waits for its own reply, within a
// time limit of its own, since a host that never answers must not leave the recorder's start
// busy for ever. A late reply after a limit is dropped. PCM subscriptions share one listen of the
// event channel: the first subscription sends the listen request and the last one to end sends
// the cancel (the recorder holds one subscription per recording, so each recording listens and
// cancels once). The messenger must outlive this object and its subscriptions.
#pragma once

#include "app/features/meeting_notetaker/audio_capture.h"
#include "engine/core/channels.h"

#include <chrono>
#include <memory>

namespace quillon {

inline constexpr char kAudioChannelName[] = "quillon/audio";
inline constexpr char kAudioPcmChannelName[] = "quillon/audio_pcm";

// The host enumerates the endpoints synchronously; a few hundred milliseconds at most.
inline constexpr std::chrono::milliseconds kListDevicesTimeout = std::chrono::seconds(3);
// The host waits up to one second for a stream to run; the rest is margin for a busy machine.
inline constexpr std::chrono::milliseconds kStartTimeout = std::chrono::seconds(5);
// Stopping joins the capture threads and sends the rest of the buffer.
inline constexpr std::chrono::milliseconds kStopTimeout = std::chrono::seconds(5);
// Pause and resume only flip a flag on the host.
inline constexpr std::chrono::milliseconds kPauseTimeout = std::chrono::seconds(2);
// Read once a second by the recorder's clock: a slower answer is of no use.
inline constexpr std::chrono::milliseconds kLevelTimeout = std::chrono::seconds(1);

class ChannelAudioCapture : public AudioCapture {
public:
    explicit ChannelAudioCapture(engine::BinaryMessenger& messenger);
    ~ChannelAudioCapture() override;
    ChannelAudioCapture(const ChannelAudioCapture&) = delete;
    ChannelAudioCapture& operator=(const ChannelAudioCapture&) = delete;

    // Elements that are no map are skipped; a reply that is no list, a failure or no answer
    // within kListDevicesTimeout gives an empty list.
    QCoro::Task<std::vector<AudioDevice>> listDevices() override;
    // Sends the map {source, inputId, outputId}. A reply of exactly false, or none within
    // kStartTimeout, fails with kAudioStartFailedText; any other reply counts as started.
    QCoro::Task<> start(QString inputId, QString outputId, QString source) override;
    QCoro::Task<> stop() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> resume() override;
    // The reply kept within 0 to 100; null, anything but a number, a failure or no answer
    // within kLevelTimeout gives 0.
    QCoro::Task<int> level() override;
    EventSubscription pcm(PcmHandlers handlers) override;

    // One event of "quillon/audio_pcm" as a chunk: a byte list as it is, a list of integers
    // 0 to 255 as those bytes; anything else, a list holding any other value included, is
    // malformed and gives the empty chunk (which is never delivered).
    static QByteArray pcmChunk(const engine::EncodableValue& event);

private:
    struct PcmHub;
    engine::MethodChannel _channel;
    std::shared_ptr<PcmHub> _pcm;
};

}  // namespace quillon
