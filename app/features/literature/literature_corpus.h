// The literature corpus as the workspace talks about it with the backend: the body that indexes
// the uploads and the pasted text as one collection, the reading of the answer, the status line
// it gives, and the cancel of a corpus's job.
//
// The answer's "corpus_id" is taken as text: a string as it is, an integer in decimal; any other
// value (and an empty string) means the answer named no corpus. A corpus id comes from outside,
// so the cancel puts it into its path as one percent-encoded segment, and sends nothing at all
// for an empty id, "." or "..".
//
// Pure functions, and one detached-safe task; UI thread for the task, any thread otherwise.
#pragma once

#include "app/core/api/brindlex_api.h"
#include "app/core/kit/json.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

inline constexpr char kLiteratureCorpusPath[] = "/corpus";

// {"file_ids": every upload id in order (an array, also when empty), "text": the pasted text
// trimmed (also when empty)}.
Json literatureCorpusBody(const std::vector<QString>& uploadIds, const QString& pasted);

struct LiteratureCorpusReply {
    std::optional<QString> corpusId;
    // "document_count" when it is a whole number of at least 0.
    std::optional<std::int64_t> documentCount;

    bool operator==(const LiteratureCorpusReply&) const = default;
};

// Reads an indexing answer that is a JSON object.
LiteratureCorpusReply readLiteratureCorpusReply(const Json& object);

// "Indexed 3 source(s). Coverage limited to this collection.", or without a count when the
// answer gave none: "Indexed. Coverage limited to this collection.".
QString literatureIndexedStatus(const LiteratureCorpusReply& reply);

// "/corpus/<id>/cancel" with the id encoded as one segment; none for "", "." and "..".
std::optional<std::string> literatureCorpusCancelPath(const QString& corpusId);

// Asks the backend to cancel the corpus's job. Sends nothing for an id the path refuses, and
// swallows every failure: a cancel that did not reach the backend leaves the user nothing to do.
QCoro::Task<> cancelLiteratureCorpus(std::shared_ptr<BrindlexApi> api, QString corpusId);

}  // namespace quillon
