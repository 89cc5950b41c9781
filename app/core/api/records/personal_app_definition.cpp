/*
 * Carries a user's tool from the backend's JSON to the wizard and back. fromStored starts from a
 * new tool's values and overwrites what it can read, choicesWith widens a choice table so that an
 * unusual stored value can still be shown, and toJson writes the edited result. The tables are not
 * used to validate: neither fromStored nor toJson compares a value with them.
 */
#include "app/core/api/records/personal_app_definition.h"

#include "app/core/api/records/lenient_reading.h"

namespace quillon {

namespace {

// A stored tool comes from the backend, and a wrongly typed member must not keep the user from
// opening the tool to mend it.
QString choiceOf(const Json& tool, const char* key, const QString& fallback) {
    // Only empty text gives way to the fallback; a value outside the choice table passes through.
    const QString value = lenientText(tool, key);
    return value.isEmpty() ? fallback : value;
}

// A stored false is kept, because value_or replaces only an absent flag.
bool flagOf(const Json& tool, const char* key, bool fallback) { return lenientFlag(tool, key).value_or(fallback); }

}  // namespace

// The first entry is also the initial value of `category`, and the same holds for the icon, input
// type, output type and length tables. Changing one without the other would give a new tool a
// different value from the first choice. The list is built on the first call and shared by
// reference afterwards.
const QStringList& PersonalAppDefinition::categories() {
    static const QStringList values = {QStringLiteral("personal"), QStringLiteral("writing"),
                                       QStringLiteral("email"),    QStringLiteral("documents"),
                                       QStringLiteral("meetings"), QStringLiteral("data"),
                                       QStringLiteral("tasks")};
    return values;
}

const QStringList& PersonalAppDefinition::icons() {
    static const QStringList values = {QStringLiteral("star"),        QStringLiteral("edit"),
                                       QStringLiteral("mail"),        QStringLiteral("description"),
                                       QStringLiteral("table"),       QStringLiteral("task"),
                                       QStringLiteral("groups"),      QStringLiteral("bolt")};
    return values;
}

const QStringList& PersonalAppDefinition::inputTypes() {
    static const QStringList values = {QStringLiteral("selection"), QStringLiteral("text"), QStringLiteral("notes")};
    return values;
}

const QStringList& PersonalAppDefinition::outputTypes() {
    static const QStringList values = {QStringLiteral("markdown"), QStringLiteral("text")};
    return values;
}

const QStringList& PersonalAppDefinition::lengths() {
    // The empty first entry is a real choice, which is why fromStored reads the length with
    // lenientText and not with choiceOf.
    static const QStringList values = {QString(), QStringLiteral("short"), QStringLiteral("medium"),
                                       QStringLiteral("long")};
    return values;
}

const std::vector<std::int64_t>& PersonalAppDefinition::maxTokenChoices() {
    // Contains kDefaultMaxTokens, so a new tool's 800 is among the choices.
    static const std::vector<std::int64_t> values = {256, 800, 1600};
    return values;
}

PersonalAppDefinition PersonalAppDefinition::fromStored(const Json& tool) {
    // Stays unmodified as the source of fallbacks, which keeps the defaults in the struct's
    // initializers alone.
    const PersonalAppDefinition fresh;
    PersonalAppDefinition d;
    d.name = lenientText(tool, "name");
    d.description = lenientText(tool, "description");
    d.category = choiceOf(tool, "category", fresh.category);
    d.icon = choiceOf(tool, "icon", fresh.icon);
    d.systemInstruction = lenientText(tool, "system_instruction");
    d.inputType = choiceOf(tool, "input_type", fresh.inputType);
    d.outputType = choiceOf(tool, "output_type", fresh.outputType);
    d.tone = lenientText(tool, "tone");
    d.length = lenientText(tool, "length");
    d.model = lenientText(tool, "model");
    if (tool.is_object()) {
        const auto temperature = tool.find("temperature");
        // Copies the JSON number itself and not a double, so a stored integer 1 is sent back as 1
        // and not as 1.0.
        if (temperature != tool.end() && temperature->is_number()) d.temperature = *temperature;
        const auto maxTokens = tool.find("max_tokens");
        // A real is refused even when whole: 1600.0 leaves the default 800. No range is applied,
        // so 5000 is kept as it is.
        if (maxTokens != tool.end() && maxTokens->is_number_integer()) d.maxTokens = maxTokens->get<std::int64_t>();
    }
    d.allowCopy = flagOf(tool, "allow_copy", fresh.allowCopy);
    d.allowInsert = flagOf(tool, "allow_insert", fresh.allowInsert);
    d.allowExport = flagOf(tool, "allow_export", fresh.allowExport);
    return d;
}

Json PersonalAppDefinition::toJson() const {
    // Trims only the ends, and is used for the fields a user types freely; choice values are
    // written exactly as held, so a stored one goes back unchanged.
    const auto trimmedText = [](const QString& text) { return toUtf8(text.trimmed()); };
    Json d = Json::object();
    d["name"] = trimmedText(name);
    d["description"] = trimmedText(description);
    d["category"] = toUtf8(category);
    d["icon"] = toUtf8(icon);
    d["system_instruction"] = trimmedText(systemInstruction);
    d["input_type"] = toUtf8(inputType);
    d["output_type"] = toUtf8(outputType);
    d["tone"] = trimmedText(tone);
    d["length"] = toUtf8(length);
    d["model"] = trimmedText(model);
    // The field can hold any JSON value, so a non-number is replaced here to keep the sent member
    // numeric.
    d["temperature"] = temperature.is_number() ? temperature : Json(kDefaultTemperature);
    d["max_tokens"] = maxTokens;
    d["allow_copy"] = allowCopy;
    d["allow_insert"] = allowInsert;
    d["allow_export"] = allowExport;
    return d;
}

QStringList choicesWith(const QStringList& table, const QString& stored) {
    // Works on a copy because the table passed in may be one of the shared static lists.
    QStringList values = table;
    // The match is exact, so "Email" is added beside "email". With the output types, a stored
    // "html" gives markdown, text, html; an empty length is already in its table and is not added
    // twice.
    if (!values.contains(stored)) values.push_back(stored);
    return values;
}

}  // namespace quillon
