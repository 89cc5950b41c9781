// Readers that never throw, for replies whose entries must stay usable when a member is wrongly
// typed (a user's own tool must still open so that it can be mended): a member that is missing,
// null or of another type than expected reads as the fallback, and so does a value that is not
// an object. Pure functions, any thread.
#pragma once

#include "app/core/kit/json.h"

#include <QString>

#include <optional>

namespace quillon {

QString lenientText(const Json& object, const char* key, const QString& fallback = {});
std::optional<bool> lenientFlag(const Json& object, const char* key);

}  // namespace quillon
