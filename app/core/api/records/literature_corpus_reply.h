// LiteratureCorpusReply: the backend's answer to indexing a literature collection.
//
// The answer's "corpus_id" is taken as text: a string as it is, an integer in decimal; any other
// value (and an empty string) means the answer named no corpus. "document_count" is kept only
// when it is a whole number of at least 0.
//
// A plain value; pure functions, any thread.
#pragma once

#include "app/core/kit/json.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quillon {

struct LiteratureCorpusReply {
    std::optional<QString> corpusId;
    std::optional<std::int64_t> documentCount;

    bool operator==(const LiteratureCorpusReply&) const = default;
};

// Reads an indexing answer that is a JSON object.
LiteratureCorpusReply readLiteratureCorpusReply(const Json& object);

}  // namespace quillon
