/*
 * Queries the monitor's effective DPI and returns the horizontal value alone, since Windows
 * reports both axes equal for this type.
 */
#include "host/win/platform/monitor_dpi.h"

#include <shellscalingapi.h>

namespace quillon::host {

UINT effectiveMonitorDpi(HMONITOR monitor) {
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (monitor == nullptr || FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0) {
        return kLogicalMonitorDpi;
    }
    return dpiX;
}

}  // namespace quillon::host
