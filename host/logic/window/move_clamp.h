// Where `moveNoActivate` puts the window: at least 48 × 48 pixels and never so far off the
// virtual screen that less than 48 pixels of it could be reached. Pure; platform thread.
#pragma once

#include "host/logic/window/window_call_arguments.h"

#include <cstdint>

namespace quillon::host {

// The smallest edge of the window and the least part of it kept on the virtual screen, pixels.
inline constexpr std::int32_t kMinimumWindowExtentPx = 48;

// The bounding box of all monitors (SM_XVIRTUALSCREEN, SM_YVIRTUALSCREEN, SM_CXVIRTUALSCREEN,
// SM_CYVIRTUALSCREEN).
struct VirtualScreen {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The rectangle the window is moved to, as x, y, width and height.
MoveRequest clampMoveRequest(const MoveRequest& request, const VirtualScreen& screen);

}  // namespace quillon::host
