// The stand-in for the embedded UI engine: what the host runs when no UI engine is built in
// (the tests, and the executable built without Qt for Windows). It hands out
// StandInViewController views and reads monitor DPI from the system. Owned by the entry (or a
// test) for the life of the process's windows; platform thread only.
#pragma once

#include "host/win/engine/engine_interface.h"
#include "host/win/engine/standin_view_controller.h"

namespace quillon::host {

class StandInEngine : public EngineInterface {
public:
    explicit StandInEngine(StandInViewController::Options options = {});

    std::unique_ptr<EngineViewController> createViewController(int width, int height,
                                                               const EngineProject& project) override;
    UINT monitorDpi(HMONITOR monitor) override;
    void resyncOutputStreams() override;

    // The controller created last, while it lives (null before the first and after it is gone).
    StandInViewController* lastViewController() const;
    int createdViewControllers() const { return _created; }
    int streamResyncs() const { return _streamResyncs; }

private:
    StandInViewController::Options _options;
    std::weak_ptr<bool> _lastAlive;
    StandInViewController* _last = nullptr;
    int _created = 0;
    int _streamResyncs = 0;
};

}  // namespace quillon::host
