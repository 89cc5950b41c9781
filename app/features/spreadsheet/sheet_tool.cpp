/*
 * Turns one catalogue object into a tool with its options. SheetTool::fromJson reads its own
 * members and passes each option object to SheetToolOption::fromJson; both take text through
 * textOf and lists through listOf. A list of the wrong kind throws out of the whole read, so no
 * partly filled tool is returned.
 */
#include "app/features/spreadsheet/sheet_tool.h"

#include "app/features/spreadsheet/sheet_tools.h"

namespace quillon {

namespace {

// The text form of a member; "" when absent or null.
QString textOf(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return {};
    return toQString(jsonTextForm(*it));
}

// A list member, or none for absent and null; any other kind is a format error.
const Json* listOf(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return nullptr;
    if (!it->is_array()) {
        throw JsonTypeError(std::string("\"") + key + "\" should be a list, not " + jsonTypeName(*it));
    }
    // Points into the caller's json, so it is valid only while that value lives.
    return &*it;
}

}  // namespace

SheetToolOption SheetToolOption::fromJson(const Json& json) {
    SheetToolOption option;
    if (!json.is_object()) return option;
    // Choices come first because the default may be taken from them: ["A", "B"] with no default
    // gives "A", and no choices give an empty text.
    if (const Json* choices = listOf(json, "choices")) {
        for (const Json& choice : *choices) option.choices.append(toQString(jsonTextForm(choice)));
    }
    option.name = textOf(json, "name");
    // A label that is present but empty stays empty; only an absent or null one takes the name.
    const bool hasLabel = json.contains("label") && !json["label"].is_null();
    option.label = hasLabel ? textOf(json, "label") : option.name;
    const bool hasDefault = json.contains("default") && !json["default"].is_null();
    option.defaultValue = hasDefault ? textOf(json, "default") : option.choices.value(0);
    return option;
}

SheetTool SheetTool::fromJson(const Json& json) {
    SheetTool tool;
    if (!json.is_object()) return tool;
    tool.id = textOf(json, "id");
    tool.name = textOf(json, "name");
    tool.description = textOf(json, "description");
    tool.icon = sheetToolIcon(textOf(json, "icon"));
    if (const Json* options = listOf(json, "options")) {
        for (const Json& entry : *options) {
            if (entry.is_object()) tool.options.push_back(SheetToolOption::fromJson(entry));
        }
    }
    // Only a JSON true counts; 1 or "true" reads as false.
    const auto flag = [&json](const char* key) {
        const auto it = json.find(key);
        return it != json.end() && it->is_boolean() && it->get<bool>();
    };
    tool.needsSecondFile = flag("needs_second_file");
    tool.implemented = flag("implemented");
    return tool;
}

}  // namespace quillon
