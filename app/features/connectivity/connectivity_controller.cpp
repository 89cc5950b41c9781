/*
 * Runs the backend check and the echo test as coroutines and publishes each outcome as a changed
 * copy of the current state. A call takes a ticket when it starts; after each answer it tests that
 * the controller is still alive, and before publishing it asks admit whether a later call of its
 * kind has already published. Failures are caught, turned into a message and published by the same
 * path. The provider queues the first check through scheduleRefresh, and dispose ends the life
 * that all these steps test.
 */
#include "app/features/connectivity/connectivity_controller.h"

#include "app/core/api/api_exception.h"
#include "app/core/kit/async.h"
#include "app/core/kit/reply_messages.h"
#include "app/providers.h"

#include <QTimer>

#include <exception>
#include <utility>
#include <vector>

namespace quillon {

namespace {

// A reply the client could not read (wrong shape, not JSON) says as much as a refusal: the
// backend cannot be used as it is.
std::string failureMessage(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        return e.message();
    } catch (...) {
        return kUnexpectedPayloadMessage;
    }
}

}  // namespace

ConnectivityController::ConnectivityController(std::shared_ptr<BrindlexApi> api)
    : _api(std::move(api)) {}

ConnectivityController::~ConnectivityController() { dispose(); }

void ConnectivityController::dispose() {
    // The provider calls this and the destructor calls it again, so the second call does nothing.
    if (_disposed) return;
    _disposed = true;
    _life.end();
}

bool ConnectivityController::CallOrder::admit(std::uint64_t ticket) {
    // With calls 1 and 2 running, if 2 answers first `published` becomes 2 and the late 1 is
    // refused; if 1 answers first, both are shown in turn. Tickets start at 1, so the first answer
    // always passes.
    if (ticket < published) return false;
    published = ticket;
    return true;
}

void ConnectivityController::_publish(ConnectivityState next) {
    if (_disposed) return;
    _state.set(std::move(next));
}

void ConnectivityController::scheduleRefresh() {
    QTimer::singleShot(0, [this, life = _life.token()] {
        // Must come before any use of `this`: the timer is not tied to the controller and can fire
        // after it is gone.
        if (!life.alive()) return;
        runDetached(refresh());
    });
}

QCoro::Task<> ConnectivityController::refresh() {
    const auto life = _life.token();
    const std::uint64_t ticket = _refreshes.next();
    auto api = _api;  // the client outlives this frame even if the controller goes
    std::exception_ptr failure;
    try {
        HealthResponse health = co_await api->health();
        if (!life.alive()) co_return;
        BackendStatus backendStatus = co_await api->status();
        if (!life.alive()) co_return;
        std::vector<RegisteredApp> apps = co_await api->listApps();
        // The order matters: admit writes to a member, so it may run only once the controller is
        // known to be alive.
        if (!life.alive() || !_refreshes.admit(ticket)) co_return;
        // Worked out before `health` is moved into the changes below.
        const ConnectionStatus status = connectionStatusOf(health);
        _publish(state().copyWith({.status = status,
                                   .health = std::move(health),
                                   .backendStatus = std::move(backendStatus),
                                   .apps = std::move(apps)}));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!life.alive() || !_refreshes.admit(ticket)) co_return;
    _publish(state().copyWith(
        {.status = ConnectionStatus::offline, .errorMessage = failureMessage(failure)}));
}

QCoro::Task<> ConnectivityController::echo(std::string message) {
    const auto life = _life.token();
    const std::uint64_t ticket = _echoes.next();
    auto api = _api;
    std::exception_ptr failure;
    try {
        EchoResponse reply = co_await api->echo(std::move(message));
        if (!life.alive() || !_echoes.admit(ticket)) co_return;
        // Passing no error message also clears the one shown before, even if a check had left it.
        _publish(state().copyWith({.lastEcho = std::move(reply)}));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!life.alive() || !_echoes.admit(ticket)) co_return;
    // The connection status is left alone: a failed echo does not turn the state offline. The old
    // reply goes, so it is not shown beside the new error.
    _publish(state().copyWith({.errorMessage = failureMessage(failure), .clearEcho = true}));
}

const Provider<ConnectivityController> connectivityControllerProvider(
    "connectivityControllerProvider",
    [](ProviderContainer& container) {
        auto controller = std::make_shared<ConnectivityController>(container.get(apiClientProvider));
        controller->scheduleRefresh();
        return controller;
    },
    [](ConnectivityController& controller) { controller.dispose(); });

}  // namespace quillon
