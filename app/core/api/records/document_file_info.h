// DocumentFileInfo: a file the backend rendered (renderDocument, exportAssistant), to be fetched
// with downloadDocument by its id.
//
// Immutable; made only by fromJson; owned by the view that asked. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <string>

namespace quillon {

class DocumentFileInfo {
public:
    // Throws JsonTypeError when a member has the wrong type.
    static DocumentFileInfo fromJson(const Json& object);

    const std::string& id() const { return _id; }
    const std::string& filename() const { return _filename; }

private:
    DocumentFileInfo() = default;

    std::string _id;
    std::string _filename;
};

}  // namespace quillon
