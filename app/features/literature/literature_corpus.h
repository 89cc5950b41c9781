// The status line a literature collection's indexing answer gives.
//
// Pure function, any thread.
#pragma once

#include "app/core/api/records/literature_corpus_reply.h"

#include <QString>

namespace quillon {

// "Indexed 3 source(s). Coverage limited to this collection.", or without a count when the
// answer gave none: "Indexed. Coverage limited to this collection.".
QString literatureIndexedStatus(const LiteratureCorpusReply& reply);

}  // namespace quillon
