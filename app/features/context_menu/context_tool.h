// The sixteen context tools: the tools the router recommends for a selection or picks for a
// typed command, which the menu, the command palette and the shell controller look up by id.
//
// Constant data; any thread.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace quillon {

struct ContextTool {
    QString id;
    QString label;
    // The assistant category the tool opens under: "writing", "email", "ask", "documents",
    // "tasks", "data" or "meetings".
    QString category;

    bool operator==(const ContextTool&) const = default;
};

// Every context tool, in the table's order.
const std::vector<ContextTool>& contextTools();
// The tool with exactly this id, or null.
const ContextTool* findContextTool(QStringView id);

}  // namespace quillon
