// OneShot<T>: a result that is given at most once and that any number of coroutines can await
// within a time limit of their own, such as "the meeting stream is ready" or "the server has
// ended the stream".
//
// complete() after the first has no effect. A waiter resumes in a later turn of the event loop,
// never inside complete(), so a socket handler that completes a OneShot never runs the waiting
// coroutine in the middle of its own signal. Every wait ends by itself when its limit passes, so
// no coroutine waits on a result that nobody will give. A waiting coroutine must run to its end
// (it is never destroyed while suspended here). Shared through std::shared_ptr; UI thread only.
#pragma once

#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QCoroTask>

namespace quillon {

template <typename T>
class OneShot : public std::enable_shared_from_this<OneShot<T>> {
public:
    static std::shared_ptr<OneShot> make() { return std::shared_ptr<OneShot>(new OneShot()); }

    bool settled() const { return _value.has_value(); }
    const std::optional<T>& value() const { return _value; }

    void complete(T value) {
        if (_value) return;
        _value = std::move(value);
        for (const std::shared_ptr<Waiter>& waiter : std::exchange(_waiters, {})) {
            QTimer::singleShot(0, [weak = std::weak_ptr<Waiter>(waiter)] {
                if (const auto w = weak.lock()) w->resumeOnce();
            });
        }
    }

    // The value, or none when `limit` passed first.
    QCoro::Task<std::optional<T>> wait(std::chrono::milliseconds limit) {
        const std::shared_ptr<OneShot> self = this->shared_from_this();
        if (!self->_value) {
            const auto waiter = std::make_shared<Waiter>();
            self->_waiters.push_back(waiter);
            QTimer::singleShot(limit, [weak = std::weak_ptr<Waiter>(waiter)] {
                if (const auto w = weak.lock()) w->resumeOnce();
            });
            co_await Suspend{waiter.get()};
        }
        std::optional<T> result = self->_value;
        co_return result;
    }

private:
    OneShot() = default;

    struct Waiter {
        std::coroutine_handle<> handle;
        bool woken = false;
        void resumeOnce() {
            if (woken || !handle) return;
            woken = true;
            handle.resume();
        }
    };
    // Only points at the waiter: an awaiter that owns a shared_ptr may be released twice.
    struct Suspend {
        Waiter* waiter;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { waiter->handle = handle; }
        void await_resume() const noexcept {}
    };

    std::optional<T> _value;
    std::vector<std::shared_ptr<Waiter>> _waiters;
};

}  // namespace quillon
