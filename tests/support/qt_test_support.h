// Helpers for tests that run Qt code and coroutines.
//
// waitFor runs the event loop until the task ends or `limit` passes; unlike QCoro::waitFor it
// rethrows the task's exception and never hangs a test run. A passed limit fails the test with
// a TaskTimedOut exception.
#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace quillon::test {

using namespace std::chrono_literals;

struct TaskTimedOut : std::runtime_error {
    TaskTimedOut() : std::runtime_error("the task did not finish within the test's limit") {}
};

// Seconds a test may wait for one task before it is failed; generous, since a test that waits
// this long is broken, not slow.
inline constexpr std::chrono::milliseconds kDefaultTaskLimit = 20s;

namespace detail {
template <typename T>
struct WaitState {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Stored> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

template <typename T>
QCoro::Task<> runToEnd(QCoro::Task<T> task, std::shared_ptr<WaitState<T>> state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->result.emplace(true);
        } else {
            state->result.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop) state->loop->quit();
}
}  // namespace detail

template <typename T>
T waitFor(QCoro::Task<T> task, std::chrono::milliseconds limit = kDefaultTaskLimit) {
    // The state is shared with the runner, which may outlive a timed-out wait.
    auto state = std::make_shared<detail::WaitState<T>>();
    detail::runToEnd<T>(std::move(task), state);
    if (!state->done) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(limit);
        state->loop = &loop;
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done) throw TaskTimedOut();
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) return std::move(*state->result);
}

// Runs the event loop until `condition` holds or `limit` passes; returns whether it held.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = kDefaultTaskLimit);

// Runs the event loop for `duration` (for "nothing else happens" checks).
void processEventsFor(std::chrono::milliseconds duration);

}  // namespace quillon::test
