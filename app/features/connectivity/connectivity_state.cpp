/*
 * Derives the next connectivity state from a copy of the current one, and a status from a health
 * reply.
 */
#include "app/features/connectivity/connectivity_state.h"

#include <utility>

namespace quillon {

ConnectivityState ConnectivityState::copyWith(Changes changes) const {
    ConnectivityState next = *this;
    if (changes.status) next._status = *changes.status;
    if (changes.health) next._health = std::move(changes.health);
    if (changes.backendStatus) next._backendStatus = std::move(changes.backendStatus);
    if (changes.apps) next._apps = std::move(*changes.apps);
    // Clearing wins when a change both clears the echo and brings a new one.
    if (changes.clearEcho) {
        next._lastEcho.reset();
    } else if (changes.lastEcho) {
        next._lastEcho = std::move(changes.lastEcho);
    }
    // Assigned even when absent, so a change of status alone drops the old message.
    next._errorMessage = changes.clearError ? std::nullopt : std::move(changes.errorMessage);
    return next;
}

ConnectionStatus connectionStatusOf(const HealthResponse& health) {
    // Tested first: a healthy database behind a failing API still means offline.
    if (!health.apiOk()) return ConnectionStatus::offline;
    return health.databaseOk() ? ConnectionStatus::connected : ConnectionStatus::degraded;
}

}  // namespace quillon
