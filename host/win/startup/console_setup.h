// The host process's console: attach to the parent's console, or open one when a debugger is
// attached, and keep Ctrl+C and Ctrl+Break from ending the process. Called once by the entry on
// the platform thread (the control filter runs on a thread the system creates).
#pragma once

#include "host/win/engine/engine_interface.h"

#include <windows.h>

namespace quillon::host {

// TRUE (handled) for CTRL_C_EVENT and CTRL_BREAK_EVENT, FALSE for every other event.
BOOL WINAPI ConsoleControlFilter(DWORD controlType);

// Opens a new console and points the standard streams at it; nothing happens when none can be
// allocated.
void OpenConsoleForDebugging(EngineInterface& engine);

// Attaches to the parent's console, else opens one when a debugger is attached; then installs
// ConsoleControlFilter and takes ENABLE_PROCESSED_INPUT off the console input, so Ctrl+C in the
// console never ends the process. Failures are ignored.
void PrepareConsole(EngineInterface& engine);

}  // namespace quillon::host
