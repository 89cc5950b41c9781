// LiteratureApi: the literature corpus's operations on the backend: indexing the uploads and the
// pasted text as one collection, and cancelling a corpus's job.
//
// A corpus id comes from outside, so the cancel puts it into its path as one percent-encoded
// segment, and sends nothing at all for an empty id, "." or "..".
//
// Each operation holds the client for its whole run, so the LiteratureApi may go before the
// operation ends (a cancel runs detached). UI thread.
#pragma once

#include "app/core/api/brindlex_api.h"
#include "app/core/api/records/literature_corpus_reply.h"
#include "app/core/kit/json.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

inline constexpr char kLiteratureCorpusPath[] = "/corpus";

// {"file_ids": every upload id in order (an array, also when empty), "text": the pasted text
// trimmed (also when empty)}.
Json literatureCorpusBody(const std::vector<QString>& uploadIds, const QString& pasted);

// "/corpus/<id>/cancel" with the id encoded as one segment; none for "", "." and "..".
std::optional<std::string> literatureCorpusCancelPath(const QString& corpusId);

class LiteratureApi {
public:
    explicit LiteratureApi(std::shared_ptr<BrindlexApi> api);

    // Indexes the uploads and the pasted text as one collection. None for an answer that is not
    // a JSON object (empty or foreign): it indexed nothing that can be named. Throws as the
    // client does.
    QCoro::Task<std::optional<LiteratureCorpusReply>> indexCorpus(std::vector<QString> uploadIds, QString pasted) const;

    // Asks the backend to cancel the corpus's job. Sends nothing for an id the path refuses, and
    // swallows every failure: a cancel that did not reach the backend leaves the user nothing to
    // do.
    QCoro::Task<> cancelCorpus(QString corpusId) const;

private:
    std::shared_ptr<BrindlexApi> _api;
};

}  // namespace quillon
