// Method channels and event channels over a BinaryMessenger, with the standard method codec.
//
// Method channel: the handler receives each call with a MethodResult that must be answered
// exactly once (success, error or not implemented); a result dropped unanswered answers "not
// implemented", and a second answer is ignored. Event channel: the peer listens and cancels with
// the method calls "listen" and "cancel"; events travel as success envelopes on the channel,
// error events as error envelopes, and the end of the stream as an empty message.
//
// Channel objects are used on the messenger's thread. An EventSink may be kept and used from
// that thread until its stream is cancelled.
#pragma once

#include "engine/core/messenger.h"
#include "engine/core/standard_codec.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quillon::engine {

class MethodResult {
public:
    explicit MethodResult(BinaryMessenger::Reply reply);
    ~MethodResult();  // answers "not implemented" when nothing was answered
    MethodResult(const MethodResult&) = delete;
    MethodResult& operator=(const MethodResult&) = delete;

    void success(const EncodableValue& value = {});
    void error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
               const EncodableValue& details = {});
    void notImplemented();
    bool answered() const { return _answered; }

private:
    void answer(ByteList bytes);
    BinaryMessenger::Reply _reply;
    bool _answered = false;
};

class MethodChannel {
public:
    using CallHandler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;
    using ReplyHandler = std::function<void(MethodReply reply)>;

    MethodChannel(BinaryMessenger& messenger, std::string name);
    ~MethodChannel();  // removes its handler
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    const std::string& name() const { return _name; }

    // `onReply` receives exactly one reply; a reply that does not decode is an error reply.
    void invokeMethod(const std::string& method, const EncodableValue& arguments = {},
                      ReplyHandler onReply = {});
    // Replacing the handler does not disturb calls already handed to the old one. A null handler
    // removes it (calls then answer "not implemented").
    void setMethodCallHandler(CallHandler handler);

private:
    BinaryMessenger& _messenger;
    std::string _name;
    bool _handlerSet = false;  // so a channel used only to call never removes another's handler
};

// The sending end of one listened stream (host side).
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void success(const EncodableValue& event) = 0;
    virtual void error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
                       const EncodableValue& details = {}) = 0;
    virtual void endOfStream() = 0;
};

struct StreamHandlerError {
    std::string code;
    std::optional<std::string> message;
    EncodableValue details;
};

struct StreamHandler {
    // Returns an error to refuse the listen.
    std::function<std::optional<StreamHandlerError>(const EncodableValue& arguments,
                                                    std::unique_ptr<EventSink> sink)> onListen;
    std::function<std::optional<StreamHandlerError>(const EncodableValue& arguments)> onCancel;
};

// The serving end of an event channel.
class EventChannel {
public:
    EventChannel(BinaryMessenger& messenger, std::string name);
    ~EventChannel();
    EventChannel(const EventChannel&) = delete;
    EventChannel& operator=(const EventChannel&) = delete;

    void setStreamHandler(StreamHandler handler);

private:
    struct State;
    BinaryMessenger& _messenger;
    std::string _name;
    std::shared_ptr<State> _state;
};

// The listening end of an event channel (application side). listen() sends "listen" and then
// routes every event to the callbacks until cancel() (which sends "cancel") or the end of the
// stream. Destroying the listener cancels.
class EventChannelListener {
public:
    struct Callbacks {
        std::function<void(const EncodableValue& event)> onEvent;
        std::function<void(const MethodReply& error)> onError;  // error events and a refused listen
        std::function<void()> onDone;                            // end of stream
    };

    EventChannelListener(BinaryMessenger& messenger, std::string name);
    ~EventChannelListener();
    EventChannelListener(const EventChannelListener&) = delete;
    EventChannelListener& operator=(const EventChannelListener&) = delete;

    void listen(const EncodableValue& arguments, Callbacks callbacks);
    void cancel(const EncodableValue& arguments = {});
    bool listening() const;

private:
    struct State;
    BinaryMessenger& _messenger;
    std::string _name;
    std::shared_ptr<State> _state;
};

}  // namespace quillon::engine
