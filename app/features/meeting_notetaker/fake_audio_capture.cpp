/*
 * Stands in for the host by answering from scripted members and recording what was asked. Commands
 * complete without suspending and leave counts or arguments behind; PCM chunks and errors run
 * through two separate event sources, which pcm() joins into one subscription.
 */
#include "app/features/meeting_notetaker/fake_audio_capture.h"

#include <memory>

namespace quillon {

QCoro::Task<std::vector<AudioDevice>> FakeAudioCapture::listDevices() {
    std::vector<AudioDevice> devices = _devices;
    co_return devices;
}

QCoro::Task<> FakeAudioCapture::start(QString inputId, QString outputId, QString source) {
    // Recorded before the scripted failure is thrown, so starts() also lists the attempts that
    // failed.
    _starts.push_back({std::move(inputId), std::move(outputId), std::move(source)});
    if (_startFailure) throw AudioCaptureError(_startFailure->toStdString());
    co_return;
}

QCoro::Task<> FakeAudioCapture::stop() {
    ++_stops;
    co_return;
}

QCoro::Task<> FakeAudioCapture::pause() {
    ++_pauses;
    co_return;
}

QCoro::Task<> FakeAudioCapture::resume() {
    ++_resumes;
    co_return;
}

QCoro::Task<int> FakeAudioCapture::level() {
    ++_levelReads;
    const int level = _level;
    co_return level;
}

// A missing handler is replaced by one that does nothing, so both sources always gain a subscriber
// and activePcmSubscribers(), which counts the chunk source alone, stays right for an error-only
// subscription.
EventSubscription FakeAudioCapture::pcm(PcmHandlers handlers) {
    ++_pcmSubscriptions;
    // Both halves end together; an EventSubscription is move-only, so they share one holder.
    auto both = std::make_shared<std::pair<EventSubscription, EventSubscription>>(
        _chunks.subscribe(handlers.onChunk ? handlers.onChunk : [](const QByteArray&) {}),
        _errors.subscribe(handlers.onError ? handlers.onError : [](const QString&) {}));
    return EventSubscription([both] {
        both->first.cancel();
        both->second.cancel();
    });
}

void FakeAudioCapture::pushPcm(const QByteArray& chunk) {
    if (!chunk.isEmpty()) _chunks.add(chunk);
}

void FakeAudioCapture::pushError(const QString& error) { _errors.add(error); }

}  // namespace quillon
