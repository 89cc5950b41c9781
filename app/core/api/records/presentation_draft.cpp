/*
 * Reads a draft strictly, so one mistyped member rejects the whole reply, even "used_llm", which
 * is checked and then dropped.
 */
#include "app/core/api/records/presentation_draft.h"

namespace quillon {

PresentationDraft PresentationDraft::fromJson(const Json& object) {
    PresentationDraft r;
    r._title = stringOr(object, "title", "");
    r._outlineText = stringOr(object, "outline_text", "");
    r._slideCount = intOr(object, "slide_count", 0);
    r._note = stringOr(object, "note", "");
    checkBool(object, "used_llm");
    return r;
}

}  // namespace quillon
