// The sentences every capturing view shows about a capture of the highlighted text, so each view
// says the same thing about the same step. Header only; constants.
#pragma once

namespace quillon {

// While the capture runs.
inline constexpr char kReadingSelectionMessage[] = "Reading the selected text…";
// The captured text is now in the view's input box.
inline constexpr char kSelectionInBoxMessage[] = "Selected text is in the box.";
// A capture that brought back no text (nothing highlighted, or only blanks).
inline constexpr char kNothingSelectedMessage[] = "Nothing was selected. Highlight text, then capture again.";

}  // namespace quillon
