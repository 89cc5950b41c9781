// The deployed product's window as a program outside it finds and watches it: by its process and
// window class, through the part its region lets through. Shared by the journey and the start
// figures; plain Win32, on the calling thread.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

namespace quillon::host::testing {

// An environment variable naming a folder, as a Windows path without a trailing backslash (a
// Unix path becomes one on drive Z:, as Wine maps it); empty when unset.
std::wstring environmentPath(const wchar_t* name);

// Pumps this thread's messages until `done` holds or `limit` has passed; true when it held.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit);

// The process's first top-level window that `matches`, null when it has none.
HWND findProcessWindow(DWORD processId, const std::function<bool(HWND)>& matches);

// The process's host window (class QUILLON_HOST_WINDOW), null when it has none yet.
HWND findHostWindow(DWORD processId);

// The part of the window its region lets through, in screen coordinates; empty when the region
// lets nothing through.
RECT visibleBox(HWND window);

long area(const RECT& r);

}  // namespace quillon::host::testing
