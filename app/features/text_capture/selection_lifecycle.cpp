/*
 * Computes the next selection session from the current one and, where a call has answered, its
 * outcome. Each step goes through `copyWith`, naming the fields it sets and raising a clear flag
 * for those that must not survive. The usual path is capture, transform, preview, then replace or
 * copy. `applyReplace` can instead stop for paste approval, and `beginReplace` then leads back
 * into replacing.
 */
#include "app/features/text_capture/selection_lifecycle.h"

namespace quillon {

namespace {

const QString kEmptySelectionCode = QStringLiteral("empty_selection");
const QString kEmptySelectionMessage = QStringLiteral("Nothing is selected in the foreground application.");
const QString kPasteRequiredCode = QStringLiteral("paste_required");

}  // namespace

SelectionSession SelectionLifecycle::beginCapture(const SelectionSession& s) {
    return s.copyWith({.phase = SelectionPhase::capturing, .clearPreview = true, .clearNote = true, .clearError = true});
}

SelectionSession SelectionLifecycle::applyCapture(const SelectionSession& s, const SelectionOutcome& outcome) {
    const auto& context = outcome.context();
    // All three parts are needed, since a successful outcome may have no context and a context may
    // have empty text. A success without context takes the path below: its code "ok" becomes
    // "empty_selection", its empty message the default sentence.
    if (outcome.ok() && context && !context->text().isEmpty()) {
        return s.copyWith({.phase = SelectionPhase::captured,
                           .context = context,
                           .clearPreview = true,
                           .clearNote = true,
                           .clearError = true});
    }
    // A reply that succeeded without usable text is still a failed capture; it must not carry
    // the success code "ok" into the failed session.
    const QString code = outcome.ok() || outcome.code().isEmpty() ? kEmptySelectionCode : outcome.code();
    const QString message = outcome.message().isEmpty() ? kEmptySelectionMessage : outcome.message();
    // `clearContext` is raised when the outcome brought no context, so that the context of an
    // earlier capture does not linger in the failed session and pass for the source of this one.
    return s.copyWith({.phase = SelectionPhase::failed,
                       .context = context,
                       .errorCode = code,
                       .errorMessage = message,
                       .clearContext = !context.has_value(),
                       .clearPreview = true});
}

SelectionSession SelectionLifecycle::beginTransform(const SelectionSession& s) {
    return s.copyWith({.phase = SelectionPhase::transforming, .clearError = true});
}

SelectionSession SelectionLifecycle::applyPreview(const SelectionSession& s, const QString& text,
                                                  const std::optional<QString>& note) {
    // A missing note clears the old one, so a note from an earlier transform is not shown beside
    // the new text.
    return s.copyWith({.phase = SelectionPhase::preview,
                       .previewText = text,
                       .transformNote = note,
                       .clearNote = !note.has_value(),
                       .clearError = true});
}

SelectionSession SelectionLifecycle::beginReplace(const SelectionSession& s) {
    return s.copyWith({.phase = SelectionPhase::replacing, .clearError = true});
}

SelectionSession SelectionLifecycle::applyReplace(const SelectionSession& s, const SelectionOutcome& outcome) {
    // Tested before `ok()`, so this code decides the phase by itself. The session then carries an
    // error code and message without being failed; `beginReplace` clears them once the replacement
    // starts again.
    if (outcome.code() == kPasteRequiredCode) {
        return s.copyWith({.phase = SelectionPhase::awaitingPasteApproval,
                           .errorCode = kPasteRequiredCode,
                           .errorMessage = outcome.message()});
    }
    if (outcome.ok()) {
        return s.copyWith({.phase = SelectionPhase::replaced, .replaceMethod = outcome.method(), .clearError = true});
    }
    return s.copyWith(
        {.phase = SelectionPhase::failed, .errorCode = outcome.code(), .errorMessage = outcome.message()});
}

SelectionSession SelectionLifecycle::copied(const SelectionSession& s) {
    return s.copyWith({.phase = SelectionPhase::copied, .clearError = true});
}

// The context is left alone, and the preview goes only when `clearPreview` is set.
SelectionSession SelectionLifecycle::fail(const SelectionSession& s, const QString& code, const QString& message,
                                          bool clearPreview) {
    return s.copyWith(
        {.phase = SelectionPhase::failed, .errorCode = code, .errorMessage = message, .clearPreview = clearPreview});
}

}  // namespace quillon
