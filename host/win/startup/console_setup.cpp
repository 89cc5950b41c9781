/*
 * Chooses a console for the process, points the C and C++ output streams at a newly opened one,
 * and turns Ctrl+C and Ctrl+Break into events that count as handled.
 */
#include "host/win/startup/console_setup.h"

#include <cstdio>
#include <io.h>
#include <iostream>

namespace quillon::host {

BOOL WINAPI ConsoleControlFilter(DWORD controlType) {
    return controlType == CTRL_C_EVENT || controlType == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

void OpenConsoleForDebugging(EngineInterface& engine) {
    if (!AllocConsole()) {
        return;
    }
    FILE* stream = nullptr;
    if (freopen_s(&stream, "CONOUT$", "w", stdout) != 0) {
        _dup2(_fileno(stdout), 1);
    }
    if (freopen_s(&stream, "CONOUT$", "w", stderr) != 0) {
        _dup2(_fileno(stdout), 2);
    }
    std::ios::sync_with_stdio();
    engine.resyncOutputStreams();
}

void PrepareConsole(EngineInterface& engine) {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
        OpenConsoleForDebugging(engine);
    }
    SetConsoleCtrlHandler(&ConsoleControlFilter, TRUE);
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails when the input is redirected from a file or a pipe, and the input is
    // then left alone.
    if (input != nullptr && input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode)) {
        SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT));
    }
}

}  // namespace quillon::host
