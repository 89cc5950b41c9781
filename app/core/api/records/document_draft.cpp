/*
 * Gathers a draft from two levels of the reply: title and questions from the nested "content"
 * object, preview text and note from the top level.
 */
#include "app/core/api/records/document_draft.h"

#include "app/core/api/records/record_reading.h"

namespace quillon {

DocumentDraft DocumentDraft::fromJson(const Json& object) {
    static const Json kNoContent = Json::object();
    const auto contentIt = object.find("content");
    // Binds without a copy; a "content" of another type reads as empty and does not throw.
    const Json& content =
        contentIt != object.end() && contentIt->is_object() ? *contentIt : kNoContent;
    DocumentDraft r;
    r._title = stringOr(content, "title", "");
    r._previewText = stringOr(object, "preview_text", "");
    r._note = stringOr(object, "note", "");
    r._questions = stringListMember(content, "questions");
    (void)stringListMember(content, "placeholders");
    return r;
}

}  // namespace quillon
