// StoredUpload: a file the backend has taken in (importAnalysis), named by its id.
//
// Immutable; made only by fromJson; owned by the workspace that uploaded the file. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <string>

namespace quillon {

class StoredUpload {
public:
    // Throws JsonTypeError when a member has the wrong type.
    static StoredUpload fromJson(const Json& object);

    const std::string& id() const { return _id; }
    const std::string& filename() const { return _filename; }

private:
    StoredUpload() = default;

    std::string _id;
    std::string _filename;
};

}  // namespace quillon
