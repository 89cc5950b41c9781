/*
 * Builds the body of a save with every field present, so untouched defaults such as an empty
 * options array are sent too.
 */
#include "app/core/api/records/catalog_lab_edit.h"

namespace quillon {

Json CatalogLabEdit::toJson() const {
    Json body = Json::object();
    body["name"] = name;
    body["description"] = description;
    body["system_instruction"] = systemInstruction;
    body["user_prompt_template"] = userPromptTemplate;
    body["temperature"] = temperature;
    body["max_tokens"] = maxTokens;
    body["enabled"] = enabled;
    body["options"] = options;
    return body;
}

}  // namespace quillon
