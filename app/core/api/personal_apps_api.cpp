/*
 * Turns each operation on a personal app into one backend request and reads its reply. The methods
 * build a path, mostly with toolPath, and a body where needed, then go through call(), which adds
 * the user to the query, takes the client from the container and applies the time limit. The
 * readers differ in strictness: summaries() rejects a reply without an "apps" list, list() accepts
 * a missing or null one, and versions() takes a wrong shape as no versions. Where one object is
 * expected, objectOf puts an empty object in place of an empty reply.
 */
#include "app/core/api/personal_apps_api.h"

#include "app/core/api/api_client.h"
#include "app/core/api/api_exception.h"
#include "app/core/api/brindlex_api.h"
#include "app/core/kit/reply_messages.h"
#include "app/core/kit/provider_container.h"
#include "app/providers.h"

#include <memory>
#include <utility>

namespace quillon {

namespace {

// Lets the record readers work on a value in each case, so an empty reply goes through the same
// fromJson or fromStored as a full one. The reply is moved from, hence taken by value.
Json objectOf(std::optional<Json> reply) { return reply ? std::move(*reply) : Json::object(); }

}  // namespace

QCoro::Task<std::optional<Json>> PersonalAppsApi::call(std::string path, std::string method, std::optional<Json> body,
                                                       std::chrono::milliseconds limit) const {
    // Held for the call, so a container torn down meanwhile cannot free the client under it.
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    // The user is added here and nowhere else, so callers pass paths without it; a caller that
    // used withUser itself would send the user twice.
    std::string target = withUser(std::move(path));
    co_return co_await api->personalApi(std::move(target), std::move(method), std::move(body), limit);
}

QCoro::Task<std::vector<PersonalAppEntry>> PersonalAppsApi::list() const {
    const std::optional<Json> reply = co_await call(kBasePath, "GET", std::nullopt, kCallLimit);
    std::vector<PersonalAppEntry> apps;
    if (!reply) co_return apps;
    const auto found = reply->find("apps");
    // Missing and null are sorted out before the array test, because a null is not an array either
    // and would otherwise throw below.
    if (found == reply->end() || found->is_null()) co_return apps;
    if (!found->is_array()) throw ApiException(kUnexpectedPayloadMessage);
    for (const Json& entry : *found) {
        if (entry.is_object()) apps.push_back(PersonalAppEntry::fromJson(entry));
    }
    co_return apps;
}

QCoro::Task<std::vector<PersonalAppSummary>> PersonalAppsApi::summaries() const {
    const std::optional<Json> reply = co_await call(kBasePath, "GET", std::nullopt, kCallLimit);
    // An empty reply throws here, where list() returns no apps; a caller that replaces its kept
    // list on success would otherwise lose it to an empty answer.
    if (!reply || !reply->is_object()) throw ApiException(kUnexpectedPayloadMessage);
    const auto found = reply->find("apps");
    if (found == reply->end() || !found->is_array()) throw ApiException(kUnexpectedPayloadMessage);
    std::vector<PersonalAppSummary> apps;
    for (const Json& entry : *found) {
        if (entry.is_object()) apps.push_back(PersonalAppSummary::fromJson(entry));
    }
    co_return apps;
}

QCoro::Task<PersonalAppEntry> PersonalAppsApi::entry(QString id) const {
    std::string path = toolPath(id);
    std::optional<Json> reply = co_await call(std::move(path), "GET", std::nullopt, kCallLimit);
    co_return PersonalAppEntry::fromJson(objectOf(std::move(reply)));
}

QCoro::Task<PersonalAppDefinition> PersonalAppsApi::definition(QString id) const {
    std::string path = toolPath(id);
    std::optional<Json> reply = co_await call(std::move(path), "GET", std::nullopt, kCallLimit);
    co_return PersonalAppDefinition::fromStored(objectOf(std::move(reply)));
}

QCoro::Task<> PersonalAppsApi::save(QString id, PersonalAppDefinition tool) const {
    // The empty id picks both path and method: POST to the base path to create, PUT to the tool's
    // own path to replace. The two must change together.
    const bool create = id.isEmpty();
    std::string path = create ? std::string(kBasePath) : toolPath(id);
    std::optional<Json> body = tool.toJson();
    co_await call(std::move(path), create ? "POST" : "PUT", std::move(body), kCallLimit);
}

QCoro::Task<> PersonalAppsApi::change(QString id, Change change) const {
    // Gives the last path segment of the change. Removal has none and comes out of the switch as
    // an empty view, so for id "t1" enable is POST to ".../t1/enable" and remove is DELETE on
    // ".../t1". The views point at string literals and stay valid after the lambda returns.
    const auto action = [change]() -> std::string_view {
        switch (change) {
            case Change::enable: return "enable";
            case Change::disable: return "disable";
            case Change::duplicate: return "duplicate";
            case Change::remove: break;
        }
        return {};
    }();
    std::string path = toolPath(id, action);
    co_await call(std::move(path), change == Change::remove ? "DELETE" : "POST", std::nullopt, kCallLimit);
}

QCoro::Task<PersonalAppOutput> PersonalAppsApi::run(QString id, QString text) const {
    std::string path = toolPath(id, "execute");
    Json body = Json::object();
    body["text"] = toUtf8(text);
    std::optional<Json> sent = std::move(body);
    // The model runs while this request is open, hence the limit of 180 seconds in place of the 8
    // seconds of the ordinary calls.
    std::optional<Json> reply = co_await call(std::move(path), "POST", std::move(sent), kRunLimit);
    co_return PersonalAppOutput::fromJson(objectOf(std::move(reply)));
}

QCoro::Task<PersonalAppOutput> PersonalAppsApi::preview(PersonalAppDefinition tool, QString text) const {
    Json body = Json::object();
    body["tool"] = tool.toJson();
    body["text"] = toUtf8(text);
    std::optional<Json> sent = std::move(body);
    std::string path = std::string(kBasePath) + "/preview";
    // A preview runs the model as a run does, so it waits as long as a run.
    std::optional<Json> reply = co_await call(std::move(path), "POST", std::move(sent), kRunLimit);
    co_return PersonalAppOutput::fromJson(objectOf(std::move(reply)));
}

QCoro::Task<std::vector<PersonalAppVersion>> PersonalAppsApi::versions(QString id) const {
    std::string path = toolPath(id, "versions");
    const std::optional<Json> reply = co_await call(std::move(path), "GET", std::nullopt, kCallLimit);
    std::vector<PersonalAppVersion> versions;
    if (!reply) co_return versions;
    const auto found = reply->find("versions");
    // A missing, null or wrongly shaped "versions" gives an empty result, so callers cannot tell
    // it from a tool without versions.
    if (found == reply->end() || !found->is_array()) co_return versions;
    for (const Json& entry : *found) {
        if (entry.is_object()) versions.push_back(PersonalAppVersion::fromJson(entry));
    }
    co_return versions;
}

QCoro::Task<std::optional<Json>> PersonalAppsApi::exportDefinition(QString id) const {
    std::string path = toolPath(id, "export");
    // Passed on without objectOf, so an empty reply stays distinct from an empty definition.
    co_return co_await call(std::move(path), "GET", std::nullopt, kCallLimit);
}

QCoro::Task<> PersonalAppsApi::importDefinition(Json definition) const {
    std::string path = std::string(kBasePath) + "/import";
    std::optional<Json> body = std::move(definition);
    co_await call(std::move(path), "POST", std::move(body), kCallLimit);
}

std::string PersonalAppsApi::withUser(std::string path) {
    // "/api/v1/personal-apps" gains "?user_id=local", and a path ending in "?x=1" gains
    // "&user_id=local".
    path += path.find('?') == std::string::npos ? '?' : '&';
    path += kUserQuery;
    return path;
}

std::string PersonalAppsApi::toolPath(const QString& id, std::string_view action) {
    std::string path = kBasePath;
    path += '/';
    // Encoding the id also matters to withUser: a raw "?" in it would be taken for the start of a
    // query.
    path += ApiClient::pathSegment(toUtf8(id));
    if (!action.empty()) {
        path += '/';
        path += action;
    }
    return path;
}

}  // namespace quillon
