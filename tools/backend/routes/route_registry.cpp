#include "tools/backend/routes/route_areas.h"
#include "tools/backend/routes/tool_run_routes.h"

namespace quillon::backend {

void registerAllRoutes(Router& router, BackendContext& context) {
    registerSystemRoutes(router, context);
    registerAppsRoutes(router, context);
    registerToolRunRoutes(router, context);
    registerControlRoutes(router, context);
}

}  // namespace quillon::backend
