// The registered tools. Tool runs (execute, the event stream, cancel) belong to this area too.
#include "tools/backend/app_catalog.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/route_areas.h"

namespace quillon::backend {

void registerAppsRoutes(Router& router, BackendContext&) {
    router.get(QStringLiteral("/api/v1/apps"), [](const Request&) {
        Json apps = Json::array();
        for (const CatalogApp& app : AppCatalog::all()) {
            Json item;
            item["id"] = app.id;
            item["name"] = app.name;
            item["description"] = app.description;
            item["implemented"] = app.implemented;
            apps.push_back(std::move(item));
        }
        Json body;
        body["apps"] = std::move(apps);
        return Response::json(body);
    });
}

}  // namespace quillon::backend
