// DocumentTextResult: the text the backend read out of an uploaded document (readDocumentText),
// with its length and its sections.
//
// Immutable; made only by fromJson; owned by the workspace that asked. UI thread.
#pragma once

#include "app/core/api/records/document_section.h"
#include "app/core/kit/json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

class DocumentTextResult {
public:
    // Throws JsonTypeError when a member has the wrong type.
    static DocumentTextResult fromJson(const Json& object);

    const std::string& text() const { return _text; }
    std::int64_t charCount() const { return _charCount; }
    const std::vector<DocumentSection>& sections() const { return _sections; }

private:
    DocumentTextResult() = default;

    std::string _text;
    std::int64_t _charCount = 0;
    std::vector<DocumentSection> _sections;
};

}  // namespace quillon
