// CatalogLabEdit: what a save of the catalog lab's editor sends for one tool: the texts as typed
// (trimmed by the editor), the numbers already checked, and the options the tool was opened with.
// A plain value; UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <string>

namespace quillon {

struct CatalogLabEdit {
    std::string name;
    std::string description;
    std::string systemInstruction;
    std::string userPromptTemplate;
    double temperature = 0;
    long long maxTokens = 0;
    bool enabled = true;
    Json options = Json::array();

    // The body of the save request.
    Json toJson() const;
};

}  // namespace quillon
