/*
 * Holds the literature tools as one constant table and finds rows in it by id. Both lookups read
 * the table through literatureTools(), so they agree on which ids exist. Moving another row to the
 * front changes what an unknown id resolves to, while the tool the workspace opens on is named
 * separately by its id.
 */
#include "app/features/literature/literature_tools.h"

#include "app/core/kit/tool_rows.h"

namespace quillon {

const std::vector<LiteratureTool>& literatureTools() {
    // Initialised once, on the first call, with thread-safe construction guaranteed by the
    // language, and never changed after. The trailing bool decides how uploads travel: true sends
    // them joined under "file_ids", false sends a lone upload under "file_id".
    static const std::vector<LiteratureTool> tools = {
        // id, label, description; multiSource
        {QStringLiteral("qx_paper_summariser"), QStringLiteral("Paper Summariser"),
         QStringLiteral("Summarise one paper from uploaded PDF/DOCX or paste."), false},
        {QStringLiteral("qx_critical_appraisal"), QStringLiteral("Critical Appraisal"),
         QStringLiteral("Appraise design, methods, findings, and limitations."), false},
        {QStringLiteral("qx_literature_synthesiser"), QStringLiteral("Literature Synthesiser"),
         QStringLiteral("Synthesise themes across multiple uploaded papers."), true},
        {QStringLiteral("qx_research_gap_finder"), QStringLiteral("Research Gap Finder"),
         QStringLiteral("Provisional gaps grounded only in the supplied collection."), true},
        {QStringLiteral("qx_evidence_table_builder"), QStringLiteral("Evidence Table Builder"),
         QStringLiteral("Comparison matrix with one row per source."), true},
        {QStringLiteral("qx_thematic_mapper"), QStringLiteral("Thematic Mapper"),
         QStringLiteral("Map themes to source-anchored passages."), true},
        {QStringLiteral("qx_citation_checker"), QStringLiteral("Citation Checker"),
         QStringLiteral("Check in-text citations; flag unverifiable items."), false},
        {QStringLiteral("qx_reference_formatter"), QStringLiteral("Reference Formatter"),
         QStringLiteral("Format references; mark unverified metadata."), false},
        {QStringLiteral("qx_literature_review_drafter"), QStringLiteral("Literature Review Drafter"),
         QStringLiteral("Draft a review grounded only in supplied sources."), true},
    };
    return tools;
}

// An unknown id is not reported here; a caller that must tell it from a real match asks
// isLiteratureToolId.
const LiteratureTool& literatureToolById(QStringView id) { return toolRowOrFirst(literatureTools(), id); }

bool isLiteratureToolId(QStringView id) { return findToolRow(literatureTools(), id) != nullptr; }

}  // namespace quillon
