/*
 * Maps each mode to its enumerator's spelling; the returned views point at string literals, so
 * they stay valid for the whole program.
 */
#include "app/features/floating_ui/models/floating_ui_mode.h"

namespace quillon {

std::string_view floatingUiModeName(FloatingUiMode mode) {
    switch (mode) {
    case FloatingUiMode::collapsed: return "collapsed";
    case FloatingUiMode::expanded: return "expanded";
    case FloatingUiMode::settings: return "settings";
    case FloatingUiMode::selectionWorkbench: return "selectionWorkbench";
    case FloatingUiMode::commandPalette: return "commandPalette";
    case FloatingUiMode::personalApps: return "personalApps";
    case FloatingUiMode::meetingNotetaker: return "meetingNotetaker";
    case FloatingUiMode::researchProjects: return "researchProjects";
    case FloatingUiMode::catalogLab: return "catalogLab";
    case FloatingUiMode::usageMeter: return "usageMeter";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return "unknown";
}

}  // namespace quillon
