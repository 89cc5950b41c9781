/*
 * Builds view controllers with one fixed set of options and remembers the newest by raw pointer.
 * Because the caller owns the controller and may destroy it, a weak liveness token is kept beside
 * that pointer.
 */
#include "host/win/engine/standin_engine.h"

#include "host/win/platform/monitor_dpi.h"

namespace quillon::host {

StandInEngine::StandInEngine(StandInViewController::Options options) : _options(options) {}

std::unique_ptr<EngineViewController> StandInEngine::createViewController(int width, int height,
                                                                         const EngineProject& project) {
    auto controller = std::make_unique<StandInViewController>(width, height, project, _options);
    _last = controller.get();
    _lastAlive = controller->liveness();
    ++_created;
    return controller;
}

UINT StandInEngine::monitorDpi(HMONITOR monitor) {
    return effectiveMonitorDpi(monitor);
}

void StandInEngine::resyncOutputStreams() {
    ++_streamResyncs;
}

// The token expires with the controller and already reads false while its destructor runs, so the
// raw pointer is not handed out then.
StandInViewController* StandInEngine::lastViewController() const {
    const auto alive = _lastAlive.lock();
    return alive && *alive ? _last : nullptr;
}

}  // namespace quillon::host
