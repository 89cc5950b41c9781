/*
 * Delegates the text and the analysis id to the shared project-record readers and reads the reuse
 * flag itself.
 */
#include "app/core/api/records/research_tool_run.h"

#include "app/core/api/records/research_project_record.h"

namespace quillon {

ResearchToolRun ResearchToolRun::fromJson(const Json& reply) {
    ResearchToolRun run;
    if (!reply.is_object()) return run;
    run._text = extractResultText(reply);
    run._analysisId = runAnalysisId(reply);
    const auto deduplicated = reply.find("deduplicated");
    // The type test comes before get, which throws on a value that is no boolean.
    run._deduplicated = deduplicated != reply.end() && deduplicated->is_boolean() && deduplicated->get<bool>();
    return run;
}

}  // namespace quillon
