#include "app/core/api/usage_meter_api.h"

#include "app/core/api/brindlex_api.h"

#include <utility>

namespace quillon {

namespace {

const char* const kUsagePath = "/api/v1/usage-meter";

// Holds the client it calls: the UsageMeterApi that started it may go first.
QCoro::Task<std::optional<Json>> fetchReport(std::shared_ptr<BrindlexApi> api, std::optional<std::string> code) {
    auto call = api->usageMeterApi(kUsagePath, std::move(code));
    std::optional<Json> reply = co_await std::move(call);
    if (!reply || !reply->is_object()) co_return std::nullopt;
    co_return std::move(reply);
}

}  // namespace

UsageMeterApi::UsageMeterApi(std::shared_ptr<BrindlexApi> api) : _api(std::move(api)) {}

QCoro::Task<std::optional<Json>> UsageMeterApi::report(std::optional<std::string> code) const {
    return fetchReport(_api, std::move(code));
}

}  // namespace quillon
