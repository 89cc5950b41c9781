// PersonalAppSummary: one of the user's own tools as the shell keeps it in its state: the id
// that tool ids are matched against, the name the menu and the command palette show, and
// whether it may be offered at all.
//
// An immutable value; the shell controller builds the list from the backend's reply and
// replaces it as a whole. Any thread.
#pragma once

#include "app/core/kit/json.h"

#include <QString>

namespace quillon {

struct PersonalAppSummary {
    QString id;
    QString name = QStringLiteral("Tool");
    bool enabled = true;

    // From one entry of the backend's personal-app list. A missing (or null) "id" reads as the
    // empty text, "name" as "Tool", "enabled" as true. "description", "category" and "icon" must
    // be text and "allow_copy", "allow_insert", "allow_export" booleans when present; they are
    // checked and not kept. A member of the wrong type throws JsonTypeError.
    static PersonalAppSummary fromJson(const Json& object);

    bool operator==(const PersonalAppSummary&) const = default;
};

}  // namespace quillon
