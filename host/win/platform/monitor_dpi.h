// The effective DPI of a monitor, the one figure every size the host publishes or draws at is
// scaled by. A monitor the system cannot answer for (none, gone, or a system without per-monitor
// DPI) counts as the logical 96, so a failed query never scales anything to zero.
#pragma once

#include <windows.h>

namespace quillon::host {

inline constexpr UINT kLogicalMonitorDpi = 96;

UINT effectiveMonitorDpi(HMONITOR monitor);

}  // namespace quillon::host
