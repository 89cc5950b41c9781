// FloatingUiMode: which panel the floating window shows beside the orb. `collapsed` is the orb
// alone and `expanded` the category menu; every other mode is one panel. Part of the shell
// state, set only by the shell controller. Plain enumeration; any thread.
#pragma once

#include <array>
#include <string_view>

namespace quillon {

enum class FloatingUiMode {
    collapsed,
    expanded,
    settings,
    selectionWorkbench,
    commandPalette,
    personalApps,
    meetingNotetaker,
    researchProjects,
    catalogLab,
    usageMeter,
};

// Every mode, in declaration order.
inline constexpr std::array<FloatingUiMode, 10> kAllFloatingUiModes = {
    FloatingUiMode::collapsed,        FloatingUiMode::expanded,        FloatingUiMode::settings,
    FloatingUiMode::selectionWorkbench, FloatingUiMode::commandPalette, FloatingUiMode::personalApps,
    FloatingUiMode::meetingNotetaker, FloatingUiMode::researchProjects, FloatingUiMode::catalogLab,
    FloatingUiMode::usageMeter,
};

// The value's name as written in code ("selectionWorkbench"), for test output and diagnostics.
std::string_view floatingUiModeName(FloatingUiMode mode);

}  // namespace quillon
