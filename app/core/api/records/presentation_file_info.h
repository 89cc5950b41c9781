// PresentationFileInfo: a rendered slide deck (renderPresentation), fetched with
// downloadPresentation by its id.
//
// Immutable; made only by fromJson; owned by the presentation studio. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <cstdint>
#include <string>

namespace quillon {

class PresentationFileInfo {
public:
    // Throws JsonTypeError when a member has the wrong type.
    static PresentationFileInfo fromJson(const Json& object);

    const std::string& id() const { return _id; }
    std::int64_t slideCount() const { return _slideCount; }

private:
    PresentationFileInfo() = default;

    std::string _id;
    std::int64_t _slideCount = 0;
};

}  // namespace quillon
