// Downloads of stored files: uploads and the data files the routes produce.
//
//   GET /api/v1/files/{id} -> the bytes, with the file's Content-Type and Content-Disposition
//
// Documents and presentations have download routes of their own (documents_routes.cpp,
// presentations_routes.cpp); an id of theirs is not found here.
#include "tools/backend/backend_context.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/route_areas.h"
#include "tools/backend/routes/route_helpers.h"

namespace quillon::backend {

void registerFilesRoutes(Router& router, BackendContext& context) {
    router.get(QStringLiteral("/api/v1/files/{id}"), [&context](const Request& request) {
        return fileDownload(
            requireFile(context.store, request.installKey(), pathId(request), FileFamily::file));
    });
}

}  // namespace quillon::backend
