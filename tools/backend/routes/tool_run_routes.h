// Tool runs of the stand-in backend: the whole-result run, the streamed run and its cancel.
//
//   POST /api/v1/apps/{appId}/execute         {"inputs": {...}} -> the whole result
//   POST /api/v1/apps/{appId}/execute/stream  {"inputs": {...}} -> server-sent events: one
//        "delta" per word of the result, then "result"; every event carries the run's "run_id"
//   POST /api/v1/runs/{runId}/cancel          -> {"cancelled": true} while the run streams
//
// The whole result comes from the app dispatch table (routes/app_dispatch.h): the tool's
// behaviour, else the generic answer whose first line is the app id in brackets, then "text",
// else "question", so tests can predict it; the streamed result is that first line. Pacing, stalls, resets and scripted events come from the script book,
// which applies before these routes. Errors use the backend's shape {"error": {"code",
// "message"}}. Registered once per StandInBackend, on its thread.
#pragma once

namespace quillon::backend {

class Router;
struct BackendContext;

void registerToolRunRoutes(Router& router, BackendContext& context);

}  // namespace quillon::backend
