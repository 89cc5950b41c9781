// AssistantResult: the office assistant's reply (runAssistant): the text to preview and the
// pieces of information the assistant found missing.
//
// Immutable; made only by fromJson; owned by the office assistant panel. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <string>
#include <vector>

namespace quillon {

class AssistantResult {
public:
    // Throws JsonTypeError when a member has the wrong type.
    static AssistantResult fromJson(const Json& object);

    const std::string& previewText() const { return _previewText; }
    const std::vector<std::string>& missing() const { return _missing; }

private:
    AssistantResult() = default;

    std::string _previewText;
    std::vector<std::string> _missing;
};

}  // namespace quillon
