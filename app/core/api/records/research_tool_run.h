// ResearchToolRun: what a catalog tool run inside a research project answered (the execute
// operation of ResearchProjectsApi): the result's text, the analysis the run created and
// whether the backend reused an identical earlier analysis instead of running again.
//
// Immutable; made only by fromJson, which never fails: a reply that is no object reads as a
// run without text, analysis or reuse. Owned by the research projects controller. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <QString>

#include <optional>

namespace quillon {

class ResearchToolRun {
public:
    static ResearchToolRun fromJson(const Json& reply);

    // The first usable text of the reply (extractResultText).
    const std::optional<QString>& text() const { return _text; }
    const std::optional<QString>& analysisId() const { return _analysisId; }
    // True only for "deduplicated": true.
    bool deduplicated() const { return _deduplicated; }

private:
    ResearchToolRun() = default;

    std::optional<QString> _text;
    std::optional<QString> _analysisId;
    bool _deduplicated = false;
};

}  // namespace quillon
