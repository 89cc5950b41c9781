/*
 * Reads a tool definition leniently into the texts an editor shows. Texts and numbers both pass
 * through textOrEmpty, so a member of an unexpected type does not make the reading fail.
 */
#include "app/core/api/records/catalog_lab_tool.h"

#include "app/core/api/records/record_reading.h"

#include <string_view>

namespace quillon {

namespace {

std::string textOrEmpty(const Json& object, std::string_view key) {
    if (!object.is_object()) return {};
    return textFormMember(object, key).value_or("");
}

// A number the editor shows: the default when the member is missing, empty when it is null.
std::string numberText(const Json& llm, std::string_view key, std::string_view fallback) {
    if (!llm.contains(key)) return std::string(fallback);
    return textOrEmpty(llm, key);
}

}  // namespace

CatalogLabTool CatalogLabTool::fromJson(const Json& object) {
    CatalogLabTool tool;
    tool._name = textOrEmpty(object, "name");
    tool._description = textOrEmpty(object, "description");
    tool._systemInstruction = textOrEmpty(object, "system_instruction");
    tool._userPromptTemplate = textOrEmpty(object, "user_prompt_template");
    const auto llmIt = object.find("llm");
    // Anything but an object in "llm" becomes an empty one, so both defaults apply. With only a
    // null "temperature" inside, the temperature is empty and the token limit is "1024".
    const Json llm = llmIt != object.end() && llmIt->is_object() ? *llmIt : Json::object();
    tool._temperature = numberText(llm, "temperature", "0.2");
    tool._maxTokens = numberText(llm, "max_tokens", "1024");
    const auto enabledIt = object.find("enabled");
    // The type test comes before get<bool>(), which would throw on a value such as 0 or "false";
    // those count as enabled.
    tool._enabled = enabledIt == object.end() || !enabledIt->is_boolean() || enabledIt->get<bool>();
    if (const auto it = object.find("options"); it != object.end() && it->is_array()) {
        for (const Json& option : *it) {
            if (option.is_object()) tool._options.push_back(option);
        }
    }
    return tool;
}

}  // namespace quillon
