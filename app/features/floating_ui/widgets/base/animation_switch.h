// The process-wide switch for repeating animations (spinners, busy dots, the orb's breathing).
//
// Under tests (QUILLON_TEST_MODE=1 in the environment) repeating animations never start, so
// screenshots and layouts are stable and no timer keeps the event loop busy; views then draw a
// fixed frame. A test or the screenshot tool can also set the switch explicitly.
// UI thread only.
#pragma once

#include <optional>

namespace quillon {

class AnimationSwitch {
public:
    // True unless switched off explicitly or by QUILLON_TEST_MODE=1.
    static bool repeatingEnabled();
    // An explicit value wins over the environment; nullopt returns to the environment's choice.
    static void setRepeatingEnabled(std::optional<bool> enabled);
};

}  // namespace quillon
