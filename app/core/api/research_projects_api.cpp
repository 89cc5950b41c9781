/*
 * Builds the JSON body and the path of each research-project request, sends them through call()
 * and reads what comes back. The operations differ in how strict they are about the reply. Loading
 * or creating a project throws unless an object arrives, while saving the framing accepts a reply
 * without one. Attaching a document and adding a note, task or output await the reply only for its
 * failure and drop its content.
 */
#include "app/core/api/research_projects_api.h"

#include "app/core/api/api_client.h"
#include "app/core/api/api_exception.h"
#include "app/core/api/brindlex_api.h"

#include <utility>

namespace quillon {

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

Json requireProject(const std::optional<Json>& reply) {
    // An empty reply and a reply of the wrong JSON type end in the same error.
    if (!reply || !reply->is_object()) throw ApiException(kNoProjectReplyMessage);
    return *reply;
}

}  // namespace

std::string ResearchProjectsApi::projectPath(const QString& id, const char* suffix) {
    // Only the id is encoded. The suffix is appended as it stands, so it must bring its own slash:
    // id p7 with "/notes" gives /api/v1/research-projects/p7/notes.
    return std::string(kProjectsPath) + '/' + ApiClient::pathSegment(utf8(id)) + suffix;
}

QCoro::Task<std::optional<Json>> ResearchProjectsApi::call(std::string path, std::optional<Json> body,
                                                           const char* method) {
    // The client's task is handed back without being awaited here. The method travels as a bare
    // pointer, so pass a string literal, which outlives the request.
    return _api->researchProjectsApi(std::move(path), method, std::move(body));
}

// The bodies and paths are named locals before each co_await (see core/kit/async.h).

QCoro::Task<std::vector<Json>> ResearchProjectsApi::listProjects() {
    std::string path = kProjectsPath;
    std::optional<Json> none;
    const std::optional<Json> reply = co_await call(std::move(path), std::move(none), "GET");
    std::vector<Json> entries = projectListEntries(reply);
    co_return entries;
}

QCoro::Task<Json> ResearchProjectsApi::project(QString id) {
    std::string path = projectPath(id);
    std::optional<Json> none;
    const std::optional<Json> reply = co_await call(std::move(path), std::move(none), "GET");
    Json project = requireProject(reply);
    co_return project;
}

QCoro::Task<Json> ResearchProjectsApi::createProject(QString title) {
    Json body = Json::object();
    // The blanks go in before the title, so the title survives even if kFramingKeys holds that key
    // as well.
    for (const char* key : kFramingKeys) body[key] = "";
    body["title"] = utf8(title);
    std::string path = kProjectsPath;
    const std::optional<Json> reply = co_await call(std::move(path), std::move(body), "POST");
    Json project = requireProject(reply);
    co_return project;
}

QCoro::Task<std::optional<Json>> ResearchProjectsApi::saveFraming(QString id, ProjectFraming framing) {
    Json body = Json::object();
    // Keys and values are paired by index, so the order of ProjectFraming must match kFramingKeys.
    // Blank fields are sent too, so the caller has to pass the whole framing and not just what
    // changed.
    for (std::size_t i = 0; i < kFramingFieldCount; ++i) body[kFramingKeys[i]] = utf8(framing[i]);
    std::string path = projectPath(id);
    std::optional<Json> reply = co_await call(std::move(path), std::move(body), "PATCH");
    // A reply that is no object is not an error here, unlike in project(); the caller just gets no
    // record to show.
    if (reply && !reply->is_object()) reply.reset();
    co_return reply;
}

QCoro::Task<> ResearchProjectsApi::attachDocument(QString id, QString fileId, ProjectDocumentKind kind) {
    // Any kind other than dataset is sent as "paper", so a new enumerator needs its own case here.
    Json body = {{"file_id", utf8(fileId)}, {"kind", kind == ProjectDocumentKind::dataset ? "dataset" : "paper"}};
    std::string path = projectPath(id, "/documents");
    co_await call(std::move(path), std::move(body), "POST");
}

QCoro::Task<> ResearchProjectsApi::addNote(QString id, QString content) {
    Json body = {{"title", "Note"}, {"content", utf8(content)}};
    std::string path = projectPath(id, "/notes");
    co_await call(std::move(path), std::move(body), "POST");
}

QCoro::Task<> ResearchProjectsApi::addTask(QString id, QString title) {
    Json body = {{"title", utf8(title)}, {"kind", "revision"}, {"status", "pending"}};
    std::string path = projectPath(id, "/tasks");
    co_await call(std::move(path), std::move(body), "POST");
}

QCoro::Task<ResearchToolRun> ResearchProjectsApi::runTool(QString id, QString appId, bool useProjectContext,
                                                          Json inputs) {
    // The tool's inputs stay nested under their own key, so their names cannot collide with app_id
    // or use_project_context.
    Json body = {{"app_id", utf8(appId)}, {"use_project_context", useProjectContext}, {"inputs", std::move(inputs)}};
    std::string path = projectPath(id, "/execute");
    const std::optional<Json> reply = co_await call(std::move(path), std::move(body), "POST");
    // A missing reply is read as an empty object, so fromJson decides what a run without members
    // looks like.
    ResearchToolRun run = ResearchToolRun::fromJson(reply.value_or(Json::object()));
    co_return run;
}

QCoro::Task<> ResearchProjectsApi::saveOutput(QString id, ProjectOutputDraft output) {
    // An empty analysisId is sent as an empty string, not left out.
    Json body = {{"analysis_id", utf8(output.analysisId)},
                 {"app_id", utf8(output.appId)},
                 {"title", utf8(output.title)},
                 {"content", utf8(output.content)}};
    std::string path = projectPath(id, "/outputs");
    co_await call(std::move(path), std::move(body), "POST");
}

}  // namespace quillon
