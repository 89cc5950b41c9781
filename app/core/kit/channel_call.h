// Awaiting a method-channel call from a coroutine.
//
// The reply callback of MethodChannel::invokeMethod runs later on the UI thread; this wraps it
// in an awaitable so callers write `auto reply = co_await invokeChannelMethod(channel, ...)`.
// A reply that never comes keeps the coroutine suspended, so callers put withTimeout around it.
#pragma once

#include "engine/core/channels.h"

#include <QCoroTask>

#include <coroutine>
#include <memory>
#include <optional>
#include <string>

namespace quillon {

namespace detail {

struct ChannelReplyState {
    std::optional<engine::MethodReply> reply;
    std::coroutine_handle<> waiter;
};

// Holds a plain pointer (the awaiter trap in app/core/kit/async.h); the awaiting frame keeps
// the state alive.
struct ChannelReplyAwaiter {
    ChannelReplyState* state;
    bool await_ready() const noexcept { return state->reply.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    engine::MethodReply await_resume() { return std::move(*state->reply); }
};

}  // namespace detail

inline QCoro::Task<engine::MethodReply> invokeChannelMethod(engine::MethodChannel& channel,
                                                            std::string method,
                                                            engine::EncodableValue arguments = {}) {
    auto state = std::make_shared<detail::ChannelReplyState>();
    channel.invokeMethod(method, arguments, [weak = std::weak_ptr(state)](engine::MethodReply reply) {
        if (auto s = weak.lock()) {
            s->reply.emplace(std::move(reply));
            if (auto h = std::exchange(s->waiter, nullptr)) {
                h.resume();
            }
        }
    });
    co_return co_await detail::ChannelReplyAwaiter{state.get()};
}

}  // namespace quillon
