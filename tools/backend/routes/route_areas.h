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
// GET /api/v1/files/{id}: downloads of uploads and produced data files.
void registerFilesRoutes(Router& router, BackendContext& context);
// /api/v1/reader/...: imports, text and the reader operations; /api/v1/tasks/extract, /export.
void registerReaderRoutes(Router& router, BackendContext& context);
// /api/v1/documents/...: draft, combine (multipart), render and the rendered file.
void registerDocumentsRoutes(Router& router, BackendContext& context);
// /api/v1/presentations/...: draft, render and the rendered file.
void registerPresentationsRoutes(Router& router, BackendContext& context);
// /api/v1/assistants/run and /export: the office assistant.
void registerAssistantsRoutes(Router& router, BackendContext& context);
// /api/v1/personal-apps/...: the user's own tools, per install and user_id.
void registerPersonalAppsRoutes(Router& router, BackendContext& context);
// /api/v1/meetings/...: saved meetings, transcripts, notes, documents, export (REST).
void registerMeetingsRoutes(Router& router, BackendContext& context);
// WebSocket /api/v1/meetings/{id}/stream and its script under /__control/meeting-stream.
void registerMeetingStreamRoutes(Router& router, BackendContext& context);
// /api/v1/literature/corpus/...: indexed paper collections.
void registerLiteratureRoutes(Router& router, BackendContext& context);
// /api/v1/research-projects (with or without "/") and below: projects and their records.
void registerResearchProjectsRoutes(Router& router, BackendContext& context);
// /api/v1/sheets/...: import, tool catalogue, inspect, plan and execute.
void registerSheetsRoutes(Router& router, BackendContext& context);
// /api/v1/dev/catalog/...: the developer catalog lab, behind X-Dev-Catalog-Code.
void registerCatalogLabRoutes(Router& router, BackendContext& context);
// GET /api/v1/usage-meter: the owner's usage report, behind X-Usage-Meter-Code.
void registerUsageMeterRoutes(Router& router, BackendContext& context);

void registerAllRoutes(Router& router, BackendContext& context);

}  // namespace quillon::backend
