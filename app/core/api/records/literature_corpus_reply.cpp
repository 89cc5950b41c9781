/*
 * Turns an indexing answer into two independent optionals, so an unusable corpus id leaves a good
 * document count in place, and the other way round. readLiteratureCorpusReply looks each member
 * up, and wholeCount sorts the count by JSON number kind so that each kind gets its own range
 * check before it is converted.
 */
#include "app/core/api/records/literature_corpus_reply.h"

#include <cmath>
#include <limits>
#include <string>

namespace quillon {

namespace {

// Reals above this are no longer exact whole numbers.
constexpr double kLargestExactWhole = 9007199254740992.0;  // 2^53

std::optional<std::int64_t> wholeCount(const Json& value) {
    // is_number_integer is true for unsigned numbers too, so this branch comes first and checks
    // the upper limit before the cast to a signed type.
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
        // 12.0 passes and gives 12, while 12.5 fails the floor test. The range is checked before
        // the cast below, which would be undefined for a value such as 1e300.
        if (!std::isfinite(count) || count < 0 || count > kLargestExactWhole || std::floor(count) != count) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(count);
    }
    return std::nullopt;
}

}  // namespace

LiteratureCorpusReply readLiteratureCorpusReply(const Json& object) {
    LiteratureCorpusReply reply;
    if (!object.is_object()) return reply;
    if (const auto id = object.find("corpus_id"); id != object.end()) {
        if (id->is_string()) {
            const QString text = QString::fromStdString(id->get<std::string>());
            if (!text.isEmpty()) reply.corpusId = text;
        } else if (id->is_number_integer()) {
            // dump writes an integer as its bare digits, so 42 gives "42"; a real such as 42.0
            // does not reach this branch and leaves the id absent.
            reply.corpusId = QString::fromStdString(id->dump());
        }
    }
    if (const auto count = object.find("document_count"); count != object.end()) reply.documentCount = wholeCount(*count);
    return reply;
}

}  // namespace quillon
