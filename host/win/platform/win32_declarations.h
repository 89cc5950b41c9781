// Values of the Windows API that the MinGW-w64 headers in use do not declare yet, taken from
// the public Windows documentation. Include after <windows.h>.
#pragma once

#include <windows.h>

namespace quillon::host {

// DWMWINDOWATTRIBUTE: dark title bar and frame (Windows 10 20H1 and later).
inline constexpr DWORD kDwmwaUseImmersiveDarkMode = 20;

}  // namespace quillon::host
