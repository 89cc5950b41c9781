// PresentationDraft: a drafted slide outline (draftPresentation) with its title, slide count
// and a note.
//
// Immutable; made only by fromJson; owned by the presentation studio. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <cstdint>
#include <string>

namespace quillon {

class PresentationDraft {
public:
    // Throws JsonTypeError when a member has the wrong type ("slide_count": 7.0 included).
    static PresentationDraft fromJson(const Json& object);

    const std::string& title() const { return _title; }
    const std::string& outlineText() const { return _outlineText; }
    std::int64_t slideCount() const { return _slideCount; }
    const std::string& note() const { return _note; }

private:
    PresentationDraft() = default;

    std::string _title;
    std::string _outlineText;
    std::int64_t _slideCount = 0;
    std::string _note;
};

}  // namespace quillon
