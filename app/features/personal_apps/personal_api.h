// PersonalApi: the one request gateway of the personal apps panel. Every call names the one
// local user in its query and goes to the backend client's personal-apps operation, which sends
// POST and PUT bodies as JSON ("{}" when there is none) and GET and DELETE without one.
//
// Tool runs and previews wait kRunLimit, the limit of every other tool run, so a model that
// thinks for longer than a few seconds is not reported as an unreachable backend (the panel
// offers Cancel through that wait); every other call waits kCallLimit. Tool ids reach a path only as one encoded segment (toolPath), so an id
// from the backend cannot climb out of its path or add a query.
//
// Failures pass through unchanged: ApiException for the backend's refusals, a reply that is JSON
// but not an object ("Backend returned an unexpected payload.") and an unreachable backend;
// JsonFormatError for a reply that is not JSON. The client is read from the provider container
// at each call and held for its length. UI thread only; a plain value owned by its view.
#pragma once

#include "app/core/kit/json.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

class ProviderContainer;

class PersonalApi {
public:
    static constexpr std::chrono::milliseconds kCallLimit{8'000};
    static constexpr std::chrono::milliseconds kRunLimit{180'000};
    static constexpr char kBasePath[] = "/api/v1/personal-apps";
    static constexpr char kUserQuery[] = "user_id=local";

    explicit PersonalApi(ProviderContainer& ref) : _ref(ref) {}

    // The reply object, or none for an empty body.
    QCoro::Task<std::optional<Json>> call(std::string path, std::string method = "GET",
                                          std::optional<Json> body = std::nullopt,
                                          std::chrono::milliseconds limit = kCallLimit) const;

    // `path` with the user added: after "&" when it already holds a "?", else after "?".
    static std::string withUser(std::string path);
    // The base path, "/", the id as one encoded segment, and "/" + `action` when one is given.
    // Throws ApiException for the ids "." and "..".
    static std::string toolPath(const QString& id, std::string_view action = {});

private:
    ProviderContainer& _ref;
};

}  // namespace quillon
