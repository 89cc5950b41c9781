#include "host/win/engine/standin_engine.h"

#include <shellscalingapi.h>

namespace quillon::host {

namespace {
constexpr UINT kDefaultMonitorDpi = 96;
}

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
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (monitor == nullptr || FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0) {
        return kDefaultMonitorDpi;
    }
    return dpiX;
}

void StandInEngine::resyncOutputStreams() {
    ++_streamResyncs;
}

StandInViewController* StandInEngine::lastViewController() const {
    const auto alive = _lastAlive.lock();
    return alive && *alive ? _last : nullptr;
}

}  // namespace quillon::host
