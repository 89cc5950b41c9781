/*
 * Holds the grant tools as one constant table and answers lookups by id from it. Both lookups go
 * through grantTools(), so the list a picker shows and the row an id resolves to come from the
 * same objects. Row order carries meaning: callers receive the rows as they stand, and the first
 * one answers for an unknown id.
 */
#include "app/features/grants/grant_tools.h"

#include "app/core/kit/tool_rows.h"

namespace quillon {

const std::vector<GrantTool>& grantTools() {
    // Built once on the first call, even when threads race to it, and kept until the program ends,
    // so references to its rows stay valid. The initialisers are positional, and swapping two of
    // the three adjacent bools still compiles: true, false, true in the budget row means a call is
    // needed, applicant facts are not, and budget lines are asked for.
    static const std::vector<GrantTool> tools = {
        // id, label, description; needsCall, needsApplicantFacts, budget, exportFormat
        {QStringLiteral("qx_funding_call_analyser"), QStringLiteral("Funding Call Analyser"),
         QStringLiteral("Extract eligibility, deadlines, criteria from a call."),
         true, false, false, QStringLiteral("docx")},
        {QStringLiteral("qx_eligibility_checker"), QStringLiteral("Eligibility Checker"),
         QStringLiteral("Pass / fail / unknown vs call + applicant facts."),
         true, true, false, QString()},
        {QStringLiteral("qx_grant_proposal_developer"), QStringLiteral("Grant Proposal Developer"),
         QStringLiteral("Outline proposal sections; no fake results."),
         true, false, false, QStringLiteral("docx")},
        {QStringLiteral("qx_aims_impact_writer"), QStringLiteral("Aims & Impact Writer"),
         QStringLiteral("Aims and impact from your project text."),
         true, false, false, QStringLiteral("docx")},
        {QStringLiteral("qx_budget_justification"), QStringLiteral("Budget Justification Assistant"),
         QStringLiteral("User numbers only; deterministic totals."),
         true, false, true, QStringLiteral("xlsx")},
        {QStringLiteral("qx_work_package_planner"), QStringLiteral("Work Package Planner"),
         QStringLiteral("Work packages with dependencies."),
         false, false, false, QString()},
        {QStringLiteral("qx_milestone_planner"), QStringLiteral("Milestone Planner"),
         QStringLiteral("Timeline milestones; gaps flagged."),
         false, false, false, QString()},
        {QStringLiteral("qx_risk_assessment"), QStringLiteral("Risk Assessment"),
         QStringLiteral("Risk register with mitigations."),
         false, false, false, QString()},
        {QStringLiteral("qx_grant_proposal_reviewer"), QStringLiteral("Grant Proposal Reviewer"),
         QStringLiteral("Compliance, merit, evidence, improvements."),
         true, false, false, QStringLiteral("docx")},
    };
    return tools;
}

// Returns a row of the static table, not a copy.
const GrantTool& grantToolById(QStringView id) { return toolRowOrFirst(grantTools(), id); }

bool isGrantToolId(QStringView id) { return findToolRow(grantTools(), id) != nullptr; }

}  // namespace quillon
