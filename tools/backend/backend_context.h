// BackendContext: what a route area may use besides the request: the data store, the settings,
// and (for the control area) the scripts and the request log.
//
// Built by StandInBackend, which owns every member and outlives the routes; route areas capture
// a reference to it when they register. Used on the backend's one thread.
#pragma once

#include <functional>

namespace quillon::backend {

class MeetingStreams;
class MemoryStore;
class RequestLog;
class ScriptBook;
struct BackendSettings;

struct BackendContext {
    MemoryStore& store;
    BackendSettings& settings;
    ScriptBook& scripts;
    RequestLog& log;
    // Forgets scripts, log and data and restores the starting settings (StandInBackend::reset).
    std::function<void()> reset;
    // The live meeting streams with their script and connection log.
    MeetingStreams& meetingStreams;
};

}  // namespace quillon::backend
