/*
 * Ties the engine's view and the channel components to the life of one native window. AfterCreate
 * builds the view controller first, because the components are constructed with its messenger, and
 * ReleaseComponents takes them down in the reverse order. In between, HandleWindowMessage passes
 * each message down a chain, and the first link that handles it supplies the result. The member
 * pointers double as state: a null one means that link is skipped.
 */
#include "host/win/window/engine_host_window.h"

#include "host/win/audio/audio_capture_channel.h"
#include "host/win/engine/host_plugins.h"
#include "host/win/selection/selection_bridge.h"
#include "host/win/window/host_window_channel.h"

#include <utility>

namespace quillon::host {

// The DPI callback keeps a reference to the engine, while the project is copied, so the caller's
// project need not outlive the constructor.
EngineHostWindow::EngineHostWindow(EngineInterface& engine, const EngineProject& project)
    : Win32Window([&engine](HMONITOR monitor) { return engine.monitorDpi(monitor); }),
      _engine(engine),
      _project(std::make_unique<EngineProject>(project)) {}

EngineHostWindow::~EngineHostWindow() {
    // The native window goes first, while this object can still answer its last messages;
    // destroying it releases the components and the view in their order.
    Close();
    // Covers a window that has no components left or never got them; a second run finds null
    // pointers and does nothing.
    ReleaseComponents();
    _project.reset();
}

bool EngineHostWindow::AfterCreate() {
    if (!Win32Window::AfterCreate()) {
        return false;
    }
    const RECT client = ClientRect();
    // Resetting first destroys an old controller before the new one is created; plain assignment
    // would let both exist for a moment.
    _viewController.reset();
    _viewController = _engine.createViewController(client.right - client.left, client.bottom - client.top, *_project);
    if (!_viewController || !_viewController->hasEngine() || !_viewController->hasView()) {
        return false;
    }
    for (const HostPlugin& plugin : HostPlugins()) {
        plugin.registerWithRegistrar(_viewController->registrarForPlugin(plugin.name));
    }
    EmbedChild(_viewController->viewWindow());

    HWND window = NativeHandle();
    quillon::engine::BinaryMessenger& messenger = _viewController->messenger();
    // The old channel must be gone before its successor exists: its destructor deletes the tray
    // icon by window and id, which for the same window would remove the new channel's icon.
    _hostWindowChannel.reset();
    _hostWindowChannel = std::make_unique<HostWindowChannel>(window, messenger, _viewController->paintsOpaque());
    _selectionBridge.reset();
    _selectionBridge = std::make_unique<SelectionBridge>(window, messenger);
    _audioCaptureChannel.reset();
    _audioCaptureChannel = std::make_unique<AudioCaptureChannel>(window, messenger);

    // The callback is set before the redraw is requested, so the frame that the request produces
    // can reach it.
    _viewController->setNextFrameCallback([this] { ShowWithoutActivation(); });
    _viewController->forceRedraw();
    return true;
}

void EngineHostWindow::BeforeDestroy() {
    ReleaseComponents();
}

void EngineHostWindow::ReleaseComponents() {
    // Audio first, so its last buffered PCM still reaches the application; the view last, as
    // every component talks through its messenger.
    std::unique_ptr<AudioCaptureChannel> audio = std::move(_audioCaptureChannel);
    audio.reset();
    std::unique_ptr<SelectionBridge> selection = std::move(_selectionBridge);
    selection.reset();
    std::unique_ptr<HostWindowChannel> windowHost = std::move(_hostWindowChannel);
    windowHost.reset();
    std::unique_ptr<EngineViewController> view = std::move(_viewController);
    view.reset();
}

LRESULT EngineHostWindow::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (_audioCaptureChannel && message == kPcmFlushMessage) {
        _audioCaptureChannel->FlushPcm();
        return 0;
    }
    if (_hostWindowChannel) {
        // Answered ahead of the engine, so the published regions alone decide where this window
        // takes the mouse.
        if (message == WM_NCHITTEST) {
            return _hostWindowChannel->HitTest(lparam);
        }
        // MA_NOACTIVATE keeps the window inactive but still delivers the click.
        if (message == WM_MOUSEACTIVATE && !_hostWindowChannel->acceptsActivation()) {
            return MA_NOACTIVATE;
        }
        if (_hostWindowChannel->InterceptMessage(window, message, wparam, lparam)) {
            return message == WM_MOUSEACTIVATE ? MA_NOACTIVATE : 0;
        }
    }
    if (_viewController) {
        if (const std::optional<LRESULT> handled =
                _viewController->handleTopLevelWindowProc(window, message, wparam, lparam)) {
            return *handled;
        }
    }
    switch (message) {
    case WM_SIZE: {
        // The base window handles the new size first, and only then is the view redrawn.
        const LRESULT result = Win32Window::HandleWindowMessage(window, message, wparam, lparam);
        if (_viewController) {
            _viewController->forceRedraw();
        }
        return result;
    }
    case WM_FONTCHANGE:
        if (_viewController) {
            _viewController->reloadSystemFonts();
        }
        return Win32Window::HandleWindowMessage(window, message, wparam, lparam);
    default:
        return Win32Window::HandleWindowMessage(window, message, wparam, lparam);
    }
}

}  // namespace quillon::host
