/*
 * Runs the process as one sequence on the calling thread: console, COM, engine project, main
 * window, message loop, teardown. The console comes first so that later output has somewhere to
 * go. The window gets the project by reference and copies it.
 */
#include "host/win/startup/host_process.h"

#include "host/win/startup/application_arguments.h"
#include "host/win/startup/console_setup.h"
#include "host/win/window/engine_host_window.h"

#include <objbase.h>

#include <memory>
#include <utility>

namespace quillon::host {

EngineProject BuildEngineProject(const std::wstring& dataFolder, std::vector<std::string> entryArguments) {
    EngineProject project;
    // The folder is joined as given, so `data` yields the relative path `data\engine_assets`.
    project.assetsPath = dataFolder + L"\\" + kEngineAssetFolderName;
    project.icuDataPath = dataFolder + L"\\icudtl.dat";
    project.aotLibraryPath = dataFolder + L"\\app.so";
    project.entryArguments = std::move(entryArguments);
    return project;
}

int RunHostProcess(EngineInterface& engine) {
    PrepareConsole(engine);
    // Single-threaded apartment: UI Automation and the Office objects are called from here.
    (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    auto project = std::make_unique<EngineProject>(BuildEngineProject(kDataFolder, ApplicationArguments()));
    auto window = std::make_unique<EngineHostWindow>(engine, *project);
    int exitCode = kExitWindowFailed;
    if (window->Open(kMainWindowTitle, {kMainWindowOriginX, kMainWindowOriginY},
                     {kMainWindowWidth, kMainWindowHeight})) {
        window->SetEndLoopOnClose(true);
        window->SetTopmost(true);
        MSG message{};
        // GetMessageW returns 0 for WM_QUIT and -1 on failure; testing for more than 0 ends the
        // loop on both, and both give kExitOk.
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        CoUninitialize();
        exitCode = kExitOk;
    }
    window.reset();
    project.reset();
    return exitCode;
}

}  // namespace quillon::host
