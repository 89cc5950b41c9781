// ConnectivityController: checks whether the backend answers and in what shape, and runs the
// echo test, publishing the outcome as one ConnectivityState.
//
// The diagnostics panel shows the state and calls refresh and echo; the settings, usage-meter
// and catalog-lab panels read the feature switches. A check asks health, then status, then the
// registered apps, each after the previous one has answered. Every failure ends the check:
// the state goes offline with the failure's message and keeps the older replies, so no view is
// left showing a check that never ends. Calls may overlap (the views never wait for them): each
// publishes its result on the state current when its answer arrives, unless a call of the same
// kind (check or echo) that started later has already published, so a slow older answer never
// overwrites a newer one.
//
// Owned by the provider container (connectivityControllerProvider), which calls dispose(); the
// BrindlexApi is shared with the rest of the application. UI thread only.
#pragma once

#include "app/core/api/brindlex_api.h"
#include "app/core/kit/liveness.h"
#include "app/core/kit/observable.h"
#include "app/core/kit/provider_container.h"
#include "app/features/connectivity/connectivity_state.h"

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quillon {

class ConnectivityController {
public:
    explicit ConnectivityController(std::shared_ptr<BrindlexApi> api);
    ~ConnectivityController();
    ConnectivityController(const ConnectivityController&) = delete;
    ConnectivityController& operator=(const ConnectivityController&) = delete;

    const ConnectivityState& state() const { return _state.value(); }
    Observable<ConnectivityState>& observable() { return _state; }
    [[nodiscard]] ListenerHandle listen(std::function<void(const ConnectivityState&)> listener) {
        return _state.listen(std::move(listener));
    }

    // Checks the backend again. Never fails: every failure lands in the state.
    QCoro::Task<> refresh();
    // Sends `message` (the caller trims it) and records the answer or the failure. Never fails.
    QCoro::Task<> echo(std::string message);

    // Runs refresh once the current step of the UI thread is done (the provider's first check).
    void scheduleRefresh();

    // Later results reach no listener and scheduled checks do not start.
    void dispose();
    bool disposed() const { return _disposed; }

private:
    void _publish(ConnectivityState next);

    // Start order of each kind of call, and the latest one of it whose answer was published.
    struct CallOrder {
        std::uint64_t started = 0;
        std::uint64_t published = 0;
        std::uint64_t next() { return ++started; }
        // Whether the answer of call `ticket` may still be shown; records it when it may.
        bool admit(std::uint64_t ticket);
    };

    std::shared_ptr<BrindlexApi> _api;
    Observable<ConnectivityState> _state;
    CallOrder _refreshes;
    CallOrder _echoes;
    bool _disposed = false;
    Liveness _life;
};

// The connectivity check, made with apiClientProvider's client on first read; its first refresh
// is queued at creation. Disposed with the container.
extern const Provider<ConnectivityController> connectivityControllerProvider;

}  // namespace quillon
