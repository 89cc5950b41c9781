// The host's only window: embeds the engine's view as its child, registers the plug-ins, owns
// the three channel components (window host, selection, audio) and offers every window message
// to them before the engine and the base window see it. Constructed, opened and destroyed by the
// entry on the platform thread.
#pragma once

#include "host/win/engine/engine_interface.h"
#include "host/win/window/win32_window.h"

#include <memory>

namespace quillon::host {

class AudioCaptureChannel;
class HostWindowChannel;
class SelectionBridge;

class EngineHostWindow : public Win32Window {
public:
    // `engine` must outlive the window.
    EngineHostWindow(EngineInterface& engine, const EngineProject& project);
    ~EngineHostWindow() override;

    // For the tests and the entry: the parts the window holds while it is open.
    EngineViewController* viewController() const { return _viewController.get(); }
    HostWindowChannel* hostWindowChannel() const { return _hostWindowChannel.get(); }

protected:
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool AfterCreate() override;
    void BeforeDestroy() override;

private:
    void ReleaseComponents();

    EngineInterface& _engine;
    std::unique_ptr<EngineProject> _project;
    std::unique_ptr<EngineViewController> _viewController;
    std::unique_ptr<HostWindowChannel> _hostWindowChannel;
    std::unique_ptr<SelectionBridge> _selectionBridge;
    std::unique_ptr<AudioCaptureChannel> _audioCaptureChannel;
};

}  // namespace quillon::host
