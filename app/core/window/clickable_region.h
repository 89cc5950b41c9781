// ClickableRegion: one rectangle of the window that takes mouse input; the rest of the window is
// click-through. In physical pixels relative to the window's client area (the assistant view
// multiplies by its device pixel ratio before it publishes them). A plain immutable value.
#pragma once

#include <QRectF>

namespace quillon {

struct ClickableRegion {
    QRectF rect;
};

}  // namespace quillon
