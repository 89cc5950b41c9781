/*
 * Gives each selection phase a fixed text name, spelled like its enumerator; the strings are
 * literals, so callers never free them.
 */
#include "app/features/text_capture/selection_phase.h"

namespace quillon {

const char* selectionPhaseName(SelectionPhase phase) {
    switch (phase) {
    case SelectionPhase::idle: return "idle";
    case SelectionPhase::capturing: return "capturing";
    case SelectionPhase::captured: return "captured";
    case SelectionPhase::transforming: return "transforming";
    case SelectionPhase::preview: return "preview";
    case SelectionPhase::awaitingPasteApproval: return "awaitingPasteApproval";
    case SelectionPhase::replacing: return "replacing";
    case SelectionPhase::replaced: return "replaced";
    case SelectionPhase::copied: return "copied";
    case SelectionPhase::failed: return "failed";
    }
    // Reached only by a value outside the listed cases, such as a cast integer.
    return "unknown";
}

}  // namespace quillon
