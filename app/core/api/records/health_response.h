// HealthResponse: the backend's health reply (health): the named checks and their results.
//
// Immutable; made only by fromJson; owned by the connectivity state. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <map>
#include <string>

namespace quillon {

class HealthResponse {
public:
    // Throws JsonTypeError when a member has the wrong type.
    static HealthResponse fromJson(const Json& object);

    // Each check's value in its text form.
    const std::map<std::string, std::string>& checks() const { return _checks; }
    bool apiOk() const;
    bool databaseOk() const;

private:
    HealthResponse() = default;

    std::map<std::string, std::string> _checks;
};

}  // namespace quillon
