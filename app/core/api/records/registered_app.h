// RegisteredApp: one tool the backend has registered (listApps). Nothing of it is kept: the
// connectivity view only counts them, so the reader checks the members' types and no more.
//
// Immutable; made only by fromJson; owned by the connectivity state. UI thread.
#pragma once

#include "app/core/kit/json.h"

namespace quillon {

class RegisteredApp {
public:
    // Throws JsonTypeError when a member has the wrong type.
    static RegisteredApp fromJson(const Json& object);

private:
    RegisteredApp() = default;
};

}  // namespace quillon
