// The stand-in engine's view: a plain child window, the two ends of an in-process messenger
// pair delivering on the platform thread, a registrar per plug-in name that records the order of
// registration, and a "frame" that is simply the next turn of the message loop. It lets the host
// run and be tested without a UI engine. Owned by EngineHostWindow (as EngineViewController);
// platform thread only.
#pragma once

#include "engine/core/channels.h"
#include "host/win/engine/engine_interface.h"
#include "host/win/engine/platform_task_runner.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillon::host {

class StandInViewController : public EngineViewController {
public:
    struct Options {
        bool failEngine = false;            // as if the engine's data files were missing
        bool failView = false;              // as if the engine could not create its view
        bool simulateApplication = false;   // answer tray actions like the application would
        bool paintsOpaque = false;          // as the Qt engine's view, which fills its whole window
    };

    StandInViewController(int width, int height, const EngineProject& project, Options options);
    ~StandInViewController() override;
    StandInViewController(const StandInViewController&) = delete;
    StandInViewController& operator=(const StandInViewController&) = delete;

    bool hasEngine() const override;
    bool hasView() const override;
    HWND viewWindow() const override;
    quillon::engine::BinaryMessenger& messenger() override;
    PluginRegistrar* registrarForPlugin(const std::string& name) override;
    void setNextFrameCallback(std::function<void()> callback) override;
    void forceRedraw() override;
    std::optional<LRESULT> handleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                    LPARAM lparam) override;
    void reloadSystemFonts() override;
    bool paintsOpaque() const override { return _options.paintsOpaque; }

    // The application's end of the channels (what the application library would hold).
    quillon::engine::BinaryMessenger& appMessenger();
    const EngineProject& project() const { return _project; }
    const std::vector<std::string>& registeredPlugins() const { return _registeredPlugins; }
    int redrawCount() const { return _redrawCount; }
    int fontReloadCount() const { return _fontReloadCount; }
    // Answers top-level window messages before the host's own handling, as an engine may.
    void setTopLevelHandler(std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> handler);
    // Expires when the controller is destroyed.
    std::weak_ptr<bool> liveness() const { return _alive; }

private:
    class Registrar;

    PlatformTaskRunner _runner;
    quillon::engine::InProcessMessengerPair _messengers{_runner};
    EngineProject _project;
    Options _options;
    HWND _parking = nullptr;  // hidden parent of the view until the host embeds it
    HWND _view = nullptr;
    std::map<std::string, std::unique_ptr<Registrar>> _registrars;
    std::vector<std::string> _registeredPlugins;
    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> _topLevelHandler;
    std::unique_ptr<quillon::engine::MethodChannel> _simulatedApplication;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    int _redrawCount = 0;
    int _fontReloadCount = 0;
};

}  // namespace quillon::host
