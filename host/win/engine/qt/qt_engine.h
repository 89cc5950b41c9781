// The engine of the product build on Windows: Qt for Windows hosts the application library's
// views in a native child window, and the channels run over an in-process messenger pair whose
// deliveries are queued on the Qt event loop. Qt's Windows event dispatcher works from the
// host's own GetMessage loop, so the host keeps its loop and Qt needs no exec().
//
// The application library (data\app.so) must export the entry of engine/view/app_entry.h,
//     extern "C" int quillon_app_main(const quillon::engine::QuillonAppContext* context);
// which builds the application's views into the context's view and returns 0 on success.
//
// Built only where Qt for Windows is found (see host/win/CMakeLists.txt); owned by the entry for
// the life of the process; platform thread only.
#pragma once

#include "host/win/engine/engine_interface.h"

#include <memory>

class QApplication;

namespace quillon::host {

class QtEngine : public EngineInterface {
public:
    QtEngine();
    ~QtEngine() override;

    std::unique_ptr<EngineViewController> createViewController(int width, int height,
                                                               const EngineProject& project) override;
    UINT monitorDpi(HMONITOR monitor) override;
    void resyncOutputStreams() override;

private:
    std::unique_ptr<QApplication> _application;
};

}  // namespace quillon::host
