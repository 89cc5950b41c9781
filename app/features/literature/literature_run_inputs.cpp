/*
 * Turns the workspace's state into the key and value map of one run. A key is left out when there
 * is nothing to put in it, except "text" for the citation tools, and the last step reads what
 * earlier ones stored, so the order must stay.
 */
#include "app/features/literature/literature_run_inputs.h"

#include "app/core/kit/text.h"

#include <QStringList>

namespace quillon {

bool readsPastedCitations(const LiteratureTool& tool) {
    return tool.id == u"qx_citation_checker" || tool.id == u"qx_reference_formatter";
}

ToolInputs literatureRunInputs(const LiteratureTool& tool, const LiteratureRunState& state) {
    ToolInputs inputs;
    const QString notes = trimWhiteSpace(state.notes);
    const QString pasted = trimWhiteSpace(state.pasted);
    const bool citations = readsPastedCitations(tool);
    const std::vector<QString>& uploads = state.uploadIds;

    if (!notes.isEmpty()) inputs["text"] = notes.toStdString();
    if (citations) inputs["text"] = (pasted.isEmpty() ? notes : pasted).toStdString();
    if (state.corpusId && !state.corpusId->isEmpty()) inputs["corpus_id"] = state.corpusId->toStdString();
    if (uploads.size() == 1 && !tool.multiSource) inputs["file_id"] = uploads.front().toStdString();
    if (!uploads.empty() && tool.multiSource) {
        inputs["file_ids"] = QStringList(uploads.begin(), uploads.end()).join(u',').toStdString();
    }
    // "text" is already set here for these tools, so its emptiness decides: blank notes and paste
    // with uploads a and b give "file_id" a.
    if (citations && !uploads.empty()) {
        const auto text = inputs.find("text");
        if (text == inputs.end() || text->second.empty()) inputs["file_id"] = uploads.front().toStdString();
    }
    return inputs;
}

}  // namespace quillon
