// Personal apps: the tools a user defines, kept per install key and per "user_id" (every request
// names the user in its query; without one it is refused).
//
//   GET    /api/v1/personal-apps                -> {"apps": [{"id", "name", "description",
//          "category", "icon", "enabled", "allow_copy", "allow_insert", "allow_export",
//          "version", "updated_at"}]}
//   POST   /api/v1/personal-apps {definition}   -> 201 tool ("enabled": false in the body makes
//          it disabled from the start)
//   POST   /api/v1/personal-apps/preview {"tool": definition, "text"} -> {"output_text", "message"}
//   POST   /api/v1/personal-apps/import {definition} -> 201 tool (unknown members are ignored)
//   GET    /api/v1/personal-apps/{id}           -> tool
//   PUT    /api/v1/personal-apps/{id} {definition} -> tool, its version one higher
//   DELETE /api/v1/personal-apps/{id}           -> 204
//   POST   /api/v1/personal-apps/{id}/duplicate -> 201 the copy, named "<name> (copy)"
//   POST   /api/v1/personal-apps/{id}/enable | /disable -> tool
//   POST   /api/v1/personal-apps/{id}/execute {"text"} -> {"app_id", "output_text", "message",
//          "allow_copy", "allow_insert", "allow_export", "used_llm": false}; 409 while disabled
//   GET    /api/v1/personal-apps/{id}/versions  -> {"versions": [{"version", "snapshot", "created_at"}]}
//   GET    /api/v1/personal-apps/{id}/export    -> the shareable definition: "schema",
//          "schema_version" and the fifteen definition members, no id, owner or user
//
// A definition has the members name, description, category, icon, system_instruction,
// input_type, output_type, tone, length, model, temperature, max_tokens, allow_copy,
// allow_insert and allow_export; missing ones take a new tool's defaults, choices outside their
// lists are refused with 422. A tool is the definition plus "id", "enabled", "version",
// "created_at" and "updated_at". The run applies the definition to the text without a model.
#include "tools/backend/backend_context.h"
#include "tools/backend/memory_store.h"
#include "tools/backend/route_error.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/route_areas.h"
#include "tools/backend/routes/route_helpers.h"

#include <algorithm>

namespace quillon::backend {

namespace {

constexpr double kDefaultTemperature = 0.2;
constexpr int kDefaultMaxTokens = 800;
constexpr int kMaxTokensLimit = 8000;
constexpr int kShortSentences = 2;

const char* const kDefinitionKeys[] = {
    "name",        "description", "category",   "icon",         "system_instruction",
    "input_type",  "output_type", "tone",       "length",       "model",
    "temperature", "max_tokens",  "allow_copy", "allow_insert", "allow_export",
};

std::string choice(const Json& body, const char* key, std::initializer_list<const char*> choices) {
    const std::string value = textMember(body, key, *choices.begin());
    if (std::none_of(choices.begin(), choices.end(), [&](const char* c) { return value == c; })) {
        std::string list;
        for (const char* c : choices) list += (list.empty() ? "" : ", ") + std::string(*c ? c : "\"\"");
        throw RouteError(422, "validation_error", std::string(key) + " must be one of " + list + ".");
    }
    return value;
}

// The fifteen members, checked, in their order; `requireName` for tools that are kept.
Json definitionFrom(const Json& body, bool requireName) {
    Json d;
    d["name"] = requireName ? requiredText(body, "name") : trimmed(textMember(body, "name"));
    d["description"] = trimmed(textMember(body, "description"));
    d["category"] =
        choice(body, "category", {"personal", "writing", "email", "documents", "meetings", "data", "tasks"});
    d["icon"] =
        choice(body, "icon", {"star", "edit", "mail", "description", "table", "task", "groups", "bolt"});
    d["system_instruction"] = trimmed(textMember(body, "system_instruction"));
    d["input_type"] = choice(body, "input_type", {"selection", "text", "notes"});
    d["output_type"] = choice(body, "output_type", {"markdown", "text"});
    d["tone"] = trimmed(textMember(body, "tone"));
    d["length"] = choice(body, "length", {"", "short", "medium", "long"});
    d["model"] = trimmed(textMember(body, "model"));
    const auto temperature = body.find("temperature");
    if (temperature == body.end() || temperature->is_null()) {
        d["temperature"] = kDefaultTemperature;
    } else if (!temperature->is_number() || temperature->get<double>() < 0.0 ||
               temperature->get<double>() > 2.0) {
        throw RouteError(422, "validation_error", "temperature must be a number from 0 to 2.");
    } else {
        d["temperature"] = temperature->get<double>();
    }
    const auto maxTokens = body.find("max_tokens");
    if (maxTokens == body.end() || maxTokens->is_null()) {
        d["max_tokens"] = kDefaultMaxTokens;
    } else if (!maxTokens->is_number_integer() || maxTokens->get<qint64>() < 1 ||
               maxTokens->get<qint64>() > kMaxTokensLimit) {
        throw RouteError(422, "validation_error", "max_tokens must be a whole number from 1 to 8000.");
    } else {
        d["max_tokens"] = maxTokens->get<qint64>();
    }
    d["allow_copy"] = boolMember(body, "allow_copy", true);
    d["allow_insert"] = boolMember(body, "allow_insert", false);
    d["allow_export"] = boolMember(body, "allow_export", false);
    return d;
}

Json definitionOf(const Json& tool) {
    Json d;
    for (const char* key : kDefinitionKeys) d[key] = tool[key];
    return d;
}

std::string userOf(const Request& request) {
    const QString user = request.queryValue(QStringLiteral("user_id")).value_or(QString()).trimmed();
    if (user.isEmpty()) throw RouteError(422, "validation_error", "user_id is required.");
    return toStd(user);
}

Json& userApps(BackendContext& context, const Request& request) {
    Json& users = context.store.area(request.installKey(), "personal_apps")["users"];
    Json& apps = users[userOf(request)]["apps"];
    if (apps.is_null()) apps = Json::object();
    return apps;
}

Json& requireApp(BackendContext& context, const Request& request) {
    Json& apps = userApps(context, request);
    const std::string id = pathId(request);
    const auto it = apps.find(id);
    if (it == apps.end()) notFound("personal app", id);
    return *it;
}

Json snapshot(const Json& tool) {
    Json v;
    v["version"] = tool["version"];
    v["snapshot"] = definitionOf(tool);
    v["created_at"] = tool["updated_at"];
    return v;
}

Json& addApp(BackendContext& context, const Request& request, const Json& definition) {
    Json tool;
    tool["id"] = context.store.newId("papp");
    for (const auto& [key, value] : definition.items()) tool[key] = value;
    tool["enabled"] = true;
    tool["version"] = 1;
    tool["created_at"] = nowIso();
    tool["updated_at"] = tool["created_at"];
    tool["versions"] = Json::array({snapshot(tool)});
    Json& apps = userApps(context, request);
    const std::string id = tool["id"];
    apps[id] = std::move(tool);
    return apps[id];
}

// The tool as it is answered: everything but the version history.
Json publicTool(const Json& tool) {
    Json out = tool;
    out.erase("versions");
    return out;
}

Json runOutput(const Json& definition, const QString& text) {
    const QString name = fromStd(definition.value("name", std::string()));
    Json out;
    if (text.trimmed().isEmpty()) {
        out["output_text"] = "";
        out["message"] = "Add some text for this tool to work on.";
        return out;
    }
    QString result = definition.value("length", std::string()) == "short"
                         ? sentences(text, kShortSentences).join(u' ')
                         : text.trimmed();
    const QString tone = fromStd(definition.value("tone", std::string()));
    if (definition.value("output_type", std::string()) == "markdown") {
        QString head = QStringLiteral("**%1**").arg(name.isEmpty() ? QStringLiteral("Tool") : name);
        if (!tone.isEmpty()) head += QStringLiteral("\n\n*Tone: %1*").arg(tone);
        result = head + QStringLiteral("\n\n") + result;
    }
    out["output_text"] = toStd(result);
    out["message"] = toStd(QStringLiteral("Ran on %1 characters.").arg(text.size()));
    return out;
}

}  // namespace

void registerPersonalAppsRoutes(Router& router, BackendContext& context) {
    const QString base = QStringLiteral("/api/v1/personal-apps");

    router.get(base, [&context](const Request& request) {
        Json apps = Json::array();
        for (const auto& [id, tool] : userApps(context, request).items()) {
            Json entry;
            for (const char* key : {"id", "name", "description", "category", "icon", "enabled", "allow_copy",
                                    "allow_insert", "allow_export", "version", "updated_at"}) {
                entry[key] = tool[key];
            }
            apps.push_back(std::move(entry));
        }
        Json out;
        out["apps"] = std::move(apps);
        return Response::json(out);
    });

    router.post(base, [&context](const Request& request) {
        const Json body = request.jsonObject();
        Json& tool = addApp(context, request, definitionFrom(body, true));
        // Tests seed disabled tools in one request.
        const auto enabled = body.find("enabled");
        if (enabled != body.end() && enabled->is_boolean()) tool["enabled"] = enabled->get<bool>();
        return Response::json(201, publicTool(tool));
    });

    router.post(base + QStringLiteral("/import"), [&context](const Request& request) {
        userOf(request);
        // Only the definition is taken: an id, owner or user in the pasted text is ignored.
        return Response::json(
            201, publicTool(addApp(context, request, definitionFrom(request.jsonObject(), true))));
    });

    router.post(base + QStringLiteral("/preview"), [](const Request& request) {
        userOf(request);
        const Json body = request.jsonObject();
        const Json definition = definitionFrom(objectMember(body, "tool"), false);
        return Response::json(runOutput(definition, fromStd(textMember(body, "text"))));
    });

    router.get(base + QStringLiteral("/{id}"), [&context](const Request& request) {
        return Response::json(publicTool(requireApp(context, request)));
    });

    router.put(base + QStringLiteral("/{id}"), [&context](const Request& request) {
        const Json definition = definitionFrom(request.jsonObject(), true);
        Json& tool = requireApp(context, request);
        for (const auto& [key, value] : definition.items()) tool[key] = value;
        tool["version"] = tool.value("version", 1) + 1;
        tool["updated_at"] = nowIso();
        tool["versions"].push_back(snapshot(tool));
        return Response::json(publicTool(tool));
    });

    router.del(base + QStringLiteral("/{id}"), [&context](const Request& request) {
        requireApp(context, request);
        userApps(context, request).erase(pathId(request));
        return Response::empty();
    });

    router.post(base + QStringLiteral("/{id}/duplicate"), [&context](const Request& request) {
        Json definition = definitionOf(requireApp(context, request));
        definition["name"] = definition.value("name", std::string()) + " (copy)";
        return Response::json(201, publicTool(addApp(context, request, definition)));
    });

    for (const bool enable : {true, false}) {
        router.post(base + (enable ? QStringLiteral("/{id}/enable") : QStringLiteral("/{id}/disable")),
                    [&context, enable](const Request& request) {
                        Json& tool = requireApp(context, request);
                        tool["enabled"] = enable;
                        tool["updated_at"] = nowIso();
                        return Response::json(publicTool(tool));
                    });
    }

    router.post(base + QStringLiteral("/{id}/execute"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        const Json& tool = requireApp(context, request);
        if (!tool.value("enabled", true)) {
            throw RouteError(409, "app_disabled", "This tool is turned off. Enable it to run it.");
        }
        Json out;
        out["app_id"] = tool["id"];
        const Json output = runOutput(tool, fromStd(textMember(body, "text")));
        for (const auto& [key, value] : output.items()) out[key] = value;
        out["allow_copy"] = tool["allow_copy"];
        out["allow_insert"] = tool["allow_insert"];
        out["allow_export"] = tool["allow_export"];
        out["used_llm"] = false;
        return Response::json(out);
    });

    router.get(base + QStringLiteral("/{id}/versions"), [&context](const Request& request) {
        Json out;
        out["versions"] = requireApp(context, request)["versions"];
        return Response::json(out);
    });

    router.get(base + QStringLiteral("/{id}/export"), [&context](const Request& request) {
        Json out;
        out["schema"] = "brindlex-tool";
        out["schema_version"] = 1;
        const Json definition = definitionOf(requireApp(context, request));
        for (const auto& [key, value] : definition.items()) out[key] = value;
        return Response::json(out);
    });
}

}  // namespace quillon::backend
