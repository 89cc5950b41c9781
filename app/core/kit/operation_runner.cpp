/*
 * Runs one coroutine at a time behind a busy flag and turns its exceptions into user messages.
 * start() and cancel() raise the generation, which voids older tickets, and drive() checks its
 * ticket after each step that may have destroyed the runner or begun newer work.
 */
#include "app/core/kit/operation_runner.h"

#include "app/core/api/api_exception.h"
#include "app/core/api/transport_error.h"
#include "app/core/kit/json.h"
#include "app/core/kit/async.h"

#include <utility>

namespace quillon {

// `error` must not be null. JsonDepthError lands in the JsonFormatError branch, its base class.
OperationRunner::Failure OperationRunner::failureOf(std::exception_ptr error) {
    const auto text = [](const char* message) { return Failure{QString::fromUtf8(message), std::nullopt}; };
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failed) {
        return Failure{QString::fromStdString(failed.message()), failed.code()};
    } catch (const JsonFormatError&) {
        return text(kUnreadableReplyMessage);
    } catch (const JsonTypeError&) {
        return text(kUnreadableReplyMessage);
    } catch (const Json::exception&) {
        return text(kUnreadableReplyMessage);
    } catch (const TimeoutError&) {
        return text(kNoAnswerInTimeMessage);
    } catch (const TransportError&) {
        return text(kNoConnectionMessage);
    } catch (...) {
        return text(kOperationFailedMessage);
    }
}

bool OperationRunner::Operation::live() const {
    // The order matters: the token must prove the runner alive before its generation is read
    // through the pointer.
    return _runner != nullptr && _token.alive() && _runner->_generation == _generation;
}

OperationRunner::OperationRunner(std::function<void()> onBusyChanged, Policy policy)
    : _onBusyChanged(std::move(onBusyChanged)), _policy(policy) {}

bool OperationRunner::start(Body body, FailureHandler onFailure) {
    if (_busy && _policy == Policy::ignoreWhileBusy) return false;
    ++_generation;
    const Operation op = watch();
    setBusy(true);
    // The busy listener may have destroyed the owner (and this runner) already.
    if (!op.live()) return true;
    runDetached(drive(op, std::move(body), std::move(onFailure)));
    return true;
}

bool OperationRunner::cancel() {
    const bool wasBusy = _busy;
    // Raised even when idle, so tickets from watch() are voided too.
    ++_generation;
    setBusy(false);
    return wasBusy;
}

void OperationRunner::setBusy(bool busy) {
    if (_busy == busy) return;
    _busy = busy;
    if (_onBusyChanged) {
        // A copy: the listener may destroy the runner.
        auto listener = _onBusyChanged;
        listener();
    }
}

QCoro::Task<> OperationRunner::drive(Operation op, Body body, FailureHandler onFailure) {
    std::optional<Failure> failure;
    try {
        co_await body(op);
    } catch (...) {
        failure = failureOf(std::current_exception());
    }
    // A voided operation leaves busy alone: if 5 ends while 6 runs, clearing the flag would show 6
    // as finished.
    if (!op.live()) co_return;
    if (failure && onFailure) {
        // Busy is still true here. A start() from this handler under `newerVoidsOlder` takes the
        // flag over, and the check below leaves it set.
        onFailure(*failure);
        if (!op.live()) co_return;
    }
    op._runner->setBusy(false);
}

}  // namespace quillon
