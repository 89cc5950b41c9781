// The inputs of a literature tool run, decided from what the workspace holds at run time: the
// analysis notes, the pasted text or citations, the indexed corpus and the uploaded papers.
//
// The decision goes in a fixed order, a later step replacing a key an earlier one set:
//   1. "text": the notes, trimmed, when not empty;
//   2. the citation and reference tools: "text" is the pasted text, trimmed, when not empty,
//      else the trimmed notes, sent even when empty (these tools read citations, not papers);
//   3. "corpus_id": the indexed corpus, when there is one;
//   4. one upload and a single-paper tool: "file_id" is that upload;
//   5. one upload or more and a multi-paper tool: "file_ids" is every upload, joined with ",";
//   6. the citation and reference tools with no text and an upload: "file_id" is the first one.
// So the pasted text reaches the other tools only through the corpus, and a single-paper tool
// with two or more uploads gets no file reference.
//
// Pure function; any thread.
#pragma once

#include "app/core/api/brindlex_api.h"
#include "app/features/literature/literature_tools.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillon {

struct LiteratureRunState {
    QString notes;
    QString pasted;
    // The last indexed corpus; none (or empty) when nothing was indexed.
    std::optional<QString> corpusId;
    // The stored uploads' ids, in upload order.
    std::vector<QString> uploadIds;
};

// Whether the tool reads pasted citations or references rather than papers.
bool readsPastedCitations(const LiteratureTool& tool);

ToolInputs literatureRunInputs(const LiteratureTool& tool, const LiteratureRunState& state);

}  // namespace quillon
