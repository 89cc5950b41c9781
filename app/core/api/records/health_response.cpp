/*
 * Flattens the reply's named checks to text, which apiOk and databaseOk then look up by name.
 */
#include "app/core/api/records/health_response.h"

namespace quillon {

namespace {

bool checkIsOk(const std::map<std::string, std::string>& checks, const std::string& name) {
    const auto it = checks.find(name);
    // A missing check counts as failed, so a reply without "checks" reports both as not ok. The
    // match is exact: "OK" does not pass.
    return it != checks.end() && it->second == "ok";
}

}  // namespace

HealthResponse HealthResponse::fromJson(const Json& object) {
    HealthResponse r;
    if (const Json* checks = optObject(object, "checks")) {
        for (const auto& [name, value] : checks->items()) {
            r._checks.emplace(name, jsonTextForm(value));
        }
    }
    for (const char* key : {"status", "service", "version", "environment"}) {
        checkString(object, key);
    }
    return r;
}

bool HealthResponse::apiOk() const { return checkIsOk(_checks, "api"); }
bool HealthResponse::databaseOk() const { return checkIsOk(_checks, "database"); }

}  // namespace quillon
