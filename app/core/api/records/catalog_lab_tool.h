// CatalogLabTool: one built-in tool's definition as the catalog lab opens it into its editor.
//
// Members are read in their text form; a missing or null text reads as empty. The numbers are
// kept as the texts the editor shows: a missing "temperature" or "max_tokens" in "llm" reads as
// the lab's default ("0.2", "1024"), a null one as empty. `enabled` is false only for the JSON
// value false; `options` holds the entries of "options" that are objects, sent back unchanged by
// a save. Immutable; made only by fromJson; owned by whoever received it. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <string>

namespace quillon {

class CatalogLabTool {
public:
    // Never throws for the shape of `object`; an object is expected.
    static CatalogLabTool fromJson(const Json& object);

    const std::string& name() const { return _name; }
    const std::string& description() const { return _description; }
    const std::string& systemInstruction() const { return _systemInstruction; }
    const std::string& userPromptTemplate() const { return _userPromptTemplate; }
    const std::string& temperature() const { return _temperature; }
    const std::string& maxTokens() const { return _maxTokens; }
    bool enabled() const { return _enabled; }
    const Json& options() const { return _options; }

private:
    CatalogLabTool() = default;

    std::string _name;
    std::string _description;
    std::string _systemInstruction;
    std::string _userPromptTemplate;
    std::string _temperature;
    std::string _maxTokens;
    bool _enabled = true;
    Json _options = Json::array();
};

}  // namespace quillon
