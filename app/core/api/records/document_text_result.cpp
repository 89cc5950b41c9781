/*
 * Reads a document's text, its length and its sections, each section through DocumentSection.
 */
#include "app/core/api/records/document_text_result.h"

#include "app/core/api/records/record_reading.h"

namespace quillon {

DocumentTextResult DocumentTextResult::fromJson(const Json& object) {
    DocumentTextResult r;
    auto preview = optString(object, "preview_text");
    // "text" is read, and so type-checked, only when "preview_text" gives nothing.
    r._text = preview ? std::move(*preview) : stringOr(object, "text", "");
    const auto count = optInt(object, "char_count");
    r._charCount = count ? *count : utf16Length(r._text);
    const auto sections = object.find("sections");
    if (sections != object.end() && sections->is_array()) {
        for (const Json& item : *sections) {
            // Entries that are not objects are skipped, but a wrongly typed member inside an
            // object fails the whole result.
            if (item.is_object()) {
                r._sections.push_back(DocumentSection::fromJson(item));
            }
        }
    }
    checkString(object, "note");
    return r;
}

}  // namespace quillon
