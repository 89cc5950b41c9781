// ConnectivityState: what the application knows about the backend's reachability and shape —
// the status of the last check, the replies it got, the last echo and the last error.
//
// An immutable value: ConnectivityController replaces it as a whole on every change and views
// read it through the controller's observable. UI thread.
#pragma once

#include "app/core/api/records/backend_status.h"
#include "app/core/api/records/echo_response.h"
#include "app/core/api/records/health_response.h"
#include "app/core/api/records/registered_app.h"

#include <optional>
#include <string>
#include <vector>

namespace quillon {

// In the order a check moves through them: unknown only until the first check has ended.
enum class ConnectionStatus { unknown, connected, degraded, offline };

class ConnectivityState {
public:
    // What copyWith changes; an absent member keeps the current value, except errorMessage,
    // which is never carried over (a copy without one has none).
    struct Changes {
        std::optional<ConnectionStatus> status{};
        std::optional<HealthResponse> health{};
        std::optional<BackendStatus> backendStatus{};
        std::optional<std::vector<RegisteredApp>> apps{};
        std::optional<EchoResponse> lastEcho{};
        std::optional<std::string> errorMessage{};
        bool clearEcho = false;
        bool clearError = false;
    };

    // Status unknown, no apps, everything else absent.
    ConnectivityState() = default;

    ConnectivityState copyWith(Changes changes) const;

    ConnectionStatus status() const { return _status; }
    const std::optional<HealthResponse>& health() const { return _health; }
    const std::optional<BackendStatus>& backendStatus() const { return _backendStatus; }
    const std::vector<RegisteredApp>& apps() const { return _apps; }
    const std::optional<EchoResponse>& lastEcho() const { return _lastEcho; }
    const std::optional<std::string>& errorMessage() const { return _errorMessage; }

private:
    ConnectionStatus _status = ConnectionStatus::unknown;
    std::optional<HealthResponse> _health;
    std::optional<BackendStatus> _backendStatus;
    std::vector<RegisteredApp> _apps;
    std::optional<EchoResponse> _lastEcho;
    std::optional<std::string> _errorMessage;
};

// The status a completed check shows: connected when the API and the database are well,
// degraded when only the API is, offline otherwise.
ConnectionStatus connectionStatusOf(const HealthResponse& health);

}  // namespace quillon
