#include "engine/core/messenger.h"

#include <atomic>
#include <exception>
#include <iostream>
#include <map>
#include <utility>

namespace quillon::engine {

namespace {

// A delivery task is detached work on the owner's loop: whatever a handler or a reply callback
// throws stops here, so it never unwinds through the event loop.
template <typename Fn>
void runGuarded(const std::string& channel, const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& error) {
        std::cerr << "quillon engine: " << what << " on channel \"" << channel
                  << "\" threw: " << error.what() << '\n';
    } catch (...) {
        std::cerr << "quillon engine: " << what << " on channel \"" << channel
                  << "\" threw a non-standard exception\n";
    }
}

}  // namespace

// The shared state of both ends. Queued tasks hold it only weakly, so a task that runs after
// the pair is gone finds nothing and does nothing; a running task holds it strongly, so a
// handler may destroy the pair without pulling the state from under its own delivery.
struct InProcessMessengerPair::State : std::enable_shared_from_this<State> {
    class End;
    class PendingReply;

    explicit State(TaskRunner& taskRunner);

    TaskRunner& runner;
    std::mutex mutex;  // guards both ends' handler tables
    std::unique_ptr<End> host;
    std::unique_ptr<End> app;
};

// Answers one delivered message at most once. The handler sees copies of a std::function
// holding this; when the last copy goes without an answer, the sender gets an empty reply.
class InProcessMessengerPair::State::PendingReply {
public:
    PendingReply(std::weak_ptr<State> state, std::string channel,
                 BinaryMessenger::Reply reply)
        : _state(std::move(state)), _channel(std::move(channel)), _reply(std::move(reply)) {}
    ~PendingReply() { answer({}); }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void answer(ByteList bytes) {
        if (_answered.exchange(true) || !_reply) {
            return;
        }
        auto state = _state.lock();
        if (!state) {
            return;
        }
        state->runner.post([weak = _state, channel = std::move(_channel), reply = std::move(_reply),
                            bytes = std::move(bytes)]() mutable {
            if (!weak.lock()) {
                return;
            }
            runGuarded(channel, "reply callback", [&] { reply(std::move(bytes)); });
        });
    }

private:
    std::weak_ptr<State> _state;
    std::string _channel;
    BinaryMessenger::Reply _reply;
    std::atomic<bool> _answered{false};
};

class InProcessMessengerPair::State::End : public BinaryMessenger {
public:
    explicit End(State& state) : _state(state) {}

    void connect(End& peer) { _peer = &peer; }

    void send(const std::string& channel, ByteList message, Reply reply) override {
        End* target = _peer;
        _state.runner.post([weak = _state.weak_from_this(), target, channel,
                            message = std::move(message), reply = std::move(reply)]() mutable {
            auto state = weak.lock();
            if (!state) {
                return;
            }
            target->deliver(weak, channel, std::move(message), std::move(reply));
        });
    }

    void setMessageHandler(const std::string& channel, Handler handler) override {
        std::lock_guard lock(_state.mutex);
        if (handler) {
            _handlers[channel] = std::make_shared<const Handler>(std::move(handler));
        } else {
            _handlers.erase(channel);
        }
    }

private:
    // The handler is looked up when the message arrives, not when it was sent, and held by a
    // shared pointer so that it may replace or remove itself while it runs.
    void deliver(const std::weak_ptr<State>& weak, const std::string& channel, ByteList message,
                 Reply reply) {
        std::shared_ptr<const Handler> handler;
        {
            std::lock_guard lock(_state.mutex);
            if (auto found = _handlers.find(channel); found != _handlers.end()) {
                handler = found->second;
            }
        }
        auto pending = std::make_shared<PendingReply>(weak, channel, std::move(reply));
        if (!handler) {
            return;  // `pending` goes unanswered: an empty reply
        }
        runGuarded(channel, "message handler", [&] {
            (*handler)(std::move(message),
                       [pending = std::move(pending)](ByteList bytes) { pending->answer(std::move(bytes)); });
        });
    }

    State& _state;
    End* _peer = nullptr;
    std::map<std::string, std::shared_ptr<const Handler>> _handlers;
};

InProcessMessengerPair::State::State(TaskRunner& taskRunner)
    : runner(taskRunner), host(std::make_unique<End>(*this)), app(std::make_unique<End>(*this)) {
    host->connect(*app);
    app->connect(*host);
}

InProcessMessengerPair::InProcessMessengerPair(TaskRunner& runner)
    : _state(std::make_shared<State>(runner)) {}

InProcessMessengerPair::~InProcessMessengerPair() = default;

BinaryMessenger& InProcessMessengerPair::hostSide() { return *_state->host; }

BinaryMessenger& InProcessMessengerPair::appSide() { return *_state->app; }

void ManualTaskRunner::post(std::function<void()> task) {
    std::lock_guard lock(_mutex);
    _tasks.push_back(std::move(task));
}

std::size_t ManualTaskRunner::runPending() {
    std::size_t queued = 0;
    {
        std::lock_guard lock(_mutex);
        queued = _tasks.size();
    }
    return _runAtMost(queued);
}

std::size_t ManualTaskRunner::runUntilIdle(std::size_t maxTasks) {
    return _runAtMost(maxTasks);
}

// Takes one task at a time, so a task may post more (or another thread may) while it runs.
std::size_t ManualTaskRunner::_runAtMost(std::size_t count) {
    std::size_t ran = 0;
    while (ran < count) {
        std::function<void()> task;
        {
            std::lock_guard lock(_mutex);
            if (_tasks.empty()) {
                break;
            }
            task = std::move(_tasks.front());
            _tasks.pop_front();
        }
        task();
        ++ran;
    }
    return ran;
}

bool ManualTaskRunner::empty() const {
    std::lock_guard lock(_mutex);
    return _tasks.empty();
}

}  // namespace quillon::engine
