// DevCatalogLabStatus: the switch state of one optional backend feature (the developer catalog
// lab or the usage meter): whether it is on and whether it wants an access code.
//
// Immutable; made only by fromJson (inside BackendStatus); owned by that status. UI thread.
#pragma once

#include "app/core/kit/json.h"

namespace quillon {

class DevCatalogLabStatus {
public:
    // `object` that is not an object reads as all false. Throws JsonTypeError when a member has
    // the wrong type.
    static DevCatalogLabStatus fromJson(const Json& object);

    bool enabled() const { return _enabled; }
    bool codeRequired() const { return _codeRequired; }

private:
    DevCatalogLabStatus() = default;

    bool _enabled = false;
    bool _codeRequired = false;
};

}  // namespace quillon
