// Control endpoints, so that a test driving a separate quillon-backend process (UI tests, the
// local run) can script it as in-process tests do through the C++ API. StandInBackend serves
// them to loopback clients only and keeps them out of the log and the scripts.
#include "tools/backend/backend_context.h"
#include "tools/backend/backend_settings.h"
#include "tools/backend/json_text.h"
#include "tools/backend/request_log.h"
#include "tools/backend/route_error.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/route_areas.h"
#include "tools/backend/script_book.h"

namespace quillon::backend {

namespace {

// Registers handlers that let a client change the running backend's script rules, request log and
// settings, and reset it. The handlers share one BackendContext, captured by reference, so it has
// to outlive the router. The two that read a body check its nesting depth before parsing it, then
// build their complete result in locals before they touch the context; a RouteError thrown while
// reading the body therefore leaves the context unchanged. applyFeature is the settings handler's
// merge step: it writes into a copy of the settings and leaves a feature alone when its key is
// absent or null.
void applyFeature(const Json& value, const char* key, BackendSettings::Feature& feature) {
    const auto it = value.find(key);
    if (it == value.end() || it->is_null()) return;
    if (!it->is_object()) throw RouteError(400, "invalid_settings", std::string(key) + " must be an object.");
    if (const auto enabled = it->find("enabled"); enabled != it->end()) {
        if (!enabled->is_boolean()) throw RouteError(400, "invalid_settings", "enabled must be true or false.");
        feature.enabled = enabled->get<bool>();
    }
    if (const auto code = it->find("code"); code != it->end()) {
        if (!code->is_string() && !code->is_null()) {
            throw RouteError(400, "invalid_settings", "code must be a string.");
        }
        // An explicit null clears the code to an empty string, whereas leaving the member out
        // keeps the old one. A null "enabled" gets no such reading and is refused above as not
        // boolean.
        feature.code = code->is_string() ? fromStd(code->get<std::string>()).trimmed() : QString();
    }
}

}  // namespace

void registerControlRoutes(Router& router, BackendContext& context) {
    // One rule, or {"rules": [...]} for several at once (all or none are added).
    router.post(QStringLiteral("/__control/script"), [&context](const Request& request) {
        if (!jsonDepthWithin(request.body)) {
            throw RouteError(400, "invalid_script", "The script nests too deeply.");
        }
        const Json payload = request.jsonObject();
        std::vector<ScriptRule> rules;
        if (const auto list = payload.find("rules"); list != payload.end()) {
            if (!list->is_array()) throw RouteError(400, "invalid_script", "rules must be a list.");
            // Every rule is parsed before the first is added, so a bad third item stops the
            // request with none stored. When "rules" is present, the other members of the payload
            // are ignored.
            for (const auto& item : *list) rules.push_back(ScriptRule::fromJson(item));
        } else {
            rules.push_back(ScriptRule::fromJson(payload));
        }
        // Started as an array so that an empty "rules" list answers [] rather than null.
        Json ids = Json::array();
        for (auto& rule : rules) ids.push_back(context.scripts.add(std::move(rule)));
        Json body;
        body["ids"] = std::move(ids);
        return Response::json(201, body);
    });

    router.del(QStringLiteral("/__control/script"), [&context](const Request&) {
        context.scripts.clear();
        return Response::empty();
    });

    router.del(QStringLiteral("/__control/script/{id}"), [&context](const Request& request) {
        bool ok = false;
        const quint64 id = request.param(QStringLiteral("id")).toULongLong(&ok);
        // The order matters: text that is no unsigned number, such as "abc", never reaches remove,
        // and it gets the same 404 as an unknown id.
        if (!ok || !context.scripts.remove(id)) {
            throw RouteError(404, "not_found", "No such script rule.");
        }
        return Response::empty();
    });

    router.get(QStringLiteral("/__control/log"), [&context](const Request&) {
        return Response::json(context.log.toJson());
    });

    router.del(QStringLiteral("/__control/log"), [&context](const Request&) {
        context.log.clear();
        return Response::empty();
    });

    // {"dev_catalog_lab": {"enabled": true, "code": "..."}, "usage_meter": {...},
    // "llm_not_configured": true}; members left out keep their value.
    router.post(QStringLiteral("/__control/settings"), [&context](const Request& request) {
        if (!jsonDepthWithin(request.body)) {
            throw RouteError(400, "invalid_settings", "The settings nest too deeply.");
        }
        const Json payload = request.jsonObject();
        // The changes go into a copy, so an invalid usage_meter after a valid dev_catalog_lab does
        // not leave half of the request applied.
        BackendSettings next = context.settings;
        applyFeature(payload, "dev_catalog_lab", next.catalogLab);
        applyFeature(payload, "usage_meter", next.usageMeter);
        if (const auto llm = payload.find("llm_not_configured"); llm != payload.end() && !llm->is_null()) {
            if (!llm->is_boolean()) throw RouteError(400, "invalid_settings", "llm_not_configured must be true or false.");
            next.llmNotConfigured = llm->get<bool>();
        }
        context.settings = next;
        return Response::empty();
    });

    router.post(QStringLiteral("/__control/reset"), [&context](const Request&) {
        context.reset();
        return Response::empty();
    });
}

}  // namespace quillon::backend
