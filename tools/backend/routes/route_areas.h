// The route areas of the stand-in backend: one registering function per area, each defined in
// routes/<area>_routes.cpp and called, in order, by registerAllRoutes (routes/route_registry.cpp).
//
// To add an area: write routes/<area>_routes.cpp with a register<Area>Routes function, declare it
// here, and list it in route_registry.cpp. Handlers capture the context by reference; it outlives
// the router. Called once per StandInBackend, on its thread.
#pragma once

namespace quillon::backend {

class Router;
struct BackendContext;

// GET /health, GET /api/v1/status, POST /api/v1/echo.
void registerSystemRoutes(Router& router, BackendContext& context);
// GET /api/v1/apps.
void registerAppsRoutes(Router& router, BackendContext& context);
// /__control/...: scripts, the request log, settings and reset, for tests in other processes.
void registerControlRoutes(Router& router, BackendContext& context);

void registerAllRoutes(Router& router, BackendContext& context);

}  // namespace quillon::backend
