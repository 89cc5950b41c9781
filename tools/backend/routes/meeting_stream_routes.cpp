// The live stream of a meeting recording and its controls for tests in another process.
//
//   WebSocket /api/v1/meetings/{id}/stream: binary PCM up, JSON text frames both ways
//   (MeetingStreams tells what the server does)
//   POST   /__control/meeting-stream {script}  -> 204, applies to the streams opened after it
//   GET    /__control/meeting-stream           -> {"connections": [...], "open": n}
//   DELETE /__control/meeting-stream           -> 204, the script and the log forgotten
#include "tools/backend/backend_context.h"
#include "tools/backend/meeting_streams.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/route_areas.h"

namespace quillon::backend {

void registerMeetingStreamRoutes(Router& router, BackendContext& context) {
    router.webSocket(QStringLiteral("/api/v1/meetings/{id}/stream"),
                     [&context](QWebSocket* socket, const Request& request) {
                         context.meetingStreams.accept(socket, request);
                     });

    router.post(QStringLiteral("/__control/meeting-stream"), [&context](const Request& request) {
        context.meetingStreams.setScript(MeetingStreamScript::fromJson(request.jsonObject()));
        return Response::empty();
    });
    router.get(QStringLiteral("/__control/meeting-stream"), [&context](const Request&) {
        return Response::json(context.meetingStreams.toJson());
    });
    router.del(QStringLiteral("/__control/meeting-stream"), [&context](const Request&) {
        context.meetingStreams.reset();
        return Response::empty();
    });
}

}  // namespace quillon::backend
