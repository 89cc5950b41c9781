/*
 * Sends the literature corpus's two requests, index and cancel, through one shared client. The
 * member functions hand a copy of the client to a file-local coroutine, which awaits the request.
 * Indexing reads the reply into a record and lets the client's exceptions through, while a cancel
 * ignores the reply and swallows what its request throws.
 */
#include "app/core/api/literature_api.h"

#include "app/core/api/api_client.h"
#include "app/core/kit/text.h"

#include <utility>

namespace quillon {

namespace {

// The task's argument keeps the client; the awaits hold only a plain pointer.
QCoro::Task<std::optional<LiteratureCorpusReply>> indexTask(std::shared_ptr<BrindlexApi> api, Json body) {
    BrindlexApi* client = api.get();
    std::string path = kLiteratureCorpusPath;
    std::string method = "POST";
    std::optional<Json> sent(std::move(body));
    const std::optional<Json> answer = co_await client->literatureApi(std::move(path), std::move(method), std::move(sent));
    if (!answer || !answer->is_object()) co_return std::nullopt;
    co_return readLiteratureCorpusReply(*answer);
}

QCoro::Task<> cancelTask(std::shared_ptr<BrindlexApi> api, QString corpusId) {
    std::optional<std::string> path = literatureCorpusCancelPath(corpusId);
    // The path is settled before the client is touched, so a refused id ends the task without a
    // request.
    if (!path || !api) co_return;
    BrindlexApi* client = api.get();
    std::string method = "POST";
    try {
        co_await client->literatureApi(std::move(*path), std::move(method), std::nullopt);
    } catch (...) {
        // A failed cancel is silent by design (see the header).
    }
}

}  // namespace

Json literatureCorpusBody(const std::vector<QString>& uploadIds, const QString& pasted) {
    Json ids = Json::array();
    for (const QString& id : uploadIds) ids.push_back(id.toStdString());
    Json body = Json::object();
    body["file_ids"] = std::move(ids);
    body["text"] = trimWhiteSpace(pasted).toStdString();
    return body;
}

std::optional<std::string> literatureCorpusCancelPath(const QString& corpusId) {
    // Dots survive percent-encoding, and URL resolution would fold them: "/corpus/../cancel" names
    // "/cancel", not a corpus.
    if (corpusId.isEmpty() || corpusId == u"." || corpusId == u"..") return std::nullopt;
    return std::string(kLiteratureCorpusPath) + "/" + ApiClient::pathSegment(corpusId.toStdString()) + "/cancel";
}

LiteratureApi::LiteratureApi(std::shared_ptr<BrindlexApi> api) : _api(std::move(api)) {}

QCoro::Task<std::optional<LiteratureCorpusReply>> LiteratureApi::indexCorpus(std::vector<QString> uploadIds,
                                                                             QString pasted) const {
    // Not a coroutine itself: the body is built before the call returns, so the task refers
    // neither to the parameters nor to this object.
    return indexTask(_api, literatureCorpusBody(uploadIds, pasted));
}

QCoro::Task<> LiteratureApi::cancelCorpus(QString corpusId) const { return cancelTask(_api, std::move(corpusId)); }

}  // namespace quillon
