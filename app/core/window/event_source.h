// EventStream and EventSource: the multicast event streams of the window host (hotkey presses,
// tray commands, display changes).
//
// Every subscriber present when an event is produced receives it in a later turn of the UI
// thread's event loop, never inside the call that produced it; an event produced while nobody is
// subscribed is dropped, and a subscriber that cancels before delivery does not receive it.
// After close() the source takes no subscribers and delivers nothing more, pending events
// included, so nothing reaches an owner that is being torn down. A subscriber that throws is
// reported and does not keep the event from the others. UI thread only.
#pragma once

#include "app/core/kit/async.h"
#include "app/core/window/event_subscription.h"

#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace quillon {

// The subscribing face of a stream, which the host's interface hands out.
template <typename... Args>
class EventStream {
public:
    using Callback = std::function<void(const Args&...)>;
    virtual ~EventStream() = default;
    virtual EventSubscription subscribe(Callback onEvent) = 0;
};

template <typename... Args>
class EventSource final : public EventStream<Args...> {
public:
    using typename EventStream<Args...>::Callback;

    EventSource() = default;
    ~EventSource() override { close(); }
    EventSource(const EventSource&) = delete;
    EventSource& operator=(const EventSource&) = delete;

    EventSubscription subscribe(Callback onEvent) override {
        if (_state->closed || !onEvent) {
            return {};
        }
        const std::uint64_t id = _state->nextId++;
        _state->subscribers.emplace(id, std::move(onEvent));
        return EventSubscription([weak = std::weak_ptr<State>(_state), id] {
            if (auto state = weak.lock()) {
                state->subscribers.erase(id);
            }
        });
    }

    void add(Args... args) {
        if (_state->closed || _state->subscribers.empty()) {
            return;
        }
        std::vector<std::uint64_t> recipients;
        recipients.reserve(_state->subscribers.size());
        for (const auto& entry : _state->subscribers) {
            recipients.push_back(entry.first);
        }
        QTimer::singleShot(0, [weak = std::weak_ptr<State>(_state), recipients = std::move(recipients),
                               payload = std::make_tuple(std::move(args)...)] {
            deliver(weak, recipients, payload);
        });
    }

    void close() {
        _state->closed = true;
        _state->subscribers.clear();
    }

    bool closed() const { return _state->closed; }
    std::size_t subscriberCount() const { return _state->subscribers.size(); }

private:
    struct State {
        std::map<std::uint64_t, Callback> subscribers;
        std::uint64_t nextId = 1;
        bool closed = false;
    };

    static void deliver(const std::weak_ptr<State>& weak, const std::vector<std::uint64_t>& recipients,
                        const std::tuple<Args...>& payload) {
        for (const auto id : recipients) {
            // Looked up afresh each time: a callback may cancel others, close the source or
            // destroy its owner.
            const auto state = weak.lock();
            if (!state || state->closed) {
                return;
            }
            const auto it = state->subscribers.find(id);
            if (it == state->subscribers.end()) {
                continue;
            }
            const Callback callback = it->second;  // a copy: the callback may cancel itself
            try {
                std::apply(callback, payload);
            } catch (...) {
                reportDetachedError(std::current_exception());
            }
        }
    }

    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace quillon
