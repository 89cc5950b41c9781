// What the command palette does with a typed input: the one tool it names, or a hint with
// further tools, or a refusal because the input reaches beyond the selection.
//
// An immutable value made by routeCommand; any thread.
#pragma once

#include "app/features/context_menu/context_tool.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillon {

struct RouteDecision {
    // The input named exactly one tool (a slash command or a task sentence).
    bool isCommand = false;
    // The input asks for more than the selection and extra context is not allowed.
    bool needsPermission = false;
    // The hint line; empty when a tool matched.
    QString message;
    // The tool to offer: the matched one, or the Ask tool.
    std::optional<ContextTool> tool;
    // Further tools, for when `tool` is absent or only the fallback.
    std::vector<ContextTool> tools;

    bool operator==(const RouteDecision&) const = default;
};

}  // namespace quillon
