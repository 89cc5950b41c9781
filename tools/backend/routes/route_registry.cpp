/*
 * Hands one router and one context to the registration function of each route area, one call after
 * another, and returns nothing. The functions are declared in the two route headers included here,
 * so adding an area takes a declaration there as well as a call in this list.
 */
#include "tools/backend/routes/route_areas.h"
#include "tools/backend/routes/tool_run_routes.h"

namespace quillon::backend {

void registerAllRoutes(Router& router, BackendContext& context) {
    registerSystemRoutes(router, context);
    registerAppsRoutes(router, context);
    registerToolRunRoutes(router, context);
    registerFilesRoutes(router, context);
    registerReaderRoutes(router, context);
    registerDocumentsRoutes(router, context);
    registerPresentationsRoutes(router, context);
    registerAssistantsRoutes(router, context);
    registerPersonalAppsRoutes(router, context);
    registerMeetingsRoutes(router, context);
    registerMeetingStreamRoutes(router, context);
    registerLiteratureRoutes(router, context);
    registerResearchProjectsRoutes(router, context);
    registerSheetsRoutes(router, context);
    registerCatalogLabRoutes(router, context);
    registerUsageMeterRoutes(router, context);
    registerControlRoutes(router, context);
}

}  // namespace quillon::backend
