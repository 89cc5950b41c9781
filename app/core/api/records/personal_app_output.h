// PersonalAppOutput: what a run or a preview of one of the user's own tools answers: the output
// text, the backend's message, and the result's actions when the reply names them (a run keeps
// the tool's own otherwise).
//
// Never throws: a member that is missing, null or of another type reads as empty or none. An
// immutable value. Any thread.
#pragma once

#include "app/core/kit/json.h"

#include <QString>

#include <optional>

namespace quillon {

struct PersonalAppOutput {
    QString outputText;
    QString message;
    std::optional<bool> allowCopy;
    std::optional<bool> allowInsert;
    std::optional<bool> allowExport;

    static PersonalAppOutput fromJson(const Json& object);

    bool operator==(const PersonalAppOutput&) const = default;
};

}  // namespace quillon
