// PersonalAppEntry: one of the user's own tools as a list entry or the head of a run shows it:
// its id, name, description and category, whether it is on, and which of the result's actions it
// offers.
//
// Never throws: a member that is missing, null or of another type reads as its default, so a
// wrongly typed entry still shows a usable row. An immutable value. Any thread.
#pragma once

#include "app/core/kit/json.h"

#include <QString>

namespace quillon {

struct PersonalAppEntry {
    QString id;
    QString name = QStringLiteral("Tool");
    QString description;
    QString category = QStringLiteral("personal");
    bool enabled = true;
    bool allowCopy = true;
    bool allowInsert = false;
    bool allowExport = false;

    static PersonalAppEntry fromJson(const Json& object);

    bool operator==(const PersonalAppEntry&) const = default;
};

}  // namespace quillon
