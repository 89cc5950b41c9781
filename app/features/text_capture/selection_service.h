// SelectionService: the application's door to the host's selection component: capture the
// selected text of the foreground application, write a replacement back in its place, put text
// on the clipboard.
//
// Owned by the provider container (the channel implementation in the product, the in-process
// fake otherwise); the shell controller calls it. Every operation completes later on the UI
// thread with a SelectionOutcome; failures the host reports arrive as failed outcomes, and only
// an answer that cannot be read at all throws (SelectionReplyError). Calls may overlap.
#pragma once

#include "app/features/text_capture/selection_context.h"
#include "app/features/text_capture/selection_outcome.h"

#include <QCoroTask>
#include <QString>

namespace quillon {

class SelectionService {
public:
    virtual ~SelectionService() = default;

    // No time limit of its own: the caller sets one, since how long to wait for a capture is
    // part of the shell's behaviour.
    virtual QCoro::Task<SelectionOutcome> capture() = 0;
    // With `allowPaste` the host may paste through the clipboard when it cannot replace natively.
    virtual QCoro::Task<SelectionOutcome> replace(SelectionContext context, QString replacement,
                                                  bool allowPaste = false) = 0;
    virtual QCoro::Task<SelectionOutcome> copyText(QString text) = 0;
};

}  // namespace quillon
