// SelectionSession: the immutable record of the current capture / transform / write-back
// session, held inside the shell state and replaced as a whole on every step.
//
// Only the shell controller makes new sessions (through SelectionLifecycle); the views read
// them and their derived flags to decide what they show and which actions are enabled.
// A plain value; UI thread.
#pragma once

#include "app/features/text_capture/selection_context.h"
#include "app/features/text_capture/selection_phase.h"

#include <QString>

#include <optional>

namespace quillon {

class SelectionSession {
public:
    // What a copy changes. A field left unset keeps its current value; a clear flag makes the
    // field absent and wins over a value given in the same call (clearError clears both the
    // code and the message). `phase` and `replaceMethod` cannot be cleared.
    struct Changes {
        std::optional<SelectionPhase> phase{};
        std::optional<SelectionContext> context{};
        std::optional<QString> previewText{};
        std::optional<QString> transformNote{};
        std::optional<QString> errorCode{};
        std::optional<QString> errorMessage{};
        std::optional<QString> replaceMethod{};
        bool clearContext = false;
        bool clearPreview = false;
        bool clearNote = false;
        bool clearError = false;
    };

    // The idle session: phase idle, nothing else present.
    SelectionSession() = default;
    static SelectionSession idle() { return {}; }

    SelectionSession copyWith(const Changes& changes) const;

    SelectionPhase phase() const { return _phase; }
    const std::optional<SelectionContext>& context() const { return _context; }
    const std::optional<QString>& previewText() const { return _previewText; }
    const std::optional<QString>& transformNote() const { return _transformNote; }
    const std::optional<QString>& errorCode() const { return _errorCode; }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }
    const std::optional<QString>& replaceMethod() const { return _replaceMethod; }

    // A context is present and its text is not empty.
    bool hasSelection() const;
    // The preview if present (even when empty), else the context's text, is not empty.
    bool canCopy() const;
    // A non-empty preview may be written back natively.
    bool canReplace() const;
    // The host asked for a controlled paste, or a non-empty preview can only be pasted.
    bool needsPasteApproval() const;
    // Replace (natively or by an approved paste) is possible at all.
    bool canApplyToSelection() const;
    bool isBusy() const { return isBusyPhase(_phase); }

    friend bool operator==(const SelectionSession&, const SelectionSession&) = default;

private:
    bool hasPreviewText() const { return _previewText && !_previewText->isEmpty(); }

    SelectionPhase _phase = SelectionPhase::idle;
    std::optional<SelectionContext> _context;
    std::optional<QString> _previewText;
    std::optional<QString> _transformNote;
    std::optional<QString> _errorCode;
    std::optional<QString> _errorMessage;
    std::optional<QString> _replaceMethod;
};

}  // namespace quillon
