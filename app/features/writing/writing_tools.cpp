/*
 * Holds the fixed table of writing tools, finds a tool in it by id, and turns a tool's options
 * into a list of starting values. The table is built on the first call and shared from then on, so
 * lookups hand out references into it, while each list of values is a fresh copy the caller may
 * change.
 */
#include "app/features/writing/writing_tools.h"

namespace quillon {

const std::vector<WritingTool>& writingTools() {
    // Each row follows the member order of WritingTool: id, label, description, options with
    // choices, replacesSelection, text inputs. An option row is key, label, choices, default
    // value, so abstract_style offers structured and unstructured and starts as structured.
    static const std::vector<WritingTool> tools = {
        {QStringLiteral("qx_scientific_proofread"), QStringLiteral("Scientific Proofread"),
         QStringLiteral("Correct language without altering results or scientific claims."), {}, true, {}},
        {QStringLiteral("qx_academic_polish"), QStringLiteral("Academic Polish"),
         QStringLiteral("Improve clarity, concision, coherence, and academic tone."), {}, true, {}},
        {QStringLiteral("qx_scientific_rewrite"), QStringLiteral("Scientific Rewrite"),
         QStringLiteral("Controlled rewrite that preserves meaning and numerical accuracy."), {}, true, {}},
        {QStringLiteral("qx_argument_strengthener"), QStringLiteral("Argument Strengthener"),
         QStringLiteral("Flag weak logic, unsupported conclusions, and missing evidence."), {}, false, {}},
        {QStringLiteral("qx_paragraph_restructure"), QStringLiteral("Paragraph Restructure"),
         QStringLiteral("Clear topic sentence and logical paragraph flow."), {}, true, {}},
        {QStringLiteral("qx_clarity_improver"), QStringLiteral("Clarity Improver"),
         QStringLiteral("Reduce ambiguity while preserving scientific meaning."), {}, true, {}},
        {QStringLiteral("qx_abstract_writer"), QStringLiteral("Abstract Writer"),
         QStringLiteral("Draft a structured abstract from supplied material only."),
         {{QStringLiteral("abstract_style"), QStringLiteral("Style"),
           {QStringLiteral("structured"), QStringLiteral("unstructured")}, QStringLiteral("structured")}},
         true, {}},
        {QStringLiteral("qx_title_optimiser"), QStringLiteral("Title Optimiser"),
         QStringLiteral("Propose optimised research titles with rationale."), {}, false, {}},
        {QStringLiteral("qx_journal_style_adapter"), QStringLiteral("Journal Style Adapter"),
         QStringLiteral("Adapt text using journal guidelines, or generic academic editing."), {}, true,
         {{QStringLiteral("journal_guidelines"), QStringLiteral("Journal guidelines (optional)"), {}, QString()}}},
        {QStringLiteral("qx_reviewer_response_drafter"), QStringLiteral("Reviewer Response Drafter"),
         QStringLiteral("Point-by-point responses from comments plus revision evidence."), {}, false,
         {{QStringLiteral("reviewer_comments"), QStringLiteral("Reviewer comments"), {}, QString()},
          {QStringLiteral("revision_evidence"), QStringLiteral("Evidence of revisions"), {}, QString()}}},
    };
    return tools;
}

// The comparison is exact and case-sensitive, and the result belongs to the static table, so
// callers must not free it.
const WritingTool& writingToolById(QStringView id) {
    for (const auto& tool : writingTools()) {
        if (tool.id == id) {
            return tool;
        }
    }
    // The row placed first in the table is also the fallback for an unknown id, so reordering the
    // rows changes what such an id gets.
    return writingTools().front();
}

// For example, qx_abstract_writer gives one pair, abstract_style with structured;
// qx_reviewer_response_drafter gives two, reviewer_comments before revision_evidence; a tool with
// neither options nor text inputs gives an empty list.
WritingOptionValues defaultOptionsFor(const WritingTool& tool) {
    WritingOptionValues values;
    for (const auto& option : tool.options) values.emplace_back(option.key, option.defaultValue);
    for (const auto& input : tool.textInputs) values.emplace_back(input.key, input.defaultValue);
    return values;
}

}  // namespace quillon
