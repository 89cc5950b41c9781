// DocumentDraft: a drafted or combined office document (draftDocument, combineDocuments): its
// title, the mark-up text to preview, a note and the questions the backend wants answered.
//
// Immutable; made only by fromJson; owned by the document studio. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <string>
#include <vector>

namespace quillon {

class DocumentDraft {
public:
    // Throws JsonTypeError when a member has the wrong type.
    static DocumentDraft fromJson(const Json& object);

    const std::string& title() const { return _title; }
    const std::string& previewText() const { return _previewText; }
    const std::string& note() const { return _note; }
    const std::vector<std::string>& questions() const { return _questions; }

private:
    DocumentDraft() = default;

    std::string _title;
    std::string _previewText;
    std::string _note;
    std::vector<std::string> _questions;
};

}  // namespace quillon
