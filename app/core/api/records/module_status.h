// ModuleStatus: one backend module's readiness in the status reply. Nothing of it is kept; the
// reader checks the members' types.
//
// Immutable; made only by fromJson (inside BackendStatus). UI thread.
#pragma once

#include "app/core/kit/json.h"

namespace quillon {

class ModuleStatus {
public:
    // Throws JsonTypeError when a member has the wrong type.
    static ModuleStatus fromJson(const Json& object);

private:
    ModuleStatus() = default;
};

}  // namespace quillon
