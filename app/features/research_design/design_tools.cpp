/*
 * Supplies the fixed table of research-design tools and looks rows up in it by id. Both lookups go
 * through designTools(), so the picker, the id check and the fallback read the same rows. The
 * table is built inside the first call and is only read after that.
 */
#include "app/features/research_design/design_tools.h"

#include "app/core/kit/tool_rows.h"

namespace quillon {

// Row order matters outside this table too: the first row is what designToolById falls back to,
// and the project catalog appends the rows in this order. A row moved to the top therefore becomes
// the new fallback.
const std::vector<DesignTool>& designTools() {
    static const std::vector<DesignTool> tools = {
        // id, label, description; needsParameters
        {QStringLiteral("qx_research_question_builder"), QStringLiteral("Research Question Builder"),
         QStringLiteral("Refine research questions from a problem statement."), false},
        {QStringLiteral("qx_hypothesis_generator"), QStringLiteral("Hypothesis Generator"),
         QStringLiteral("Draft testable hypotheses or qualitative propositions."), false},
        {QStringLiteral("qx_objectives_alignment_checker"), QStringLiteral("Objectives Alignment Checker"),
         QStringLiteral("Check aims, objectives, and question alignment."), false},
        {QStringLiteral("qx_experimental_design_advisor"), QStringLiteral("Experimental Design Advisor"),
         QStringLiteral("Suggest designs and validity threats."), false},
        {QStringLiteral("qx_sample_size_planner"), QStringLiteral("Sample Size Planner"),
         QStringLiteral("Deterministic n from alpha, power, and effect size."), true},
        {QStringLiteral("qx_methodology_developer"), QStringLiteral("Methodology Developer"),
         QStringLiteral("Outline methodology from the design model."), false},
        {QStringLiteral("qx_variable_identifier"), QStringLiteral("Variable Identifier"),
         QStringLiteral("Identify IV, DV, and covariates."), false},
        {QStringLiteral("qx_controls_advisor"), QStringLiteral("Controls Advisor"),
         QStringLiteral("Advise controls and confound mitigation."), false},
        {QStringLiteral("qx_bias_validity_checker"), QStringLiteral("Bias & Validity Checker"),
         QStringLiteral("List bias and validity threats."), false},
        {QStringLiteral("qx_feasibility_reviewer"), QStringLiteral("Feasibility Reviewer"),
         QStringLiteral("Review feasibility risks and go/no-go signals."), false},
    };
    return tools;
}

// An unknown id gives the first row rather than an error, so a caller that must tell the two apart
// asks isDesignToolId first.
const DesignTool& designToolById(QStringView id) { return toolRowOrFirst(designTools(), id); }

bool isDesignToolId(QStringView id) { return findToolRow(designTools(), id) != nullptr; }

}  // namespace quillon
