/*
 * Resolves the ids in a run's inputs to stored files and a corpus, then picks the answer.
 * resolveAppRun has to come before answerAppRun, since the generic list reads the resolved files
 * and corpus from the run. The table of behaviours is built on first use and shared as const
 * afterwards; an id it lacks falls through to the generic text.
 */
#include "tools/backend/routes/app_dispatch.h"

#include "tools/backend/backend_context.h"
#include "tools/backend/memory_store.h"
#include "tools/backend/route_error.h"

#include <QStringList>

namespace quillon::backend {

namespace {

// The inputs the first line already shows, in the order it looks for them.
constexpr const char* kLeadKeys[] = {"text", "question"};

std::string oneLine(std::string value) {
    for (char& c : value) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    return value;
}

std::vector<std::string> splitIds(const std::string& list) {
    std::vector<std::string> ids;
    // SkipEmptyParts drops the gap in "a,,b" and the check after trimming drops blank pieces, so "
    // a, ,b" gives "a" and "b".
    for (const QString& part : fromStd(list).split(u',', Qt::SkipEmptyParts)) {
        const QString id = part.trimmed();
        if (!id.isEmpty()) ids.push_back(toStd(id));
    }
    return ids;
}

// Picks the input for the first line: with "text" empty and "question" set it returns "question",
// with neither an empty string. A value that is not a string makes get throw.
std::string leadKey(const Json& inputs) {
    for (const char* key : kLeadKeys) {
        const auto it = inputs.find(key);
        if (it != inputs.end() && !it->get<std::string>().empty()) return key;
    }
    return {};
}

}  // namespace

std::string AppRun::input(const char* key) const {
    const auto it = inputs.find(key);
    return it != inputs.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void AppDispatch::add(const std::string& appId, AppBehaviour behaviour, AppCompute compute) {
    _behaviours[appId] = Entry{.behaviour = std::move(behaviour), .compute = compute};
}

const AppDispatch::Entry* AppDispatch::find(const std::string& appId) const {
    const auto it = _behaviours.find(appId);
    return it == _behaviours.end() ? nullptr : &it->second;
}

const AppDispatch& AppDispatch::standard() {
    // The lambda runs once, on the first call; the static keeps the table alive for the pointers
    // that find returns.
    static const AppDispatch table = [] {
        AppDispatch dispatch;
        addDesignBehaviours(dispatch);
        addStatisticsBehaviours(dispatch);
        addReviewBehaviours(dispatch);
        addGrantsBehaviours(dispatch);
        addCommsBehaviours(dispatch);
        return dispatch;
    }();
    return table;
}

AppRun resolveAppRun(const Request& request, BackendContext& context, std::string appId, Json inputs) {
    // The run refers to the request and context without copying them, so both must outlive it.
    AppRun run{.request = request, .context = context, .appId = std::move(appId), .inputs = std::move(inputs),
               .files = {}, .corpus = nullptr};
    const QString requester = request.installKey();
    std::vector<std::string> fileIds;
    if (const std::string id = trimmed(run.input("file_id")); !id.empty()) fileIds.push_back(id);
    // Ids are not deduplicated: one named in both inputs gives two entries in run.files.
    for (const std::string& id : splitIds(run.input("file_ids"))) fileIds.push_back(id);
    for (const std::string& id : fileIds) {
        run.files.push_back(requireFile(context.store, requester, id, FileFamily::file));
    }
    if (const std::string id = trimmed(run.input("corpus_id")); !id.empty()) {
        const Json* area = context.store.findArea(requester, "literature");
        // A missing area or corpora object counts as an unknown corpus, so it is refused the same
        // way.
        const Json* corpora = area && area->contains("corpora") ? &area->at("corpora") : nullptr;
        if (!corpora || !corpora->contains(id)) notFound("corpus", id);
        // A copy, so later changes in the store do not show in this run.
        run.corpus = corpora->at(id);
        // A cancel that hit the wrong corpus shows on the next run that uses it.
        if (run.corpus.value("status", std::string()) == "cancelled") {
            throw RouteError(409, "corpus_cancelled", "This corpus was cancelled. Index the session again.");
        }
    }
    return run;
}

std::string resultText(const std::string& appId, const Json& inputs) {
    const std::string key = leadKey(inputs);
    return "[" + appId + "] " + (key.empty() ? std::string() : inputs.at(key).get<std::string>());
}

std::string receivedInputsList(const AppRun& run) {
    const std::string lead = leadKey(run.inputs);
    std::string list;
    std::size_t nextFile = 0;
    for (const auto& [key, value] : run.inputs.items()) {
        // Only the key used in the first line is left out; when both "text" and "question" are
        // filled, "question" is still listed.
        if (key == lead) continue;
        std::string shown = value.get<std::string>();
        if (key == "file_id" || key == "file_ids") {
            // Counts ids by the same rules as resolveAppRun, so a blank "file_id" counts 0 and
            // takes no file name.
            const std::size_t count = key == "file_id" ? (trimmed(shown).empty() ? 0 : 1) : splitIds(shown).size();
            QStringList names;
            for (std::size_t i = 0; i < count && nextFile < run.files.size(); ++i) names << run.files[nextFile++].filename;
            if (!names.isEmpty()) shown = toStd(names.join(QStringLiteral(", ")));
        } else if (key == "corpus_id" && run.corpus.is_object()) {
            const Json names = run.corpus.value("filenames", Json::array());
            QStringList shownNames;
            for (const Json& name : names) shownNames << fromStd(name.get<std::string>());
            // The number comes from document_count, not from the names: 2 with two names gives "
            // (2 documents: a.pdf, b.pdf)", without names " (2 documents)".
            const int documents = run.corpus.value("document_count", 0);
            shown += " (" + std::to_string(documents) + (documents == 1 ? " document" : " documents") +
                     (shownNames.isEmpty() ? std::string() : ": " + toStd(shownNames.join(QStringLiteral(", ")))) + ")";
        }
        list += "- " + key + ": " + oneLine(shown) + "\n";
    }
    return list;
}

AppAnswer genericAnswer(const AppRun& run) {
    AppAnswer answer{.text = resultText(run.appId, run.inputs)};
    if (const std::string list = receivedInputsList(run); !list.empty()) {
        // Drops the line break that ends the last item; the list is not empty here, so size() - 1
        // cannot wrap.
        answer.text += "\n\n" + list.substr(0, list.size() - 1);
    }
    return answer;
}

AppAnswer answerAppRun(const AppRun& run) {
    const AppDispatch::Entry* entry = AppDispatch::standard().find(run.appId);
    if (!entry) return genericAnswer(run);
    // An id without a behaviour has already been answered, so the switch affects only generative
    // entries.
    if (entry->compute == AppCompute::generative && run.context.settings.llmNotConfigured) {
        throw RouteError(503, "llm_not_configured",
                         "No AI provider is configured. Deterministic compute tools still run without it.");
    }
    return entry->behaviour(run);
}

}  // namespace quillon::backend
