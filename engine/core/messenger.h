// The messenger carries binary messages on named channels between the host and the application.
//
// A send names a channel and may take a reply callback; the peer's handler for that channel
// answers at most once. An empty reply means the peer has no handler (or did not implement the
// call). Handlers and replies always run on the messenger's own thread, never re-entrantly
// inside send().
#pragma once

#include "engine/core/encodable_value.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace quillon::engine {

// Runs posted work later, in order, on the thread that owns it. The Qt side posts to the event
// loop; the Win32 host posts to its platform thread; tests drain a queue by hand.
class TaskRunner {
public:
    virtual ~TaskRunner() = default;
    virtual void post(std::function<void()> task) = 0;
};

class BinaryMessenger {
public:
    // Called once with the peer's answer; an empty message means "no handler / not implemented".
    using Reply = std::function<void(ByteList reply)>;
    // `reply` may be moved elsewhere and called later; if it is dropped without being called,
    // the sender receives an empty reply.
    using Handler = std::function<void(ByteList message, Reply reply)>;

    virtual ~BinaryMessenger() = default;
    virtual void send(const std::string& channel, ByteList message, Reply reply = {}) = 0;
    // A null handler removes the channel's handler.
    virtual void setMessageHandler(const std::string& channel, Handler handler) = 0;
};

// Two connected messengers in one process: what one end sends is handled by the other end's
// handler for that channel. Every delivery (message and reply) goes through the task runner, so
// it happens later on the owning thread. The handler is looked up when the message arrives; a
// handler or reply callback that throws is reported and stopped there. The runner must outlive
// the pair; tasks still queued when the pair is destroyed do nothing.
class InProcessMessengerPair {
public:
    explicit InProcessMessengerPair(TaskRunner& runner);
    ~InProcessMessengerPair();
    InProcessMessengerPair(const InProcessMessengerPair&) = delete;
    InProcessMessengerPair& operator=(const InProcessMessengerPair&) = delete;

    BinaryMessenger& hostSide();
    BinaryMessenger& appSide();

private:
    struct State;
    std::shared_ptr<State> _state;
};

// A task runner for tests and for hosts that pump their own loop. post() may be called from any
// thread; a task that throws propagates out of runPending()/runUntilIdle(), and the tasks after it
// stay queued.
class ManualTaskRunner : public TaskRunner {
public:
    void post(std::function<void()> task) override;
    // Runs what is queued now (not what those tasks post); returns how many ran.
    std::size_t runPending();
    // Runs until the queue stays empty (bounded by `maxTasks`); returns how many ran.
    std::size_t runUntilIdle(std::size_t maxTasks = 100000);
    bool empty() const;

private:
    std::size_t _runAtMost(std::size_t count);
    mutable std::mutex _mutex;
    std::deque<std::function<void()>> _tasks;
};

}  // namespace quillon::engine
