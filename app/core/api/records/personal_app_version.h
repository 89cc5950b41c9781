// PersonalAppVersion: one kept version of a user's own tool: its number in its text form and the
// name its snapshot had.
//
// Never throws: a missing or null number reads as the empty text, a snapshot without a name (or
// a name that is not text) as the empty name. An immutable value. Any thread.
#pragma once

#include "app/core/kit/json.h"

#include <QString>

namespace quillon {

struct PersonalAppVersion {
    QString version;
    QString name;

    static PersonalAppVersion fromJson(const Json& object);

    bool operator==(const PersonalAppVersion&) const = default;
};

}  // namespace quillon
