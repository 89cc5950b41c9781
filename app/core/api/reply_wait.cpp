/*
 * Parks a coroutine until its reply meets a condition, disappears or runs out of time. ready()
 * tests first, and only if that fails does suspend() connect the signals and start the timer. From
 * then on each way out leads through wake(), which resumes the coroutine at most once per
 * suspension.
 */
#include "app/core/api/reply_wait.h"

#include <QTimer>

namespace quillon {

ReplyWait::ReplyWait(HttpTransport& transport, QIODevice* reply, Condition reached,
                     std::optional<std::chrono::milliseconds> limit)
    : _transport(transport), _reply(reply), _reached(reached), _limit(limit) {}

ReplyWait::~ReplyWait() { disconnectAll(); }

bool ReplyWait::ready() {
    if (!_reply) {
        _wake = Wake::gone;
        return true;
    }
    if (_reached(_transport, *_reply)) {
        _wake = Wake::reached;
        return true;
    }
    return false;
}

void ReplyWait::suspend(std::coroutine_handle<> waiter) {
    _waiter = waiter;
    QIODevice* reply = _reply.data();
    _connections = _transport.watch(reply, reply, [this] { check(); });
    _connections.push_back(
        QObject::connect(reply, &QObject::destroyed, [this] { wake(Wake::gone); }));
    if (_limit) {
        _timer = new QTimer();
        _timer->setSingleShot(true);
        _connections.push_back(
            QObject::connect(_timer, &QTimer::timeout, [this] { wake(Wake::timedOut); }));
        _timer->start(*_limit);
    }
}

void ReplyWait::check() {
    if (!_reply) {
        wake(Wake::gone);
    } else if (_reached(_transport, *_reply)) {
        wake(Wake::reached);
    }
}

void ReplyWait::wake(Wake how) {
    // Taking the handle out first makes a second wake-up, such as a timeout after the condition
    // held, find null and return.
    auto waiter = std::exchange(_waiter, nullptr);
    if (!waiter) return;
    // Set before the resume, because await_resume reads it as the result of the co_await.
    _wake = how;
    disconnectAll();
    // Nothing of this object may be touched after the resume: the coroutine may end and free it.
    waiter.resume();
}

void ReplyWait::disconnectAll() {
    for (const auto& connection : _connections) {
        QObject::disconnect(connection);
    }
    _connections.clear();
    if (_timer) {
        // The timer may be the sender whose signal is being handled right now.
        _timer->stop();
        _timer->deleteLater();
        _timer = nullptr;
    }
}

bool ReplyWait::finished(HttpTransport& transport, QIODevice& reply) {
    return transport.isFinished(&reply);
}

bool ReplyWait::headArrived(HttpTransport& transport, QIODevice& reply) {
    // A finished reply counts too, or one that failed before its status line would keep the
    // coroutine waiting.
    return transport.isFinished(&reply) || transport.hasStatus(&reply);
}

bool ReplyWait::readable(HttpTransport& transport, QIODevice& reply) {
    // The end counts as readable even with no bytes left, so a reader gets to see it.
    return transport.isFinished(&reply) || reply.bytesAvailable() > 0;
}

}  // namespace quillon
