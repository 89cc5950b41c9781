// The host process from start to end: console, COM, the engine project, the main window and the
// message loop. The entry calls RunHostProcess once on the main thread, which becomes the
// platform thread.
#pragma once

#include "host/win/engine/engine_interface.h"

#include <string>
#include <vector>

namespace quillon::host {

inline constexpr wchar_t kMainWindowTitle[] = L"Quillon AI";
// Logical pixels; the window scales them by the DPI of the monitor it opens on.
inline constexpr int kMainWindowOriginX = 80;
inline constexpr int kMainWindowOriginY = 80;
inline constexpr int kMainWindowWidth = 420;
inline constexpr int kMainWindowHeight = 700;
// The folder beside the executable that holds the engine's files and the application library.
inline constexpr wchar_t kDataFolder[] = L"data";
// The name the engine's build tooling gives its asset folder.
inline constexpr wchar_t kEngineAssetFolderName[] = L"engine_assets";

inline constexpr int kExitOk = 0;
inline constexpr int kExitWindowFailed = 1;

EngineProject BuildEngineProject(const std::wstring& dataFolder, std::vector<std::string> entryArguments);

// Runs the whole process and returns its exit code: 0 when the message loop ended, 1 when the
// main window could not be opened.
int RunHostProcess(EngineInterface& engine);

}  // namespace quillon::host
