// PendingResult<T>: the one outcome of a task that any number of coroutines can await.
//
// The task is driven to its end by the PendingResult itself, whoever waits or stops waiting.
// Each waiter gets a copy of the value (or the same exception). A waiter whose coroutine frame
// is destroyed while it waits (a stream reader dropped by its consumer) unregisters when its
// Wait is destroyed, so the outcome never resumes a frame that is gone — which a plain
// `co_await task` would do.
//
//     auto wait = pending->wait();   // a named local: its destructor must run with the frame
//     T value = co_await wait;
//
// Shared through std::shared_ptr by the waiters and the driver; UI thread only.
#pragma once

#include <QCoroTask>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace quillon {

template <typename T>
class PendingResult : public std::enable_shared_from_this<PendingResult<T>> {
public:
    static std::shared_ptr<PendingResult> start(QCoro::Task<T> task) {
        auto pending = std::shared_ptr<PendingResult>(new PendingResult());
        drive(std::move(task), pending);
        return pending;
    }

    bool settled() const { return _settled; }

    class Wait {
    public:
        explicit Wait(std::shared_ptr<PendingResult> pending) : _pending(std::move(pending)) {}
        ~Wait() {
            if (_handle) _pending->removeWaiter(_handle);
        }
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;

        // Only points back: compilers may copy awaiters, and a copy must own nothing.
        struct Awaiter {
            Wait* wait;
            bool await_ready() const noexcept { return wait->_pending->_settled; }
            void await_suspend(std::coroutine_handle<> handle) {
                wait->_handle = handle;
                wait->_pending->_waiters.push_back(handle);
            }
            T await_resume() {
                wait->_handle = nullptr;
                if (wait->_pending->_error) std::rethrow_exception(wait->_pending->_error);
                return *wait->_pending->_value;
            }
        };
        Awaiter operator co_await() & { return Awaiter{this}; }

    private:
        std::shared_ptr<PendingResult> _pending;
        std::coroutine_handle<> _handle;
    };

    Wait wait() { return Wait(this->shared_from_this()); }

private:
    PendingResult() = default;

    static QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<PendingResult> self) {
        try {
            self->_value.emplace(co_await std::move(task));
        } catch (...) {
            self->_error = std::current_exception();
        }
        self->_settled = true;
        // A resumed waiter may drop others (by destroying their frames); each is resumed only
        // while it is still waiting.
        self->_resuming = std::move(self->_waiters);
        self->_waiters.clear();
        while (!self->_resuming.empty()) {
            const auto handle = self->_resuming.front();
            self->_resuming.erase(self->_resuming.begin());
            handle.resume();
        }
    }

    void removeWaiter(std::coroutine_handle<> handle) {
        std::erase(_waiters, handle);
        std::erase(_resuming, handle);
    }

    std::optional<T> _value;
    std::exception_ptr _error;
    bool _settled = false;
    std::vector<std::coroutine_handle<>> _waiters;
    std::vector<std::coroutine_handle<>> _resuming;
};

}  // namespace quillon
