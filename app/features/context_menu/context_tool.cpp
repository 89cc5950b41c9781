/*
 * Holds the fixed table that turns a tool id into its label and category, and the lookup over it.
 * The router's tables refer to these rows by id, so renaming an id here means changing it there
 * too.
 */
#include "app/features/context_menu/context_tool.h"

namespace quillon {

// The table is built on the first call, which C++ makes safe across threads, and is const from
// then on. References and pointers into it therefore stay valid until the program ends.
const std::vector<ContextTool>& contextTools() {
    static const std::vector<ContextTool> tools = {
        {QStringLiteral("qx_academic_polish"), QStringLiteral("Academic Polish"), QStringLiteral("writing")},
        {QStringLiteral("qx_scientific_proofread"), QStringLiteral("Scientific Proofread"), QStringLiteral("writing")},
        {QStringLiteral("qx_scientific_rewrite"), QStringLiteral("Scientific Rewrite"), QStringLiteral("writing")},
        {QStringLiteral("qx_clarity_improver"), QStringLiteral("Clarity Improver"), QStringLiteral("writing")},
        {QStringLiteral("email_reply"), QStringLiteral("Reply"), QStringLiteral("email")},
        {QStringLiteral("summarize"), QStringLiteral("Summarise"), QStringLiteral("ask")},
        {QStringLiteral("ask_document"), QStringLiteral("Ask Document"), QStringLiteral("documents")},
        {QStringLiteral("extract_actions"), QStringLiteral("Extract Actions"), QStringLiteral("tasks")},
        {QStringLiteral("analyse"), QStringLiteral("Analyse"), QStringLiteral("data")},
        {QStringLiteral("explain"), QStringLiteral("Explain"), QStringLiteral("data")},
        {QStringLiteral("narrative"), QStringLiteral("Convert to Narrative"), QStringLiteral("data")},
        {QStringLiteral("notetaker"), QStringLiteral("Meeting Notetaker"), QStringLiteral("meetings")},
        {QStringLiteral("minutes"), QStringLiteral("Generate Minutes"), QStringLiteral("meetings")},
        {QStringLiteral("decisions"), QStringLiteral("Extract Decisions"), QStringLiteral("meetings")},
        {QStringLiteral("action_register"), QStringLiteral("Action Register"), QStringLiteral("meetings")},
        {QStringLiteral("ask_ai"), QStringLiteral("Ask Quillon"), QStringLiteral("ask")},
    };
    return tools;
}

// Compares ids exactly, case included: "minutes" finds its row and "Minutes" gives null. The
// result points into the shared table, so the caller must not delete it.
const ContextTool* findContextTool(QStringView id) {
    for (const auto& tool : contextTools()) {
        if (tool.id == id) {
            return &tool;
        }
    }
    return nullptr;
}

}  // namespace quillon
