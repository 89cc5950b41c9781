// DocumentSection: one named part of a document's text, as the reader split it.
//
// Immutable; made only by fromJson (inside DocumentTextResult); owned by that result. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <cstdint>
#include <string>

namespace quillon {

class DocumentSection {
public:
    // Throws JsonTypeError when a member has the wrong type.
    static DocumentSection fromJson(const Json& object);

    const std::string& name() const { return _name; }
    const std::string& text() const { return _text; }
    // UTF-16 code units, as the backend counts them; the text's length when it sent none.
    std::int64_t charCount() const { return _charCount; }

private:
    DocumentSection() = default;

    std::string _name;
    std::string _text;
    std::int64_t _charCount = 0;
};

}  // namespace quillon
