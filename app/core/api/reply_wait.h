// ReplyWait: an awaitable that suspends a coroutine until a reply of the HttpTransport reaches a
// state.
//
// The coroutine resumes when `reached()` holds (checked at once and after every signal the
// reply emits: head, data, finish), when the reply is destroyed, or when the limit passes. The
// awaiter disconnects everything before it resumes the coroutine and again when it is destroyed,
// so a coroutine frame that is destroyed while it waits (a stream reader dropped by its
// consumer) leaves nothing behind that could resume it. QTimer, not the reply's transfer
// timeout: the limit covers the whole wait, not only the time without data.
//
// A named local of the awaiting coroutine; UI thread only.
#pragma once

#include "app/core/api/http_transport.h"

#include <QIODevice>
#include <QMetaObject>
#include <QPointer>

#include <chrono>
#include <coroutine>
#include <optional>
#include <vector>

class QTimer;

namespace quillon {

class ReplyWait {
public:
    enum class Wake {
        reached,   // the condition holds
        timedOut,  // the limit passed first
        gone,      // the reply was destroyed (its manager closed)
    };

    using Condition = bool (*)(HttpTransport&, QIODevice&);

    ReplyWait(HttpTransport& transport, QIODevice* reply, Condition reached,
              std::optional<std::chrono::milliseconds> limit);
    ~ReplyWait();
    ReplyWait(const ReplyWait&) = delete;
    ReplyWait& operator=(const ReplyWait&) = delete;

    // The awaiter proper only points here: compilers may copy awaiters, and a copy must not
    // own connections. Await a named ReplyWait, so that its destructor runs with the frame.
    struct Awaiter {
        ReplyWait* wait;
        bool await_ready() { return wait->ready(); }
        void await_suspend(std::coroutine_handle<> waiter) { wait->suspend(waiter); }
        Wake await_resume() const { return wait->_wake; }
    };
    Awaiter operator co_await() & { return Awaiter{this}; }

    // Common conditions.
    static bool finished(HttpTransport& transport, QIODevice& reply);
    // The status line and headers have arrived (or the reply ended without them).
    static bool headArrived(HttpTransport& transport, QIODevice& reply);
    // Body bytes wait to be read, or the reply has ended.
    static bool readable(HttpTransport& transport, QIODevice& reply);

private:
    bool ready();
    void suspend(std::coroutine_handle<> waiter);
    void check();
    void wake(Wake how);
    void disconnectAll();

    HttpTransport& _transport;
    QPointer<QIODevice> _reply;
    Condition _reached;
    std::optional<std::chrono::milliseconds> _limit;
    std::vector<QMetaObject::Connection> _connections;
    QTimer* _timer = nullptr;
    std::coroutine_handle<> _waiter;
    Wake _wake = Wake::reached;
};

}  // namespace quillon
