/*
 * Builds the lab's paths and request bodies, sends them through the shared client and reduces the
 * replies to what callers need. Each public method hands a copy of the client pointer to a free
 * coroutine, and all of them end in request, the one place that calls the client. Calls about a
 * single tool pass through toolRequest first, which adds the encoded id to the path. Failures
 * travel up as exceptions through each await, so an empty result means a reply of another shape,
 * not a failed call.
 */
#include "app/core/api/catalog_lab_api.h"

#include "app/core/api/api_client.h"
#include "app/core/api/brindlex_api.h"
#include "app/core/api/records/record_reading.h"

#include <QUrl>

#include <utility>

namespace quillon {

namespace {

const char* const kCatalogPath = "/api/v1/dev/catalog";

// The id is encoded as one segment, but the suffix is appended as it stands because its slash must
// remain a separator: id "a b" with "/reset" gives /api/v1/dev/catalog/a%20b/reset.
std::string toolPath(const std::string& id, const char* suffix = "") {
    return std::string(kCatalogPath) + "/" + ApiClient::pathSegment(id) + suffix;
}

// Free coroutines that hold the client they call: the CatalogLabApi that started them may go
// first. A tool's path is made inside them, so that an id refused as a path segment fails the
// operation's task.
QCoro::Task<std::optional<Json>> request(std::shared_ptr<BrindlexApi> api, std::string path, std::string method,
                                         std::optional<Json> body, std::optional<std::string> code) {
    // The api parameter stays in this frame until the await ends, which keeps the client alive
    // while its own call is running.
    auto call = api->catalogLabApi(std::move(path), std::move(method), std::move(body), std::move(code));
    co_return co_await std::move(call);
}

// The suffix is a bare pointer that the frame does not own, so callers pass string literals.
QCoro::Task<std::optional<Json>> toolRequest(std::shared_ptr<BrindlexApi> api, std::string id, const char* suffix,
                                             std::string method, std::optional<Json> body,
                                             std::optional<std::string> code) {
    auto call = request(std::move(api), toolPath(id, suffix), std::move(method), std::move(body), std::move(code));
    co_return co_await std::move(call);
}

QCoro::Task<std::vector<Json>> listOf(std::shared_ptr<BrindlexApi> api, std::string path,
                                      std::optional<std::string> code) {
    auto call = request(std::move(api), std::move(path), "GET", std::nullopt, std::move(code));
    const std::optional<Json> reply = co_await std::move(call);
    std::vector<Json> apps;
    if (reply && reply->is_object()) {
        const auto it = reply->find("apps");
        if (it != reply->end() && it->is_array()) {
            for (const Json& item : *it) {
                // Entries that are not objects are skipped and the rest keep their order: an
                // "apps" of [{}, null, 7] yields one entry.
                if (item.is_object()) apps.push_back(item);
            }
        }
    }
    co_return apps;
}

QCoro::Task<std::optional<CatalogLabTool>> toolOf(std::shared_ptr<BrindlexApi> api, std::string id,
                                                  std::optional<std::string> code) {
    auto call = toolRequest(std::move(api), std::move(id), "", "GET", std::nullopt, std::move(code));
    const std::optional<Json> reply = co_await std::move(call);
    // An empty body arrives as an absent reply and is treated like a non-object, so fromJson only
    // ever receives an object.
    if (!reply || !reply->is_object()) co_return std::nullopt;
    co_return CatalogLabTool::fromJson(*reply);
}

QCoro::Task<> send(std::shared_ptr<BrindlexApi> api, std::string id, const char* suffix, std::string method,
                   Json body, std::optional<std::string> code) {
    auto call = toolRequest(std::move(api), std::move(id), suffix, std::move(method), std::move(body), std::move(code));
    // The reply is dropped; finishing without an exception is the only sign of success. A caller
    // that wants the tool's new state has to open it again.
    co_await std::move(call);
}

QCoro::Task<std::optional<std::string>> exportOf(std::shared_ptr<BrindlexApi> api, std::string id,
                                                 std::optional<std::string> code) {
    auto call = toolRequest(std::move(api), std::move(id), "/export", "GET", std::nullopt, std::move(code));
    const std::optional<Json> reply = co_await std::move(call);
    if (!reply || !reply->is_object()) co_return std::nullopt;
    // An object without the text gives an empty string, which callers can tell apart from the
    // absent result above.
    co_return textFormMember(*reply, "catalog_text").value_or("");
}

}  // namespace

CatalogLabApi::CatalogLabApi(std::shared_ptr<BrindlexApi> api) : _api(std::move(api)) {}

QCoro::Task<std::vector<Json>> CatalogLabApi::listTools(std::optional<std::string> category,
                                                        std::optional<std::string> code) const {
    std::string path = kCatalogPath;
    // The client uses this path as given, so the value must be encoded here: "a&b" travels as
    // a%26b instead of starting a second parameter. A category that is present but empty still
    // adds the parameter.
    if (category) path += "?category=" + QUrl::toPercentEncoding(QString::fromStdString(*category)).toStdString();
    return listOf(_api, std::move(path), std::move(code));
}

QCoro::Task<std::optional<CatalogLabTool>> CatalogLabApi::openTool(std::string id,
                                                                   std::optional<std::string> code) const {
    return toolOf(_api, std::move(id), std::move(code));
}

QCoro::Task<> CatalogLabApi::saveTool(std::string id, CatalogLabEdit edit, std::optional<std::string> code) const {
    // The edit becomes JSON before the coroutine is entered, so the pending request does not
    // depend on the edit object.
    return send(_api, std::move(id), "", "PUT", edit.toJson(), std::move(code));
}

QCoro::Task<> CatalogLabApi::resetTool(std::string id, std::optional<std::string> code) const {
    return send(_api, std::move(id), "/reset", "POST", Json::object(), std::move(code));
}

QCoro::Task<std::optional<std::string>> CatalogLabApi::exportTool(std::string id,
                                                                  std::optional<std::string> code) const {
    return exportOf(_api, std::move(id), std::move(code));
}

}  // namespace quillon
