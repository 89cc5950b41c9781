// AnalysisResult: the reply of an analysis action (postAnalysis): the text to preview and the
// id and name of the file the backend produced, if any.
//
// Immutable; made only by fromJson; owned by the panel that asked. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <string>

namespace quillon {

class AnalysisResult {
public:
    // Throws JsonTypeError when a member has the wrong type.
    static AnalysisResult fromJson(const Json& object);

    const std::string& previewText() const { return _previewText; }
    const std::string& id() const { return _id; }
    const std::string& filename() const { return _filename; }

private:
    AnalysisResult() = default;

    std::string _previewText;
    std::string _id;
    std::string _filename;
};

}  // namespace quillon
