// WorkArea: one monitor's usable area (the monitor without the taskbar) in logical screen
// pixels, as the window host reports it. A plain immutable value; UI thread.
#pragma once

#include <QRectF>

namespace quillon {

struct WorkArea {
    QRectF rect;
    double scale = 1.0;  // the monitor's DPI divided by 96, as the host reports it
    bool primary = false;
};

}  // namespace quillon
