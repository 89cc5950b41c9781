// The tools recommended for a captured selection, with the kind of text it was taken for.
//
// An immutable value made by recommendContext; any thread.
#pragma once

#include "app/features/context_menu/context_tool.h"

#include <QString>

#include <vector>

namespace quillon {

struct ContextDecision {
    // "email", "meeting", "table", "document" or "fallback".
    QString kind;
    // "rules" when a kind was recognised, "fallback" otherwise.
    QString source;
    std::vector<ContextTool> tools;
    QString message;

    bool operator==(const ContextDecision&) const = default;
};

}  // namespace quillon
