#include "app/core/api/records/analysis_result.h"

namespace quillon {

AnalysisResult AnalysisResult::fromJson(const Json& object) {
    AnalysisResult r;
    r._previewText = stringOr(object, "preview_text", "");
    auto id = optString(object, "id");
    // "file_id" is type-tested only when it is the one that counts.
    r._id = id ? std::move(*id) : stringOr(object, "file_id", "");
    r._filename = stringOr(object, "filename", "");
    checkBool(object, "source_preserved");
    return r;
}

}  // namespace quillon
