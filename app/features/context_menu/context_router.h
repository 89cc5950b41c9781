// Decides which tools to offer: for a captured selection (recommendContext, shown by the category
// menu) and for what the user types into the command palette (routeCommand: slash commands, task
// sentences, and a refusal of requests that reach beyond the selection unless extra context is
// allowed).
//
// Pure functions without state; any thread. Text patterns follow the JavaScript regular
// expression rules without the Unicode flag: white space is the JavaScript set (which is wider
// than ASCII), word characters and word boundaries are ASCII only, and case-insensitive patterns
// fold ASCII letters only.
#pragma once

#include "app/features/context_menu/context_decision.h"
#include "app/features/context_menu/route_decision.h"

#include <QString>

#include <vector>

namespace quillon {

// One slash command and the context tool it opens.
struct SlashCommand {
    QString command;
    QString toolId;
};

// The slash commands routeCommand accepts, in the table's order; a tool named by two spellings
// ("/summarise", "/summarize") has its first one first.
const std::vector<SlashCommand>& slashCommands();
// The first slash command that opens `toolId`, or "" when none does.
QString slashCommandFor(QStringView toolId);

// Missing values are passed as "".
RouteDecision routeCommand(const QString& appKind, bool allowExtraContext, const QString& input,
                           const QString& selectionText, const QString& windowTitle);
// The same with the selection's recommendation already made: a caller that routes every
// keystroke against one selection classifies that selection once.
RouteDecision routeCommand(const ContextDecision& recommended, bool allowExtraContext, const QString& input);

// `appKind` is the host's classification of the source application ("outlook", "word",
// "excel", "teams", ...); missing values are passed as "".
ContextDecision recommendContext(const QString& appKind, const QString& selectionText,
                                 const QString& windowTitle);

}  // namespace quillon
