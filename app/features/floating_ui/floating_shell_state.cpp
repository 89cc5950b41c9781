/*
 * Derives a new shell state from an old one plus a set of optional changes, and compares two
 * states field by field. An unset change keeps the old value, so callers name just what they
 * alter. Since unset already means "keep", emptying a field needs a separate clear flag.
 */
#include "app/features/floating_ui/floating_shell_state.h"

namespace quillon {

FloatingShellState FloatingShellState::copyWith(const Changes& changes) const {
    // Works on a copy, so the state it is called on stays as it was.
    FloatingShellState next = *this;
    if (changes.mode) next._mode = *changes.mode;
    if (changes.orbScreen) next._orbScreen = *changes.orbScreen;
    if (changes.visible) next._visible = *changes.visible;
    if (changes.dragging) next._dragging = *changes.dragging;
    // The flag wins over a value: a change with both clearCategory and selectedCategory ends with
    // no category. The result title, shortcut error and session follow the same rule.
    if (changes.clearCategory) {
        next._selectedCategory.reset();
    } else if (changes.selectedCategory) {
        next._selectedCategory = changes.selectedCategory;
    }
    if (changes.clearResult) {
        next._resultTitle.reset();
    } else if (changes.resultTitle) {
        next._resultTitle = changes.resultTitle;
    }
    if (changes.hotkeyCapture) next._hotkeyCapture = *changes.hotkeyCapture;
    if (changes.clearHotkeyError) {
        next._hotkeyError.reset();
    } else if (changes.hotkeyError) {
        next._hotkeyError = changes.hotkeyError;
    }
    if (changes.askPrompt) next._askPrompt = *changes.askPrompt;
    // No flag empties the layout, so once a state has one, its copies have one too.
    if (changes.layout) next._layout = changes.layout;
    if (changes.clearSession) {
        // The session is a plain value, not an optional; clearing it means going back to idle.
        next._session = SelectionSession::idle();
    } else if (changes.session) {
        next._session = *changes.session;
    }
    if (changes.writingToolId) next._writingToolId = *changes.writingToolId;
    if (changes.writingOptions) next._writingOptions = *changes.writingOptions;
    if (changes.showWritingDiff) next._showWritingDiff = *changes.showWritingDiff;
    if (changes.contextToolId) next._contextToolId = *changes.contextToolId;
    if (changes.personalApps) next._personalApps = *changes.personalApps;
    if (changes.runInProgress) next._runInProgress = *changes.runInProgress;
    return next;
}

bool sameOverlayLayout(const OverlayLayout& a, const OverlayLayout& b) {
    return a.windowOrigin == b.windowOrigin && a.windowSize == b.windowSize && a.orbOffset == b.orbOffset &&
           a.panelOffset == b.panelOffset && a.workAreaSize == b.workAreaSize;
}

bool FloatingShellState::operator==(const FloatingShellState& other) const {
    // Presence is compared first, so the dereferences are reached only when both sides hold a
    // layout. Two missing layouts count as equal, one missing as different.
    const bool sameLayout = _layout.has_value() == other._layout.has_value() &&
                            (!_layout || sameOverlayLayout(*_layout, *other._layout));
    // A new field must be added here and in copyWith; left out here, states differing only in it
    // would compare equal.
    return _mode == other._mode && _orbScreen == other._orbScreen && _visible == other._visible &&
           _dragging == other._dragging && _selectedCategory == other._selectedCategory &&
           _resultTitle == other._resultTitle && _hotkeyCapture == other._hotkeyCapture &&
           _hotkeyError == other._hotkeyError && _askPrompt == other._askPrompt && sameLayout &&
           _session == other._session && _writingToolId == other._writingToolId &&
           _writingOptions == other._writingOptions && _showWritingDiff == other._showWritingDiff &&
           _contextToolId == other._contextToolId && _personalApps == other._personalApps &&
           _runInProgress == other._runInProgress;
}

}  // namespace quillon
