// SelectionPhase: where the one selection session stands, from capture through transform to
// write-back. Compared by identity only; nothing depends on the numeric values. UI thread.
#pragma once

namespace quillon {

enum class SelectionPhase {
    idle,
    capturing,
    captured,
    transforming,
    preview,
    awaitingPasteApproval,
    replacing,
    replaced,
    copied,
    failed,
};

// The phases in which the views show the session as working and hold their actions back.
constexpr bool isBusyPhase(SelectionPhase phase) {
    return phase == SelectionPhase::capturing || phase == SelectionPhase::transforming ||
           phase == SelectionPhase::replacing;
}

const char* selectionPhaseName(SelectionPhase phase);

}  // namespace quillon
