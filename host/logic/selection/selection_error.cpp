#include "host/logic/selection/selection_error.h"

namespace quillon::host {

std::string_view errorCode(SelectionError error) {
    switch (error) {
        case SelectionError::noTarget: return "no_target";
        case SelectionError::password: return "password";
        case SelectionError::emptySelection: return "empty_selection";
        case SelectionError::missingContext:
        case SelectionError::missingReplacePayload: return "bad_args";
        case SelectionError::targetGone: return "target_gone";
        case SelectionError::windowChanged: return "window_changed";
        case SelectionError::selectionChanged: return "selection_changed";
        case SelectionError::pasteRequired: return "paste_required";
        case SelectionError::pasteFailed:
        case SelectionError::internalFailure: return "failed";
        case SelectionError::clipboardOpenFailed:
        case SelectionError::clipboardAllocationFailed: return "clipboard_failed";
    }
    return "failed";
}

std::string_view errorMessage(SelectionError error) {
    switch (error) {
        case SelectionError::noTarget:
            return "No foreground application is available to capture from.";
        case SelectionError::password:
            return "Password and other secure fields are never captured automatically.";
        case SelectionError::emptySelection:
            return "Nothing is selected. Type or paste the text, or select it in another window.";
        case SelectionError::missingContext: return "Missing selection context.";
        case SelectionError::missingReplacePayload: return "Missing replace payload.";
        case SelectionError::targetGone: return "The original window is no longer available.";
        case SelectionError::windowChanged: return "A different process now owns that window.";
        case SelectionError::selectionChanged:
            return "The selection in the original window has changed. Replace was cancelled.";
        case SelectionError::pasteRequired:
            return "Native replace is not available. Confirm a controlled paste into the original "
                   "window.";
        case SelectionError::pasteFailed: return "Controlled paste into the original window failed.";
        case SelectionError::clipboardOpenFailed: return "Could not open the clipboard.";
        case SelectionError::clipboardAllocationFailed: return "Could not allocate clipboard memory.";
        case SelectionError::internalFailure: return "The selection operation failed.";
    }
    return "The selection operation failed.";
}

}  // namespace quillon::host
