// Coroutine helpers shared by every asynchronous operation of the application; UI thread only.
// - withTimeout: a time limit on any task. When the limit passes first, the awaiting coroutine
//   resumes with TimeoutError; the inner task runs on to its end unobserved (QCoro tasks cannot
//   be cancelled), so callers that own a network reply abort it themselves.
// - scaledLimit: every named time limit goes through it, so tests can shorten them all at once.
// - runDetached: starts a task nobody awaits; every exception it throws is caught and reported.
// Traps of this toolchain (GCC 12, QCoro 0.8) that every coroutine must avoid:
// - Temporaries inside a co_await expression: GCC 12 destroys those of a full-expression holding
//   a co_await twice once the coroutine has suspended, and miscompiles a braced list there. Build
//   each argument (a braced list, a struct filled in, a lambda, a call's result) as a named local
//   in a statement of its own, then await with the locals: `FileTypeGroup group; ...; co_await
//   dialogs->saveLocation(name, std::move(group));`, never `saveLocation(name, {...})` inline.
// - `co_return member;` moves out of the member: return a local copy instead.
// - An awaiter that owns a shared_ptr can be destroyed twice inside co_await: hold a plain pointer.
#pragma once

#include <QCoroTask>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace quillon {

class TimeoutError : public std::runtime_error {
public:
    explicit TimeoutError(const std::string& what = "time limit passed") : std::runtime_error(what) {}
};

// The factor every named time limit is multiplied by; 1.0 in the product, smaller in tests.
void setTimeLimitScale(double scale);
double timeLimitScale();
std::chrono::milliseconds scaledLimit(std::chrono::milliseconds limit);

using ErrorReporter = std::function<void(std::exception_ptr)>;
// What runDetached uses when the caller gives no reporter: writes the exception's text to stderr
// in debug builds and drops it otherwise (the application keeps no log).
void reportDetachedError(std::exception_ptr error);
std::string describeException(std::exception_ptr error);

void runDetached(QCoro::Task<> task, ErrorReporter onError = {});

namespace detail {

template <typename T>
struct TimeoutState {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Stored> value;
    std::exception_ptr error;
    bool settled = false;
    bool timedOut = false;
    std::coroutine_handle<> waiter;

    void settle() {
        settled = true;
        if (auto h = std::exchange(waiter, nullptr)) {
            h.resume();
        }
    }
};

template <typename T>
QCoro::Task<> driveInner(QCoro::Task<T> task, std::shared_ptr<TimeoutState<T>> state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->value.emplace(true);
        } else {
            state->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    if (!state->settled) {
        state->settle();
    }
}

// Holds a plain pointer (the awaiter trap above): a shared_ptr member would be released twice.
// The awaiting frame keeps the state alive.
template <typename T>
struct SettledAwaiter {
    TimeoutState<T>* state;
    bool await_ready() const noexcept { return state->settled; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    void await_resume() const noexcept {}
};

}  // namespace detail

template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit) {
    auto state = std::make_shared<detail::TimeoutState<T>>();
    detail::driveInner<T>(std::move(task), state);
    if (!state->settled) {
        // A free single-shot timer rather than a QTimer member: the waiter may finish, and free
        // this frame, from inside the callback.
        QTimer::singleShot(limit, [weak = std::weak_ptr(state)] {
            if (auto s = weak.lock(); s && !s->settled) {
                s->timedOut = true;
                s->settle();
            }
        });
        co_await detail::SettledAwaiter<T>{state.get()};
    }
    if (state->timedOut) {
        throw TimeoutError();
    }
    if (state->error) {
        std::rethrow_exception(state->error);
    }
    if constexpr (!std::is_void_v<T>) {
        co_return std::move(*state->value);
    }
}

}  // namespace quillon
