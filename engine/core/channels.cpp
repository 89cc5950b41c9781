/*
 * Carries method calls and event streams over one messenger, which sees only bytes: calls, replies
 * and events are encoded here before sending and decoded on arrival. An empty byte list has its
 * own meaning, "not implemented" as a reply and end of stream as an event. Both ends of a stream
 * keep their state in a shared block that callbacks hold weakly, with a generation counter that
 * rises at each start and stop. A callback left from an earlier stream finds its number out of
 * date and does nothing. State changes come before user callbacks run, so a callback may call back
 * into the same channel.
 */
#include "engine/core/channels.h"

#include <cstdint>
#include <utility>

namespace quillon::engine {

namespace {

constexpr const char* kListenMethod = "listen";
constexpr const char* kCancelMethod = "cancel";

ByteList undecodableCall(const std::string& reason) {
    return StandardMethodCodec::encodeErrorEnvelope(
        std::string(kDecodeErrorCode), "The method call could not be decoded: " + reason);
}

ByteList refusal(const StreamHandlerError& error) {
    return StandardMethodCodec::encodeErrorEnvelope(error.code, error.message, error.details);
}

}  // namespace

// ---- MethodResult ----

MethodResult::MethodResult(BinaryMessenger::Reply reply) : _reply(std::move(reply)) {}

// The empty reply sent here keeps a caller from waiting forever when a handler drops the result
// without answering.
MethodResult::~MethodResult() {
    if (!_answered) {
        notImplemented();
    }
}

void MethodResult::success(const EncodableValue& value) {
    // answer() checks the flag again; testing it here spares encoding a value that would be thrown
    // away.
    if (!_answered) {
        answer(StandardMethodCodec::encodeSuccessEnvelope(value));
    }
}

void MethodResult::error(const std::string& code, const std::optional<std::string>& message,
                         const EncodableValue& details) {
    if (!_answered) {
        answer(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
    }
}

void MethodResult::notImplemented() { answer({}); }

void MethodResult::answer(ByteList bytes) {
    if (_answered) {
        return;
    }
    // Set before the reply runs, so a second answer made from inside the reply returns early.
    _answered = true;
    // Calling an empty std::function would throw, so a result built without a reply only records
    // that it was answered.
    if (_reply) {
        // Moved out first: the reply may run code that drops this result.
        auto reply = std::move(_reply);
        reply(std::move(bytes));
    }
}

// ---- MethodChannel ----

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string name)
    : _messenger(messenger), _name(std::move(name)) {}

MethodChannel::~MethodChannel() {
    if (_handlerSet) {
        _messenger.setMessageHandler(_name, nullptr);
    }
}

void MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments,
                                 ReplyHandler onReply) {
    ByteList message = StandardMethodCodec::encodeMethodCall({method, arguments});
    if (!onReply) {
        _messenger.send(_name, std::move(message));
        return;
    }
    // The closure owns only the reply handler, so a reply arriving after the channel is destroyed
    // can still be delivered.
    _messenger.send(_name, std::move(message),
                    [onReply = std::move(onReply)](ByteList reply) {
                        onReply(StandardMethodCodec::decodeEnvelope(reply));
                    });
}

// The handler captures nothing of the channel: a call already handed over answers through its
// own MethodResult, whatever happens to the channel or its handler afterwards.
void MethodChannel::setMethodCallHandler(CallHandler handler) {
    if (!handler) {
        _messenger.setMessageHandler(_name, nullptr);
        _handlerSet = false;
        return;
    }
    _messenger.setMessageHandler(
        _name, [handler = std::move(handler)](ByteList message, BinaryMessenger::Reply reply) {
            auto call = StandardMethodCodec::decodeMethodCall(message);
            // The handler never sees a message that fails to decode; the caller gets an error
            // envelope instead of "not implemented".
            if (!call) {
                reply(undecodableCall(call.error));
                return;
            }
            handler(*call.value, std::make_unique<MethodResult>(std::move(reply)));
        });
    _handlerSet = true;
}

// ---- EventChannel ----

// One listened stream at a time. `generation` tells the sink of the current stream from sinks
// of streams that were cancelled, ended or refused: those go quiet.
struct EventChannel::State {
    State(BinaryMessenger& channelMessenger, std::string channelName)
        : messenger(channelMessenger), name(std::move(channelName)) {}

    BinaryMessenger& messenger;
    std::string name;
    StreamHandler handler;
    bool listening = false;
    std::uint64_t generation = 0;

    // Raising the number here as well as at each listen retires the old sink at once. The first
    // listen gives 1; a second listen stops that stream (2) and starts its own (3), so the sink
    // holding 1 stays quiet although listening is true again.
    void stop() {
        listening = false;
        ++generation;
    }
};

namespace {

// Holds the channel state weakly, so a sink kept after its channel was destroyed sends nothing.
template <typename ChannelState>
class ChannelEventSink : public EventSink {
public:
    // The state type is a template parameter because EventChannel::State is private and cannot be
    // named at this scope.
    ChannelEventSink(std::weak_ptr<ChannelState> state, std::uint64_t generation)
        : _state(std::move(state)), _generation(generation) {}

    void success(const EncodableValue& event) override {
        if (auto state = current()) {
            state->messenger.send(state->name, StandardMethodCodec::encodeSuccessEnvelope(event));
        }
    }

    void error(const std::string& code, const std::optional<std::string>& message,
               const EncodableValue& details) override {
        if (auto state = current()) {
            state->messenger.send(state->name,
                                  StandardMethodCodec::encodeErrorEnvelope(code, message, details));
        }
    }

    void endOfStream() override {
        if (auto state = current()) {
            // Stopped before the empty message goes out, so this sink can send nothing after the
            // end, and a later "cancel" from the peer is answered with no_active_stream.
            state->stop();
            state->messenger.send(state->name, {});
        }
    }

private:
    // Returns a strong pointer so the state outlives the send that follows, even if that send
    // leads to the channel being destroyed.
    std::shared_ptr<ChannelState> current() const {
        auto state = _state.lock();
        if (!state || !state->listening || state->generation != _generation) {
            return nullptr;
        }
        return state;
    }

    std::weak_ptr<ChannelState> _state;
    std::uint64_t _generation;
};

}  // namespace

EventChannel::EventChannel(BinaryMessenger& messenger, std::string name)
    : _messenger(messenger), _name(std::move(name)),
      _state(std::make_shared<State>(messenger, _name)) {}

// Only unregisters: onCancel is not called and no end of stream is sent.
EventChannel::~EventChannel() {
    if (_state->handler.onListen || _state->handler.onCancel) {
        _messenger.setMessageHandler(_name, nullptr);
    }
}

// A handler with neither callback ends the running stream without calling onCancel. Any other
// replacement leaves a running stream alone: its sink keeps sending, and a later "cancel" reaches
// the new handler's onCancel.
void EventChannel::setStreamHandler(StreamHandler handler) {
    _state->handler = std::move(handler);
    if (!_state->handler.onListen && !_state->handler.onCancel) {
        _state->stop();
        _messenger.setMessageHandler(_name, nullptr);
        return;
    }
    std::weak_ptr<State> weak = _state;
    _messenger.setMessageHandler(_name, [weak](ByteList message, BinaryMessenger::Reply reply) {
        auto state = weak.lock();
        if (!state) {
            return;
        }
        auto call = StandardMethodCodec::decodeMethodCall(message);
        if (!call) {
            reply(undecodableCall(call.error));
            return;
        }
        // Copied: the stream handler may replace itself from inside its own callback.
        const StreamHandler handler = state->handler;
        const std::string& method = call.value->method;
        const EncodableValue& arguments = call.value->arguments;

        if (method == kListenMethod) {
            if (!handler.onListen) {
                reply({});
                return;
            }
            // A second listen restarts the stream: the old one is cancelled first.
            if (state->listening) {
                state->stop();
                if (handler.onCancel) {
                    // The returned refusal is ignored here, since the old stream has already
                    // stopped and the new listen goes ahead regardless.
                    handler.onCancel(EncodableValue());
                }
            }
            // The stream is live before onListen runs, so the handler may send events from inside
            // it; those go out ahead of the reply to "listen".
            state->listening = true;
            const std::uint64_t generation = ++state->generation;
            auto refused = handler.onListen(
                arguments, std::make_unique<ChannelEventSink<State>>(weak, generation));
            if (refused) {
                // onListen may itself have ended this stream or led to a newer one. Stopping
                // without this check would silence that newer stream.
                if (state->generation == generation) {
                    state->stop();
                }
                reply(refusal(*refused));
                return;
            }
            reply(StandardMethodCodec::encodeSuccessEnvelope());
            return;
        }
        if (method == kCancelMethod) {
            if (!state->listening) {
                reply(StandardMethodCodec::encodeErrorEnvelope("no_active_stream",
                                                               "No active stream to cancel"));
                return;
            }
            state->stop();
            if (handler.onCancel) {
                // A refusal changes only the reply: the stream was stopped above and does not
                // resume.
                if (auto refused = handler.onCancel(arguments)) {
                    reply(refusal(*refused));
                    return;
                }
            }
            reply(StandardMethodCodec::encodeSuccessEnvelope());
            return;
        }
        reply({});
    });
}

// ---- EventChannelListener ----

struct EventChannelListener::State {
    State(BinaryMessenger& channelMessenger, std::string channelName)
        : messenger(channelMessenger), name(std::move(channelName)) {}

    BinaryMessenger& messenger;
    std::string name;
    // Shared, so a callback that calls listen() again does not destroy itself while it runs.
    std::shared_ptr<const Callbacks> callbacks;
    bool listening = false;
    std::uint64_t generation = 0;

    bool current(std::uint64_t listenGeneration) const {
        return listening && generation == listenGeneration;
    }

    // May run from inside the message handler it removes, so callers copy the callbacks pointer to
    // a local first and use only locals afterwards.
    void finish() {
        listening = false;
        ++generation;
        messenger.setMessageHandler(name, nullptr);
    }
};

EventChannelListener::EventChannelListener(BinaryMessenger& messenger, std::string name)
    : _messenger(messenger), _name(std::move(name)),
      _state(std::make_shared<State>(messenger, _name)) {}

EventChannelListener::~EventChannelListener() { cancel(); }

void EventChannelListener::listen(const EncodableValue& arguments, Callbacks callbacks) {
    // When a stream is running, the peer receives "cancel" before the new "listen"; otherwise this
    // does nothing.
    cancel();
    _state->callbacks = std::make_shared<const Callbacks>(std::move(callbacks));
    _state->listening = true;
    const std::uint64_t generation = ++_state->generation;
    std::weak_ptr<State> weak = _state;

    // Installed before "listen" goes out: the peer may send events before it replies.
    _messenger.setMessageHandler(_name, [weak, generation](ByteList message, BinaryMessenger::Reply) {
        auto state = weak.lock();
        if (!state || !state->current(generation)) {
            return;
        }
        auto callbacks = state->callbacks;
        if (message.empty()) {
            // Finished before onDone, so that onDone may call listen() again; finishing afterwards
            // would tear down the stream it had just started.
            state->finish();
            if (callbacks->onDone) {
                callbacks->onDone();
            }
            return;
        }
        MethodReply event = StandardMethodCodec::decodeEnvelope(message);
        // An error event leaves the stream running; further events are still delivered.
        if (event.ok()) {
            if (callbacks->onEvent) {
                callbacks->onEvent(event.value);
            }
        } else if (callbacks->onError) {
            callbacks->onError(event);
        }
    });

    _messenger.send(_name, StandardMethodCodec::encodeMethodCall({kListenMethod, arguments}),
                    [weak, generation](ByteList bytes) {
                        auto state = weak.lock();
                        // A reply that comes after the stream ended, was cancelled or was
                        // restarted is dropped, so a late refusal cannot close a newer stream.
                        if (!state || !state->current(generation)) {
                            return;
                        }
                        MethodReply reply = StandardMethodCodec::decodeEnvelope(bytes);
                        if (reply.ok()) {
                            return;
                        }
                        // Refused, or nobody serves the channel: the stream never started.
                        auto callbacks = state->callbacks;
                        state->finish();
                        if (callbacks->onError) {
                            callbacks->onError(reply);
                        }
                    });
}

// Neither onDone nor onError is called for a cancel. The message goes out without a reply handler,
// so a refusal by the peer goes unnoticed and the listener counts as stopped either way.
void EventChannelListener::cancel(const EncodableValue& arguments) {
    if (!_state->listening) {
        return;
    }
    _state->finish();
    _messenger.send(_name, StandardMethodCodec::encodeMethodCall({kCancelMethod, arguments}));
}

bool EventChannelListener::listening() const { return _state->listening; }

}  // namespace quillon::engine
