/*
 * Derives the next session from the current one and works out which actions its fields allow.
 * copyWith fills a fresh value field by field and leaves the source session untouched. The flags
 * are computed on demand from the phase, the context and the preview, so no stored flag has to be
 * kept in step with them.
 */
#include "app/features/text_capture/selection_session.h"

namespace quillon {

namespace {

template <typename T>
std::optional<T> pick(bool clear, const std::optional<T>& given, const std::optional<T>& current) {
    if (clear) return std::nullopt;
    return given ? given : current;
}

}  // namespace

SelectionSession SelectionSession::copyWith(const Changes& c) const {
    SelectionSession next;
    next._phase = c.phase.value_or(_phase);
    next._context = pick(c.clearContext, c.context, _context);
    next._previewText = pick(c.clearPreview, c.previewText, _previewText);
    next._transformNote = pick(c.clearNote, c.transformNote, _transformNote);
    next._errorCode = pick(c.clearError, c.errorCode, _errorCode);
    next._errorMessage = pick(c.clearError, c.errorMessage, _errorMessage);
    next._replaceMethod = c.replaceMethod ? c.replaceMethod : _replaceMethod;
    return next;
}

bool SelectionSession::hasSelection() const { return _context && !_context->text().isEmpty(); }

bool SelectionSession::canCopy() const {
    // A present but empty preview decides the answer, so the captured text is not offered in its
    // place.
    if (_previewText) return !_previewText->isEmpty();
    return _context && !_context->text().isEmpty();
}

// This and the preview branch of needsPasteApproval differ only in canNativeReplace, so with a
// preview text and a selection exactly one of them holds in that phase.
bool SelectionSession::canReplace() const {
    return _phase == SelectionPhase::preview && hasPreviewText() && hasSelection() &&
           _context->canNativeReplace();
}

bool SelectionSession::needsPasteApproval() const {
    if (_phase == SelectionPhase::awaitingPasteApproval) return true;
    return _phase == SelectionPhase::preview && hasPreviewText() && hasSelection() &&
           !_context->canNativeReplace();
}

// needsPasteApproval is true in awaitingPasteApproval by phase alone, so both texts are tested
// again here.
bool SelectionSession::canApplyToSelection() const {
    return hasPreviewText() && hasSelection() && (canReplace() || needsPasteApproval());
}

}  // namespace quillon
