#include "app/features/literature/literature_corpus.h"

#include "app/core/api/api_client.h"
#include "app/core/kit/text.h"

#include <cmath>
#include <limits>

namespace quillon {

namespace {

// Reals above this are no longer exact whole numbers.
constexpr double kLargestExactWhole = 9007199254740992.0;  // 2^53

std::optional<std::int64_t> wholeCount(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto count = value.get<std::uint64_t>();
        if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(count);
    }
    if (value.is_number_integer()) {
        const auto count = value.get<std::int64_t>();
        return count >= 0 ? std::optional(count) : std::nullopt;
    }
    if (value.is_number_float()) {
        const double count = value.get<double>();
        if (!std::isfinite(count) || count < 0 || count > kLargestExactWhole || std::floor(count) != count) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(count);
    }
    return std::nullopt;
}

}  // namespace

Json literatureCorpusBody(const std::vector<QString>& uploadIds, const QString& pasted) {
    Json ids = Json::array();
    for (const QString& id : uploadIds) ids.push_back(id.toStdString());
    Json body = Json::object();
    body["file_ids"] = std::move(ids);
    body["text"] = trimWhiteSpace(pasted).toStdString();
    return body;
}

LiteratureCorpusReply readLiteratureCorpusReply(const Json& object) {
    LiteratureCorpusReply reply;
    if (!object.is_object()) return reply;
    if (const auto id = object.find("corpus_id"); id != object.end()) {
        if (id->is_string()) {
            const QString text = QString::fromStdString(id->get<std::string>());
            if (!text.isEmpty()) reply.corpusId = text;
        } else if (id->is_number_integer()) {
            reply.corpusId = QString::fromStdString(id->dump());
        }
    }
    if (const auto count = object.find("document_count"); count != object.end()) reply.documentCount = wholeCount(*count);
    return reply;
}

QString literatureIndexedStatus(const LiteratureCorpusReply& reply) {
    const QString coverage = QStringLiteral("Coverage limited to this collection.");
    if (!reply.documentCount) return QStringLiteral("Indexed. ") + coverage;
    return QStringLiteral("Indexed ") + QString::number(*reply.documentCount) + QStringLiteral(" source(s). ") + coverage;
}

std::optional<std::string> literatureCorpusCancelPath(const QString& corpusId) {
    if (corpusId.isEmpty() || corpusId == u"." || corpusId == u"..") return std::nullopt;
    return std::string(kLiteratureCorpusPath) + "/" + ApiClient::pathSegment(corpusId.toStdString()) + "/cancel";
}

QCoro::Task<> cancelLiteratureCorpus(std::shared_ptr<BrindlexApi> api, QString corpusId) {
    const std::optional<std::string> path = literatureCorpusCancelPath(corpusId);
    if (!path || !api) co_return;
    // The task's argument keeps the client; the await holds only a plain pointer.
    BrindlexApi* client = api.get();
    try {
        co_await client->literatureApi(*path, "POST", std::nullopt);
    } catch (...) {
        // A failed cancel is silent by design (see the header).
    }
}

}  // namespace quillon
