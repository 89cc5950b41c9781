// The tool runs of POST /api/v1/apps/{appId}/execute by app id: one table of behaviours, filled
// by one file per area (design_behaviours.cpp, and the grants, comms, review and statistics
// areas beside it). An id without a behaviour gets the generic answer.
//
// Every run first goes through the one resolver: "file_id", "file_ids" (comma-separated) and
// "corpus_id" must name uploads and corpora that the request's install key may see (its own and
// the anonymous uploads); an unknown id, or one of another install, is refused with 404
// ("file_not_found" for files, "not_found" for corpora) in the backend's error shape, before any
// behaviour runs; a cancelled corpus is refused with 409 "corpus_cancelled".
//
// The generic answer keeps the first line "[appId] text" (the "text" input, else "question")
// and adds a mark-up list of every other input received, files by name, so journeys and
// screenshots show what arrived.
//
// A behaviour marked generative stands for one that needs the language model: while the
// backend's "AI not configured" switch is on it answers 503 "llm_not_configured" (after the
// resolver's checks), and the deterministic ones still run. Used on the backend's one thread.
#pragma once

#include "tools/backend/json_text.h"
#include "tools/backend/routes/route_helpers.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quillon::backend {

struct BackendContext;

// One run as a behaviour sees it: the inputs as sent and the stored things they name.
struct AppRun {
    const Request& request;
    BackendContext& context;
    std::string appId;
    // Text values, in the order sent.
    Json inputs;
    // "file_id" first, then "file_ids" in order.
    std::vector<StoredFile> files;
    // The corpus "corpus_id" names, as the literature routes keep it; null when none.
    Json corpus;

    // The input as text; empty when it was not sent.
    std::string input(const char* key) const;
};

// What a behaviour answers: the result's mark-up text and, when it has one, its content object.
struct AppAnswer {
    std::string text;
    Json content = nullptr;
};

using AppBehaviour = std::function<AppAnswer(const AppRun& run)>;

// Whether a behaviour needs the language model (and so fails while none is configured).
enum class AppCompute { deterministic, generative };

class AppDispatch {
public:
    struct Entry {
        AppBehaviour behaviour;
        AppCompute compute = AppCompute::deterministic;
    };

    void add(const std::string& appId, AppBehaviour behaviour, AppCompute compute = AppCompute::deterministic);
    // Null for ids without a behaviour.
    const Entry* find(const std::string& appId) const;

    // The table every stand-in backend uses, filled once by the area files.
    static const AppDispatch& standard();

private:
    std::map<std::string, Entry> _behaviours;
};

// The areas' parts of the table.
void addDesignBehaviours(AppDispatch& dispatch);
void addStatisticsBehaviours(AppDispatch& dispatch);
void addReviewBehaviours(AppDispatch& dispatch);
void addGrantsBehaviours(AppDispatch& dispatch);
void addCommsBehaviours(AppDispatch& dispatch);

// Resolves the references of `inputs` for the request; throws the 404 described above.
AppRun resolveAppRun(const Request& request, BackendContext& context, std::string appId, Json inputs);

// "[appId] text": the first line of every stand-in result.
std::string resultText(const std::string& appId, const Json& inputs);
// The generic answer: the first line, then "- key: value" for every other input, files named.
AppAnswer genericAnswer(const AppRun& run);
// The list of the generic answer alone (empty when no other input arrived).
std::string receivedInputsList(const AppRun& run);

// The answer for the run: its behaviour's, else the generic one; 503 "llm_not_configured" for a
// generative behaviour while the switch is on.
AppAnswer answerAppRun(const AppRun& run);

}  // namespace quillon::backend
