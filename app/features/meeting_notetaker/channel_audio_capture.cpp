/*
 * Carries audio commands to the host as method calls and fans its PCM events out to subscribers.
 * Each command goes through callHost, which bounds the wait; start, stop, pause and resume turn a
 * timeout or failed reply into AudioCaptureError, while listDevices and level fall back to an
 * empty list and 0. PCM takes another path: a shared hub owns the event listener and the
 * subscriber map, listens from the first subscription until the last is cancelled, and is reached
 * from callbacks only through weak pointers.
 */
#include "app/features/meeting_notetaker/channel_audio_capture.h"

#include "app/core/api/records/meeting_record_reading.h"
#include "app/core/kit/async.h"
#include "app/core/kit/channel_call.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillon {

using engine::EncodableValue;
using engine::MethodReply;

namespace {

// Touches nothing of the capture after the call has gone out, so the capture may be destroyed
// while the reply is on its way. Throws TimeoutError when no reply comes within `limit`.
QCoro::Task<MethodReply> callHost(engine::MethodChannel& channel, std::string method, EncodableValue arguments,
                                  std::chrono::milliseconds limit) {
    co_return co_await withTimeout(invokeChannelMethod(channel, std::move(method), std::move(arguments)),
                                   scaledLimit(limit));
}

std::string failureText(const MethodReply& reply) {
    if (reply.kind == MethodReply::Kind::notImplemented) {
        return "Audio capture is not available on this computer.";
    }
    // The host's message is preferred; the error code stands in when the message is missing or
    // empty, so the text does not end after the colon.
    const std::string detail = reply.message && !reply.message->empty() ? *reply.message : reply.code;
    return "Audio capture failed: " + detail;
}

// stop, pause and resume: the reply's value means nothing, every failure reaches the caller.
QCoro::Task<> plainCall(engine::MethodChannel& channel, std::string method, std::chrono::milliseconds limit) {
    MethodReply reply;
    try {
        reply = co_await callHost(channel, method, {}, limit);
    } catch (const TimeoutError&) {
        // Translated so that callers have a single exception type to catch for a silent host and
        // for a failed reply.
        throw AudioCaptureError("Audio capture did not answer in time.");
    }
    if (!reply.ok()) throw AudioCaptureError(failureText(reply));
}

// Accepts an integer or a double and limits it to the range: 250 gives 100 and -3 gives 0. A
// double with no usable integer form, like a value of another type, gives 0.
int levelOf(const EncodableValue& value) {
    std::int64_t integer = 0;
    if (value.toInt64(integer)) return static_cast<int>(std::clamp<std::int64_t>(integer, 0, 100));
    if (const double* real = value.getIf<double>()) {
        return static_cast<int>(clampedInteger(*real, 0, 100).value_or(0));
    }
    return 0;
}

// One bad element discards the whole chunk, not just itself: 1, 300, 2 gives an empty array.
// Dropping a single byte would shift every later 16-bit sample by half its width.
template <typename Integers>
QByteArray bytesOf(const Integers& values) {
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(values.size()));
    for (const auto& item : values) {
        std::int64_t value = 0;
        // Elements of a mixed list may hold any type and must be checked one by one; those of the
        // typed integer lists convert directly.
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, EncodableValue>) {
            if (!item.toInt64(value)) return {};
        } else {
            value = item;
        }
        // Out of range is a broken event, not a byte to wrap round.
        if (value < 0 || value > 255) return {};
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

}  // namespace

// The state the PCM subscriptions share. The capture holds the lasting reference; event callbacks
// and subscriptions hold weak ones, so they find nothing once the capture is gone.
struct ChannelAudioCapture::PcmHub {
    explicit PcmHub(engine::BinaryMessenger& messenger) : listener(messenger, kAudioPcmChannelName) {}

    engine::EventChannelListener listener;
    std::map<std::uint64_t, PcmHandlers> subscribers;
    std::uint64_t nextId = 1;

    // Looked up afresh for each subscriber: a handler may cancel any subscription, its own
    // included, or destroy the capture.
    template <typename Call>
    static void deliver(const std::weak_ptr<PcmHub>& weak, Call call) {
        // This strong reference keeps the hub and its map alive for the whole pass, even if a
        // handler destroys the capture.
        const auto hub = weak.lock();
        if (!hub) return;
        // The ids are copied first because handlers may change the map during the loop. A
        // subscriber added by a handler therefore misses the current event and starts with the
        // next.
        std::vector<std::uint64_t> ids;
        for (const auto& entry : hub->subscribers) ids.push_back(entry.first);
        for (const auto id : ids) {
            const auto it = hub->subscribers.find(id);
            if (it == hub->subscribers.end()) continue;
            // A copy, since a handler that cancels its own subscription erases the map entry whose
            // function is still running.
            const PcmHandlers handlers = it->second;
            call(handlers);
        }
    }

    // The callbacks take the weak pointer because the hub owns the listener that keeps them; a
    // strong one would form a cycle and the hub would never be freed.
    void listen(const std::weak_ptr<PcmHub>& weak) {
        listener.listen({}, {.onEvent =
                                 [weak](const EncodableValue& event) {
                                     const QByteArray chunk = pcmChunk(event);
                                     if (chunk.isEmpty()) return;
                                     deliver(weak, [&chunk](const PcmHandlers& h) {
                                         if (h.onChunk) h.onChunk(chunk);
                                     });
                                 },
                             .onError =
                                 [weak](const MethodReply& error) {
                                     const QString text = QString::fromStdString(failureText(error));
                                     deliver(weak, [&text](const PcmHandlers& h) {
                                         if (h.onError) h.onError(text);
                                     });
                                 },
                             // The host never ends the stream; should it, the next subscription
                             // listens again.
                             .onDone = {}});
    }
};

ChannelAudioCapture::ChannelAudioCapture(engine::BinaryMessenger& messenger)
    : _channel(messenger, kAudioChannelName), _pcm(std::make_shared<PcmHub>(messenger)) {}

ChannelAudioCapture::~ChannelAudioCapture() = default;

QCoro::Task<std::vector<AudioDevice>> ChannelAudioCapture::listDevices() {
    std::vector<AudioDevice> devices;
    MethodReply reply;
    try {
        reply = co_await callHost(_channel, "listDevices", {}, kListDevicesTimeout);
    } catch (const TimeoutError&) {
        co_return devices;
    }
    const auto* list = reply.ok() ? reply.value.getIf<engine::EncodableList>() : nullptr;
    if (!list) co_return devices;
    for (const EncodableValue& element : *list) {
        if (auto device = AudioDevice::fromChannelValue(element)) devices.push_back(std::move(*device));
    }
    co_return devices;
}

QCoro::Task<> ChannelAudioCapture::start(QString inputId, QString outputId, QString source) {
    engine::EncodableMap arguments{{EncodableValue("source"), EncodableValue(source.toStdString())},
                                   {EncodableValue("inputId"), EncodableValue(inputId.toStdString())},
                                   {EncodableValue("outputId"), EncodableValue(outputId.toStdString())}};
    MethodReply reply;
    try {
        reply = co_await callHost(_channel, "start", std::move(arguments), kStartTimeout);
    } catch (const TimeoutError&) {
        throw AudioCaptureError(kAudioStartFailedText);
    }
    if (!reply.ok()) throw AudioCaptureError(failureText(reply));
    // Only an explicit false is a refusal; a successful reply that is null or of another type
    // passes.
    if (const bool* started = reply.value.getIf<bool>(); started && !*started) {
        throw AudioCaptureError(kAudioStartFailedText);
    }
}

QCoro::Task<> ChannelAudioCapture::stop() { return plainCall(_channel, "stop", kStopTimeout); }

QCoro::Task<> ChannelAudioCapture::pause() { return plainCall(_channel, "pause", kPauseTimeout); }

QCoro::Task<> ChannelAudioCapture::resume() { return plainCall(_channel, "resume", kPauseTimeout); }

QCoro::Task<int> ChannelAudioCapture::level() {
    MethodReply reply;
    try {
        reply = co_await callHost(_channel, "level", {}, kLevelTimeout);
    } catch (const TimeoutError&) {
        co_return 0;
    }
    co_return reply.ok() ? levelOf(reply.value) : 0;
}

EventSubscription ChannelAudioCapture::pcm(PcmHandlers handlers) {
    const std::uint64_t id = _pcm->nextId++;
    // Stored before listening begins, so the first event already finds its subscriber.
    _pcm->subscribers.emplace(id, std::move(handlers));
    if (!_pcm->listener.listening()) _pcm->listen(_pcm);
    return EventSubscription([weak = std::weak_ptr<PcmHub>(_pcm), id] {
        const auto hub = weak.lock();
        // Erasing by id makes a second cancel harmless: it removes nothing and returns before the
        // listener could be cancelled again. Ids are not reused, so an old subscription cannot
        // remove a newer one.
        if (!hub || hub->subscribers.erase(id) == 0) return;
        if (hub->subscribers.empty()) hub->listener.cancel();
    });
}

QByteArray ChannelAudioCapture::pcmChunk(const EncodableValue& event) {
    if (const auto* bytes = event.getIf<engine::ByteList>()) {
        // This constructor copies the bytes, so the chunk does not depend on the event's storage.
        return QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
    }
    if (const auto* list = event.getIf<engine::EncodableList>()) return bytesOf(*list);
    if (const auto* list = event.getIf<std::vector<std::int32_t>>()) return bytesOf(*list);
    if (const auto* list = event.getIf<std::vector<std::int64_t>>()) return bytesOf(*list);
    return {};
}

}  // namespace quillon
