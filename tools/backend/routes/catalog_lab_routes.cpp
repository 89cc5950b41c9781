// The developer catalog lab: the built-in tool definitions, edited into the backend's local
// registry, reset to the definition in the source, and exported as source text to paste back.
//
//   GET  /api/v1/dev/catalog[?category=]      -> {"apps": [{"id", "name", "description",
//        "category", "enabled", "customised"}], "categories": [...]}
//   GET  /api/v1/dev/catalog/{id}             -> {"id", "name", "description", "category",
//        "system_instruction", "user_prompt_template", "llm": {"temperature", "max_tokens"},
//        "enabled", "options", "customised"}
//   PUT  /api/v1/dev/catalog/{id} {"name", "description", "system_instruction",
//        "user_prompt_template", "temperature", "max_tokens", "enabled", "options"} -> detail
//   POST /api/v1/dev/catalog/{id}/reset       -> the source detail again
//   GET  /api/v1/dev/catalog/{id}/export      -> {"id", "catalog_text"}
//
// Every request needs the lab switched on and, when it has a code, the X-Dev-Catalog-Code
// header (401 missing, 403 wrong; route_helpers.h). The registry is the backend's, not an
// install's: the lab's requests carry no install key.
#include "tools/backend/app_catalog.h"
#include "tools/backend/backend_context.h"
#include "tools/backend/backend_settings.h"
#include "tools/backend/memory_store.h"
#include "tools/backend/route_error.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/route_areas.h"
#include "tools/backend/routes/route_helpers.h"

#include <cmath>
#include <set>

namespace quillon::backend {

namespace {

// Serves the tool definitions with the developer's edits laid over them. detail is the one way to
// read a definition: it returns the stored override when there is one, else the definition
// sourceDetail builds from the catalog. An edit starts from that detail, changes a copy and stores
// the whole of it; a reset erases the override, so the next read falls back to the source. Each
// handler calls checkAccess before anything else.
constexpr double kDefaultTemperature = 0.2;
constexpr int kDefaultMaxTokens = 1024;
// The error text for max_tokens spells this limit out, so the two must change together.
constexpr int kMaxTokensLimit = 32000;

const QByteArray kCodeHeader = "X-Dev-Catalog-Code";

// Returns only when the request may go on; a refusal leaves the handler as an exception. Calling
// it before requireApp means that a caller without the code is not told whether an id exists.
void checkAccess(BackendContext& context, const Request& request) {
    requireAccessCode(request, context.settings.catalogLab, kCodeHeader, "catalog_lab", "catalog lab");
}

// Returns a reference into the store, so assigning or erasing through it changes the registry
// itself. The object is created on first use, which lets callers search and erase without checking
// that it is there.
Json& overrides(BackendContext& context) {
    Json& area = context.store.area(QString(), "dev_catalog");
    if (!area.contains("overrides")) area["overrides"] = Json::object();
    return area["overrides"];
}

// rfind with start position 0 can match only at the beginning, so it is a prefix test:
// "email_draft" gives "email", while "summarize" passes the three tests and ends as "writing".
std::string categoryOf(const std::string& id) {
    if (id.rfind("email_", 0) == 0) return "email";
    if (id.rfind("meeting_", 0) == 0) return "meetings";
    if (id == "ask_ai") return "ask";
    return "writing";
}

// Sets every key that catalogText and the list handler read. Both look keys up without checking
// that they exist, so a key dropped here would break them.
Json sourceDetail(const CatalogApp& app) {
    Json d;
    d["id"] = app.id;
    d["name"] = app.name;
    d["description"] = app.description;
    d["category"] = categoryOf(app.id);
    d["system_instruction"] = "You are the " + app.name + " tool. " + app.description;
    d["user_prompt_template"] = "{text}";
    d["llm"]["temperature"] = kDefaultTemperature;
    d["llm"]["max_tokens"] = kDefaultMaxTokens;
    d["enabled"] = app.implemented;
    // Set even when the tool has no options, so the export prints an empty list and clients find
    // an array.
    d["options"] = Json::array();
    if (app.id == "summarize") {
        d["options"].push_back(Json::parse(
            R"({"name": "length", "label": "Length", "choices": ["short", "medium", "long"], "default": "medium"})"));
    }
    return d;
}

const CatalogApp& requireApp(const Request& request) {
    const std::string id = pathId(request);
    const CatalogApp* app = AppCatalog::find(id);
    // notFound has to leave by an exception, as the next statement dereferences the pointer.
    if (!app) notFound("catalog entry", id);
    return *app;
}

// An override replaces the source definition as a whole, with no merging, so it must be complete.
// "customised" is worked out here from the presence of an override: an edit that changes nothing
// still counts as customised.
Json detail(BackendContext& context, const CatalogApp& app) {
    const Json& edits = overrides(context);
    const auto it = edits.find(app.id);
    Json out = it == edits.end() ? sourceDetail(app) : *it;
    out["customised"] = it != edits.end();
    return out;
}

// Works one character at a time, so the backslashes it adds are not escaped again: say "hi"
// becomes "say \"hi\"". Characters outside the listed cases are copied unchanged.
std::string pythonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

// JSON and Python differ in three words, which is why dump is not used for the whole value: {"a":
// null, "b": true} becomes {"a": None, "b": True}. Nested lists and objects are handled by
// recursion.
std::string pythonLiteral(const Json& value) {
    if (value.is_null()) return "None";
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_string()) return pythonString(value.get<std::string>());
    if (value.is_array()) {
        std::string out = "[";
        // A size above 1 means that something follows the bracket, so the comma goes before each
        // item but the first.
        for (const Json& item : value) out += (out.size() > 1 ? ", " : "") + pythonLiteral(item);
        return out + "]";
    }
    if (value.is_object()) {
        std::string out = "{";
        for (const auto& [key, item] : value.items()) {
            out += (out.size() > 1 ? ", " : "") + pythonString(key) + ": " + pythonLiteral(item);
        }
        return out + "}";
    }
    // Numbers are left at this point, and their JSON spelling is valid Python too.
    return value.dump();
}

// The nested "llm" values come out as plain arguments, and "customised" is left out because it
// describes the registry, not the tool.
std::string catalogText(const Json& d) {
    std::string out = "CatalogApp(\n";
    for (const char* key :
         {"id", "name", "category", "description", "system_instruction", "user_prompt_template"}) {
        out += "    " + std::string(key) + "=" + pythonLiteral(d[key]) + ",\n";
    }
    out += "    temperature=" + pythonLiteral(d["llm"]["temperature"]) + ",\n";
    out += "    max_tokens=" + pythonLiteral(d["llm"]["max_tokens"]) + ",\n";
    out += "    enabled=" + pythonLiteral(d["enabled"]) + ",\n";
    out += "    options=" + pythonLiteral(d["options"]) + ",\n";
    return out + ")\n";
}

}  // namespace

void registerCatalogLabRoutes(Router& router, BackendContext& context) {
    const QString base = QStringLiteral("/api/v1/dev/catalog");

    router.get(base, [&context](const Request& request) {
        checkAccess(context, request);
        const QString wanted = request.queryValue(QStringLiteral("category")).value_or(QString()).trimmed();
        Json apps = Json::array();
        std::set<std::string> categories;
        for (const CatalogApp& app : AppCatalog::all()) {
            const Json d = detail(context, app);
            const std::string category = d["category"];
            // Collected before the filter, so a filtered list still names all the categories. The
            // set removes duplicates and sorts them.
            categories.insert(category);
            // Blank and "all" both mean no filter; an unknown category gives an empty list, not an
            // error.
            if (!wanted.isEmpty() && wanted != u"all" && toStd(wanted) != category) continue;
            Json entry;
            for (const char* key : {"id", "name", "description", "category", "enabled", "customised"})
                entry[key] = d[key];
            apps.push_back(std::move(entry));
        }
        Json out;
        out["apps"] = std::move(apps);
        out["categories"] = categories;
        return Response::json(out);
    });

    router.get(base + QStringLiteral("/{id}"), [&context](const Request& request) {
        checkAccess(context, request);
        return Response::json(detail(context, requireApp(request)));
    });

    router.put(base + QStringLiteral("/{id}"), [&context](const Request& request) {
        checkAccess(context, request);
        const CatalogApp& app = requireApp(request);
        const Json body = request.jsonObject();
        // The edit works on a copy that is stored only at the end, so a request that fails any
        // check leaves the registry as it was.
        Json d = detail(context, app);
        // Derived on each read by detail, so it is not stored.
        d.erase("customised");
        d["name"] = requiredText(body, "name");
        for (const char* key : {"description", "system_instruction", "user_prompt_template"}) {
            d[key] = trimmed(textMember(body, key, d[key].get<std::string>()));
        }
        if (const auto t = body.find("temperature"); t != body.end() && !t->is_null()) {
            // The type test comes first, so get is reached only for numbers. Both ends are
            // allowed: 0 and 2 pass, 2.1 is refused.
            if (!t->is_number() || !std::isfinite(t->get<double>()) || t->get<double>() < 0.0 ||
                t->get<double>() > 2.0) {
                throw RouteError(422, "validation_error", "temperature must be a number from 0 to 2.");
            }
            d["llm"]["temperature"] = t->get<double>();
        }
        if (const auto m = body.find("max_tokens"); m != body.end() && !m->is_null()) {
            // A number written with a fraction is refused even when it is whole: 1024 passes,
            // 1024.0 does not.
            if (!m->is_number_integer() || m->get<qint64>() < 1 || m->get<qint64>() > kMaxTokensLimit) {
                throw RouteError(422, "validation_error",
                                 "max_tokens must be a whole number from 1 to 32000.");
            }
            d["llm"]["max_tokens"] = m->get<qint64>();
        }
        d["enabled"] = boolMember(body, "enabled", d["enabled"].get<bool>());
        // A list that is sent replaces the old one as a whole. An empty list passes the check and
        // clears the options; null or no member keeps them.
        if (const auto o = body.find("options"); o != body.end() && !o->is_null()) {
            if (!o->is_array() ||
                std::any_of(o->begin(), o->end(), [](const Json& item) { return !item.is_object(); })) {
                throw RouteError(422, "validation_error", "options must be a list of objects.");
            }
            d["options"] = *o;
        }
        // Stores the full definition, then answers through detail so that the reply carries
        // "customised" as true.
        overrides(context)[app.id] = d;
        return Response::json(detail(context, app));
    });

    router.post(base + QStringLiteral("/{id}/reset"), [&context](const Request& request) {
        checkAccess(context, request);
        const CatalogApp& app = requireApp(request);
        // Erasing a key that is not there does nothing, so resetting an unedited tool is allowed
        // and returns the source detail.
        overrides(context).erase(app.id);
        return Response::json(detail(context, app));
    });

    router.get(base + QStringLiteral("/{id}/export"), [&context](const Request& request) {
        checkAccess(context, request);
        const CatalogApp& app = requireApp(request);
        Json out;
        out["id"] = app.id;
        // Goes through detail, so the text shows the edited definition while an override exists.
        out["catalog_text"] = catalogText(detail(context, app));
        return Response::json(out);
    });
}

}  // namespace quillon::backend
