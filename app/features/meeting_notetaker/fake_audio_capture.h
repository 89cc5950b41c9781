// FakeAudioCapture: the in-process AudioCapture that the provider container hands out unless
// start-up binds the host's channels, and that tests script: the device list, what start does
// (succeed, or fail with a text), the level, and the PCM chunks pushed to the subscribers. It
// records every start with its arguments and counts the other calls.
//
// Every operation completes at once; chunks and errors pushed reach the subscribers present at
// the push in a later turn of the event loop, as the host's events would. UI thread only.
#pragma once

#include "app/core/window/event_source.h"
#include "app/features/meeting_notetaker/audio_capture.h"

#include <optional>

namespace quillon {

class FakeAudioCapture : public AudioCapture {
public:
    struct StartCall {
        QString inputId = QString();
        QString outputId = QString();
        QString source = QString();
        bool operator==(const StartCall&) const = default;
    };

    QCoro::Task<std::vector<AudioDevice>> listDevices() override;
    QCoro::Task<> start(QString inputId, QString outputId, QString source) override;
    QCoro::Task<> stop() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> resume() override;
    QCoro::Task<int> level() override;
    EventSubscription pcm(PcmHandlers handlers) override;

    // The script.
    void setDevices(std::vector<AudioDevice> devices) { _devices = std::move(devices); }
    // A text makes every later start fail with it; none makes starts succeed.
    void setStartFailure(std::optional<QString> failure) { _startFailure = std::move(failure); }
    void setLevel(int level) { _level = level; }
    // Empty chunks are dropped, as the channel drops them.
    void pushPcm(const QByteArray& chunk);
    void pushError(const QString& error);

    // What happened.
    const std::vector<StartCall>& starts() const { return _starts; }
    int stops() const { return _stops; }
    int pauses() const { return _pauses; }
    int resumes() const { return _resumes; }
    int levelReads() const { return _levelReads; }
    // PCM subscriptions made so far, and those still active.
    int pcmSubscriptions() const { return _pcmSubscriptions; }
    std::size_t activePcmSubscribers() const { return _chunks.subscriberCount(); }

private:
    std::vector<AudioDevice> _devices;
    std::optional<QString> _startFailure;
    int _level = 0;
    std::vector<StartCall> _starts;
    int _stops = 0;
    int _pauses = 0;
    int _resumes = 0;
    int _levelReads = 0;
    int _pcmSubscriptions = 0;
    EventSource<QByteArray> _chunks;
    EventSource<QString> _errors;
};

}  // namespace quillon
