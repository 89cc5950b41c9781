// What the host needs of the embedded UI engine, and nothing more: EngineHostWindow and the
// entry reach the engine only through these interfaces, so the same host runs the stand-in
// engine (tests and the build without Qt) and the Qt engine (the product build on Windows).
// Every call happens on the platform thread.
#pragma once

#include "engine/core/messenger.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillon::host {

// The description the engine is created with. The paths are relative; the engine resolves them
// beside the executable.
struct EngineProject {
    std::wstring assetsPath;                  // data\<the engine's asset folder>
    std::wstring icuDataPath;                 // data\icudtl.dat
    std::wstring aotLibraryPath;              // data\app.so
    std::vector<std::string> entryArguments;  // UTF-8, handed to the application's entry
};

// What a plug-in receives to install itself into the engine.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    virtual quillon::engine::BinaryMessenger& messenger() = 0;
    virtual HWND viewWindow() const = 0;
};

// The entry every plug-in library exports.
using PluginRegistrationFunction = void (*)(PluginRegistrar* registrar);

// One engine with its view. Owned alone by EngineHostWindow, which releases it after its three
// components.
class EngineViewController {
public:
    virtual ~EngineViewController() = default;

    virtual bool hasEngine() const = 0;
    virtual bool hasView() const = 0;
    // The view's native window, which the host embeds as its child.
    virtual HWND viewWindow() const = 0;
    // The channels' messenger; the host side of every channel uses it.
    virtual quillon::engine::BinaryMessenger& messenger() = 0;
    // The registrar for the plug-in named `name`; null when the engine has none to give.
    virtual PluginRegistrar* registrarForPlugin(const std::string& name) = 0;
    // Called once after the engine's next frame.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    virtual void forceRedraw() = 0;
    // Lets the engine answer a message of the top-level window first; none lets it pass.
    virtual std::optional<LRESULT> handleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                            LPARAM lparam) = 0;
    virtual void reloadSystemFonts() = 0;
    // Whether the view fills every pixel it is given. Such a view cannot draw a shadow or glow
    // over what lies beneath the window, so the window's region must cut it to exactly what the
    // application shows.
    virtual bool paintsOpaque() const { return false; }
};

// The engine's process-wide services.
class EngineInterface {
public:
    virtual ~EngineInterface() = default;

    // Never null; the result says through hasEngine() and hasView() whether it can be used.
    virtual std::unique_ptr<EngineViewController> createViewController(int width, int height,
                                                                       const EngineProject& project) = 0;
    virtual UINT monitorDpi(HMONITOR monitor) = 0;
    // After the entry reopened the C streams on a new console.
    virtual void resyncOutputStreams() = 0;
};

}  // namespace quillon::host
