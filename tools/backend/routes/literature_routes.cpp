// Literature corpora: a set of uploaded papers and pasted text indexed as one collection that
// the literature tools then run against.
//
//   POST   /api/v1/literature/corpus {"file_ids": [...], "text"} -> 201 {"corpus_id", "id",
//          "status": "indexed", "document_count", "file_ids", "filenames", "has_text",
//          "char_count", "chunk_count", "created_at"}
//   GET    /api/v1/literature/corpus             -> {"corpora": [corpus, ...]}
//   GET    /api/v1/literature/corpus/{id}        -> corpus
//   DELETE /api/v1/literature/corpus/{id}        -> 204
//   POST   /api/v1/literature/corpus/{id}/cancel -> {"corpus_id", "cancelled", "status"}
//
// Indexing is immediate here, so a cancel only marks the corpus cancelled ("cancelled" says
// whether it was not already); a tool run that names a cancelled corpus is then refused with 409
// "corpus_cancelled" (routes/app_dispatch.cpp), so a cancel sent to the wrong corpus shows.
// Corpora are kept per install key; the papers are uploads, found
// by id as the files area finds them.
#include "tools/backend/backend_context.h"
#include "tools/backend/memory_store.h"
#include "tools/backend/route_error.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/route_areas.h"
#include "tools/backend/routes/route_helpers.h"

namespace quillon::backend {

namespace {

// Roughly a page of text per chunk, as an index would cut it.
constexpr int kChunkChars = 2000;

Json& corpora(BackendContext& context, const Request& request) {
    Json& area = context.store.area(request.installKey(), "literature");
    if (!area.contains("corpora")) area["corpora"] = Json::object();
    return area["corpora"];
}

Json& requireCorpus(BackendContext& context, const Request& request) {
    Json& all = corpora(context, request);
    const std::string id = pathId(request);
    const auto it = all.find(id);
    if (it == all.end()) notFound("corpus", id);
    return *it;
}

int chunks(qsizetype chars) {
    return static_cast<int>(chars / kChunkChars) + 1;
}

}  // namespace

void registerLiteratureRoutes(Router& router, BackendContext& context) {
    router.post(QStringLiteral("/api/v1/literature/corpus"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        const std::vector<std::string> fileIds = textListMember(body, "file_ids");
        const QString text = fromStd(trimmed(textMember(body, "text")));
        if (fileIds.empty() && text.isEmpty()) {
            throw RouteError(422, "validation_error", "Upload papers or paste text first.");
        }
        Json filenames = Json::array();
        qsizetype chars = text.size();
        int chunkCount = text.isEmpty() ? 0 : chunks(text.size());
        for (const std::string& id : fileIds) {
            const StoredFile file = requireFile(context.store, request.installKey(), id, FileFamily::file);
            const qsizetype size = readableText(file).size();
            filenames.push_back(toStd(file.filename));
            chars += size;
            chunkCount += chunks(size);
        }
        Json corpus;
        corpus["corpus_id"] = context.store.newId("corpus");
        corpus["id"] = corpus["corpus_id"];
        corpus["status"] = "indexed";
        corpus["document_count"] = fileIds.size() + (text.isEmpty() ? 0 : 1);
        corpus["file_ids"] = fileIds;
        corpus["filenames"] = std::move(filenames);
        corpus["has_text"] = !text.isEmpty();
        corpus["char_count"] = chars;
        corpus["chunk_count"] = chunkCount;
        corpus["created_at"] = nowIso();
        const std::string id = corpus["corpus_id"];
        corpora(context, request)[id] = corpus;
        return Response::json(201, corpus);
    });

    router.get(QStringLiteral("/api/v1/literature/corpus"), [&context](const Request& request) {
        Json list = Json::array();
        for (const auto& [id, corpus] : corpora(context, request).items()) list.push_back(corpus);
        Json out;
        out["corpora"] = std::move(list);
        return Response::json(out);
    });

    router.get(QStringLiteral("/api/v1/literature/corpus/{id}"), [&context](const Request& request) {
        return Response::json(requireCorpus(context, request));
    });

    router.del(QStringLiteral("/api/v1/literature/corpus/{id}"), [&context](const Request& request) {
        requireCorpus(context, request);
        corpora(context, request).erase(pathId(request));
        return Response::empty();
    });

    router.post(QStringLiteral("/api/v1/literature/corpus/{id}/cancel"), [&context](const Request& request) {
        Json& corpus = requireCorpus(context, request);
        const bool wasCancelled = corpus.value("status", std::string()) == "cancelled";
        corpus["status"] = "cancelled";
        Json out;
        out["corpus_id"] = corpus["corpus_id"];
        out["cancelled"] = !wasCancelled;
        out["status"] = "cancelled";
        return Response::json(out);
    });
}

}  // namespace quillon::backend
