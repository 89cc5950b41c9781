// OperationRunner: the one-operation-at-a-time rule of a tool workspace (uploads, runs and other
// backend calls), kept in one place so that every workspace drops late results the same way.
//
// The runner holds the view's busy flag and a generation ticket, and one of two policies for a
// start while an operation is under way, chosen per runner: `newerVoidsOlder` (a new run replaces
// the one under way, as a tool run does) or `ignoreWhileBusy` (the press is refused and start()
// answers false, so the view can say why; for work that must not be abandoned half done). A
// start that goes ahead sets busy and runs the body detached; the body checks `op.live()` after every
// co_await and stops when it is false (the view is gone, Cancel was pressed or a newer operation
// started), so nothing late is applied. A multi-step body (several files) checks before each
// step, so a cancelled one stops before its next file. No exception leaves the body: every
// failure reaches `onFailure` in the user's words (failureOf), and a failure of a voided
// operation is dropped like its result. When the current operation ends (also by failure) busy
// becomes false.
//
// watch() gives a ticket of the current generation without starting an operation, for work that
// does not make the view busy but must not apply its outcome once a newer operation started.
//
// Owned by the view as a member; every callback runs on the UI thread and may destroy the view.
#pragma once

#include "app/core/api/reply_text.h"
#include "app/core/kit/liveness.h"
#include "app/core/kit/reply_messages.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace quillon {

inline constexpr char kNoAnswerInTimeMessage[] = "The backend did not answer in time. Try again.";
inline constexpr char kNoConnectionMessage[] = "The backend could not be reached. Try again.";
inline constexpr char kOperationFailedMessage[] = "Something went wrong on this computer, so this did not finish. Try again.";

class OperationRunner {
public:
    // One operation's ticket: cheap to copy, safe to keep after the runner is gone.
    class Operation {
    public:
        Operation() = default;
        // The runner lives and no newer operation (or Cancel) has voided this one.
        bool live() const;
        explicit operator bool() const { return live(); }

    private:
        friend class OperationRunner;
        Operation(OperationRunner* runner, Liveness::Token token, std::uint64_t generation)
            : _runner(runner), _token(std::move(token)), _generation(generation) {}

        OperationRunner* _runner = nullptr;
        Liveness::Token _token;
        std::uint64_t _generation = 0;
    };

    struct Failure {
        QString message;
        // The backend's error code ("llm_not_configured"); none for failures without one.
        std::optional<std::string> code;
    };

    // The words for a failure, the one mapping of every view's operations: a failed backend call
    // (a failed install key among them) its message and code; a reply that is not JSON or not of
    // the expected shape kUnreadableReplyMessage; a passed time limit kNoAnswerInTimeMessage; a
    // connection that failed kNoConnectionMessage; anything else kOperationFailedMessage, never
    // the exception's own text.
    static Failure failureOf(std::exception_ptr error);

    using Body = std::function<QCoro::Task<>(Operation)>;
    using FailureHandler = std::function<void(const Failure&)>;

    enum class Policy { newerVoidsOlder, ignoreWhileBusy };

    // `onBusyChanged` runs after every change of busy() (the view applies its state).
    explicit OperationRunner(std::function<void()> onBusyChanged = {}, Policy policy = Policy::newerVoidsOlder);
    OperationRunner(const OperationRunner&) = delete;
    OperationRunner& operator=(const OperationRunner&) = delete;

    bool busy() const { return _busy; }
    Policy policy() const { return _policy; }

    // Starts `body` as the newest operation, or under `ignoreWhileBusy` refuses it while one is
    // under way; answers whether it started. The body is a callable that returns the task (call a
    // member coroutine with its arguments by value), so nothing it refers to dies with a
    // temporary lambda.
    bool start(Body body, FailureHandler onFailure = {});
    // Voids the current operation and leaves busy; answers whether one was under way.
    bool cancel();
    Operation watch() { return Operation(this, _life.token(), _generation); }

private:
    static QCoro::Task<> drive(Operation op, Body body, FailureHandler onFailure);
    void setBusy(bool busy);

    std::function<void()> _onBusyChanged;
    Policy _policy;
    bool _busy = false;
    std::uint64_t _generation = 0;
    Liveness _life;
};

}  // namespace quillon
