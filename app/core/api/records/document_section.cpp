/*
 * Reads one section of a document, with its length.
 */
#include "app/core/api/records/document_section.h"

#include "app/core/api/records/record_reading.h"

namespace quillon {

DocumentSection DocumentSection::fromJson(const Json& object) {
    DocumentSection r;
    r._name = stringOr(object, "name", "Section");
    r._text = stringOr(object, "text", "");
    const auto count = optInt(object, "char_count");
    // Needs _text to be set already; a count of 0 that was sent is kept.
    r._charCount = count ? *count : utf16Length(r._text);
    return r;
}

}  // namespace quillon
