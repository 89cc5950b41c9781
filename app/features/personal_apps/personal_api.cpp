/*
 * Sends the panel's requests through the backend client and builds their paths, with tool ids
 * encoded and the local user added.
 */
#include "app/features/personal_apps/personal_api.h"

#include "app/core/api/api_client.h"
#include "app/core/api/brindlex_api.h"
#include "app/core/kit/provider_container.h"
#include "app/providers.h"

#include <memory>
#include <utility>

namespace quillon {

// Takes its arguments by value, so they live in the coroutine while it is suspended. Adds the user
// itself, so callers pass the path without it.
QCoro::Task<std::optional<Json>> PersonalApi::call(std::string path, std::string method, std::optional<Json> body,
                                                   std::chrono::milliseconds limit) const {
    // Held for the call, so a container torn down meanwhile cannot free the client under it.
    const std::shared_ptr<BrindlexApi> api = _ref.get(apiClientProvider);
    co_return co_await api->personalApi(withUser(std::move(path)), std::move(method), std::move(body), limit);
}

std::string PersonalApi::withUser(std::string path) {
    // "/a" becomes "/a?user_id=local", and "/a?x=1" becomes "/a?x=1&user_id=local".
    path += path.find('?') == std::string::npos ? '?' : '&';
    path += kUserQuery;
    return path;
}

std::string PersonalApi::toolPath(const QString& id, std::string_view action) {
    std::string path = kBasePath;
    path += '/';
    path += ApiClient::pathSegment(toUtf8(id));
    if (!action.empty()) {
        path += '/';
        path += action;
    }
    return path;
}

}  // namespace quillon
