// Health, status and echo: what the client's connectivity check calls.
#include "tools/backend/backend_context.h"
#include "tools/backend/backend_settings.h"
#include "tools/backend/memory_store.h"
#include "tools/backend/route_error.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/route_areas.h"

#include <QDateTime>

namespace quillon::backend {

namespace {

// A feature that is switched off reports code_required as false even if it has a code configured,
// because the && stops before codeRequired() is asked.
Json featureJson(const BackendSettings::Feature& feature) {
    Json out;
    out["enabled"] = feature.enabled;
    out["code_required"] = feature.enabled && feature.codeRequired();
    return out;
}

// ready is true whatever the status, so a caller that wants to tell modules apart has to compare
// the status text.
Json module(const char* id, const char* status) {
    Json out;
    out["id"] = id;
    out["status"] = status;
    out["ready"] = true;
    return out;
}

}  // namespace

// The handlers keep a reference to context and read its settings on each request, so context must
// outlive the routes registered here.
void registerSystemRoutes(Router& router, BackendContext& context) {
    router.get(QStringLiteral("/health"), [&context](const Request&) {
        const BackendSettings& settings = context.settings;
        Json body;
        body["status"] = "ok";
        body["service"] = toStd(settings.service);
        body["version"] = toStd(settings.version);
        body["environment"] = toStd(settings.environment);
        body["checks"]["api"] = "ok";
        body["checks"]["database"] = "ok";
        return Response::json(body);
    });

    router.get(QStringLiteral("/api/v1/status"), [&context](const Request&) {
        const BackendSettings& settings = context.settings;
        Json body;
        body["app"] = toStd(settings.service);
        body["version"] = toStd(settings.version);
        body["environment"] = toStd(settings.environment);
        body["modules"] = Json::array({module("api", "ok"), module("apps", "ok"), module("llm", "stand-in")});
        body["dev_catalog_lab"] = featureJson(settings.catalogLab);
        body["usage_meter"] = featureJson(settings.usageMeter);
        return Response::json(body);
    });

    router.post(QStringLiteral("/api/v1/echo"), [&context](const Request& request) {
        // Held in a named local because the iterators below point into it and are still read while
        // the reply is built.
        const Json payload = request.jsonObject();
        const auto message = payload.find("message");
        // The end check comes first, since an end iterator must not be dereferenced. An empty
        // string passes.
        if (message == payload.end() || !message->is_string()) {
            throw RouteError(422, "validation_error", "message must be a string.");
        }
        const auto client = payload.find("client");
        // client is optional: missing or null is accepted and echoed as "", while a number such as
        // 7 gets a 422.
        if (client != payload.end() && !client->is_null() && !client->is_string()) {
            throw RouteError(422, "validation_error", "client must be a string.");
        }
        Json body;
        body["echoed"] = true;
        body["message"] = *message;
        body["client"] = client != payload.end() && client->is_string() ? *client : Json("");
        body["server_time"] = toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        // Taken after validation, so a rejected request uses up no id.
        body["request_id"] = context.store.newId("req");
        return Response::json(body);
    });
}

}  // namespace quillon::backend
