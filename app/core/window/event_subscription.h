// EventSubscription: the handle a subscriber keeps to one of the window host's event streams.
// It unsubscribes when it is cancelled or destroyed, so a subscriber that goes away never
// receives another event. Move-only; UI thread. Safe to outlive the stream it came from.
#pragma once

#include <functional>
#include <utility>

namespace quillon {

class EventSubscription {
public:
    EventSubscription() = default;
    explicit EventSubscription(std::function<void()> cancel) : _cancel(std::move(cancel)) {}
    ~EventSubscription() { cancel(); }

    EventSubscription(EventSubscription&& other) noexcept : _cancel(std::exchange(other._cancel, {})) {}
    EventSubscription& operator=(EventSubscription&& other) noexcept {
        if (this != &other) {
            cancel();
            _cancel = std::exchange(other._cancel, {});
        }
        return *this;
    }
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;

    void cancel() {
        if (auto cancel = std::exchange(_cancel, {})) {
            cancel();
        }
    }
    bool active() const { return static_cast<bool>(_cancel); }

private:
    std::function<void()> _cancel;
};

}  // namespace quillon
