// UsageMeterApi: the owner's usage report from the backend, over the generic usage-meter request
// of BrindlexApi. The operation carries the owner code (none while the backend asks for none),
// which the request sends trimmed and never logs.
//
// A light value: it holds the client it calls, and the operation's frame holds it too, so a
// UsageMeterApi may go before its operation ends. Failures are the client's (ApiException and
// the transport's errors). UI thread only.
#pragma once

#include "app/core/kit/json.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace quillon {

class BrindlexApi;

class UsageMeterApi {
public:
    explicit UsageMeterApi(std::shared_ptr<BrindlexApi> api);

    // The report object as the backend sent it; none when the reply is no object.
    QCoro::Task<std::optional<Json>> report(std::optional<std::string> code) const;

private:
    std::shared_ptr<BrindlexApi> _api;
};

}  // namespace quillon
