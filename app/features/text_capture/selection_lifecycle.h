// SelectionLifecycle: the steps of a selection session as pure functions, each taking the
// current session and returning the next one.
//
// The steps check nothing about the current phase; the shell controller decides when each is
// allowed. Steps that start work (beginTransform, beginReplace) and `copied` keep the preview
// and the context, so a failed replace or copy can be retried. UI thread.
#pragma once

#include "app/features/text_capture/selection_outcome.h"
#include "app/features/text_capture/selection_session.h"

#include <QString>

#include <optional>

namespace quillon {

class SelectionLifecycle {
public:
    SelectionLifecycle() = delete;

    static SelectionSession beginCapture(const SelectionSession& session);
    // Captured when the outcome succeeded with non-empty text (white space counts); failed
    // otherwise, keeping the outcome's context when it has one.
    static SelectionSession applyCapture(const SelectionSession& session, const SelectionOutcome& outcome);
    static SelectionSession beginTransform(const SelectionSession& session);
    static SelectionSession applyPreview(const SelectionSession& session, const QString& text,
                                         const std::optional<QString>& note = std::nullopt);
    static SelectionSession beginReplace(const SelectionSession& session);
    // "paste_required" waits for the user's approval; success records the method.
    static SelectionSession applyReplace(const SelectionSession& session, const SelectionOutcome& outcome);
    static SelectionSession copied(const SelectionSession& session);
    static SelectionSession fail(const SelectionSession& session, const QString& code, const QString& message,
                                 bool clearPreview = false);
};

}  // namespace quillon
