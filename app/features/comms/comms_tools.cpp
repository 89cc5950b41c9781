/*
 * Keeps the research communication tools in one constant table and finds rows in it by id. Both
 * lookups go through commsTools(), so they see the same rows in the same order, and the references
 * handed out point into that table, not to copies.
 */
#include "app/features/comms/comms_tools.h"

#include "app/core/kit/tool_rows.h"

namespace quillon {

const std::vector<CommsTool>& commsTools() {
    // Built on the first call; C++ makes this initialisation thread-safe, so concurrent first
    // callers get one table. The first row must stay first: commsToolById falls back to it.
    static const std::vector<CommsTool> tools = {
        // id, label, description; planner, exportFormat
        {QStringLiteral("qx_conference_abstract_writer"), QStringLiteral("Conference Abstract Writer"),
         QStringLiteral("Structured abstract; no invented results."), false, QStringLiteral("docx")},
        {QStringLiteral("qx_poster_assistant"), QStringLiteral("Scientific Poster Assistant"),
         QStringLiteral("Poster content plan (not a finished visual)."), true, QStringLiteral("docx")},
        {QStringLiteral("qx_research_presentation"), QStringLiteral("Research Presentation Generator"),
         QStringLiteral("Slide outline, a chosen look, and PPTX export."), false, QStringLiteral("pptx")},
        {QStringLiteral("qx_graphical_abstract_planner"), QStringLiteral("Graphical Abstract Planner"),
         QStringLiteral("Layout plan only \u2014 no fake images."), true, QString()},
        {QStringLiteral("qx_impact_summariser"), QStringLiteral("Research Impact Summariser"),
         QStringLiteral("Stakeholder impact with uncertainty preserved."), false, QStringLiteral("docx")},
        {QStringLiteral("qx_public_engagement_writer"), QStringLiteral("Public Engagement Writer"),
         QStringLiteral("Plain-language draft from your materials."), false, QStringLiteral("docx")},
        {QStringLiteral("qx_seminar_assistant"), QStringLiteral("Research Seminar Assistant"),
         QStringLiteral("Agenda and talking points."), false, QStringLiteral("docx")},
    };
    return tools;
}

// "qx_poster_assistant" gives the second row, but "QX_POSTER_ASSISTANT" gives the first; a caller
// that must notice an unknown id asks isCommsToolId.
const CommsTool& commsToolById(QStringView id) { return toolRowOrFirst(commsTools(), id); }

bool isCommsToolId(QStringView id) { return findToolRow(commsTools(), id) != nullptr; }

}  // namespace quillon
