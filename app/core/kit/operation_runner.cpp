#include "app/core/kit/operation_runner.h"

#include "app/core/api/api_exception.h"
#include "app/core/kit/async.h"

#include <utility>

namespace quillon {

bool OperationRunner::Operation::live() const {
    return _runner != nullptr && _token.alive() && _runner->_generation == _generation;
}

OperationRunner::OperationRunner(std::function<void()> onBusyChanged) : _onBusyChanged(std::move(onBusyChanged)) {}

void OperationRunner::start(Body body, FailureHandler onFailure) {
    ++_generation;
    const Operation op = watch();
    setBusy(true);
    // The busy listener may have destroyed the owner (and this runner) already.
    if (!op.live()) return;
    runDetached(drive(op, std::move(body), std::move(onFailure)));
}

bool OperationRunner::cancel() {
    const bool wasBusy = _busy;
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
    } catch (const ApiException& error) {
        failure = Failure{QString::fromStdString(error.message()), error.code()};
    } catch (...) {
        failure = Failure{QString::fromLatin1(kUnreadableReplyMessage), std::nullopt};
    }
    if (!op.live()) co_return;
    if (failure && onFailure) {
        onFailure(*failure);
        if (!op.live()) co_return;
    }
    op._runner->setBusy(false);
}

}  // namespace quillon
