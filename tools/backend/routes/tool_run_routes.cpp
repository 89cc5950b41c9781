#include "tools/backend/routes/tool_run_routes.h"

#include "tools/backend/app_catalog.h"
#include "tools/backend/backend_context.h"
#include "tools/backend/live_body.h"
#include "tools/backend/memory_store.h"
#include "tools/backend/route_error.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/app_dispatch.h"

#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillon::backend {

namespace {

using namespace std::chrono_literals;

// Between two events of a streamed run: slow enough that a test can cancel mid-run, fast
// enough that a whole run takes a few milliseconds per word.
constexpr auto kStreamEventInterval = 5ms;

// {"inputs": {...}} with text values, in their order.
Json readInputs(const Request& request) {
    const Json body = request.jsonObject();
    const auto inputs = body.find("inputs");
    if (inputs == body.end() || !inputs->is_object()) {
        throw RouteError(422, "app_input_invalid", "The request needs an \"inputs\" object.");
    }
    for (const auto& [key, value] : inputs->items()) {
        if (!value.is_string()) {
            throw RouteError(422, "app_input_invalid", "The input \"" + key + "\" must be text.");
        }
    }
    return *inputs;
}

std::string checkedAppId(const Request& request) {
    const std::string appId = toStd(request.param(QStringLiteral("appId")));
    if (const CatalogApp* app = AppCatalog::find(appId); app && !app->implemented) {
        throw RouteError(501, "app_not_implemented", "The tool \"" + appId + "\" is not available yet.");
    }
    return appId;
}

// The pieces a streamed result arrives in: each word with the space that follows it.
std::vector<std::string> wordPieces(const std::string& text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : text) {
        piece.push_back(c);
        if (c == ' ') {
            pieces.push_back(std::move(piece));
            piece.clear();
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

// One streamed run: a timer writes its events into the live body until the run ends, the
// client leaves or the run is cancelled.
struct StreamedRun {
    std::string runId;
    std::string text;
    std::vector<std::string> pieces;
    std::size_t next = 0;
    std::shared_ptr<LiveBody> body;
    std::unique_ptr<QTimer> timer;
    bool ended = false;
};

class RunTable : public std::enable_shared_from_this<RunTable> {
public:
    void start(std::shared_ptr<StreamedRun> run) {
        _runs[run->runId] = run;
        run->timer = std::make_unique<QTimer>();
        run->timer->setInterval(kStreamEventInterval);
        // Weak both ways: the connection may hold the live body after the routes are gone.
        std::weak_ptr<StreamedRun> weakRun = run;
        std::weak_ptr<RunTable> weakTable = weak_from_this();
        QObject::connect(run->timer.get(), &QTimer::timeout, [weakTable, weakRun] {
            auto table = weakTable.lock();
            auto r = weakRun.lock();
            if (table && r) table->step(*r);
        });
        run->body->onClientGone([weakTable, weakRun] {
            auto table = weakTable.lock();
            auto r = weakRun.lock();
            if (table && r) table->end(*r);
        });
        run->timer->start();
    }

    // Whether a run of that id was streaming and is now cancelled; throws for unknown ids.
    bool cancel(const std::string& runId) {
        const auto it = _runs.find(runId);
        if (it == _runs.end()) {
            throw RouteError(404, "run_not_found", "No run with the id \"" + runId + "\".");
        }
        StreamedRun& run = *it->second;
        if (run.ended) return false;
        Json event;
        event["event"] = "cancelled";
        event["run_id"] = run.runId;
        run.body->writeEvent(event);
        end(run);
        return true;
    }

private:
    void step(StreamedRun& run) {
        if (run.ended) return;
        Json event;
        if (run.next < run.pieces.size()) {
            event["event"] = "delta";
            event["run_id"] = run.runId;
            event["text"] = run.pieces[run.next++];
            run.body->writeEvent(event);
            return;
        }
        event["event"] = "result";
        event["run_id"] = run.runId;
        event["result"]["text"] = run.text;
        event["result"]["note"] = "";
        run.body->writeEvent(event);
        end(run);
    }

    // The run stays in the table, so a late cancel answers false rather than "not found".
    void end(StreamedRun& run) {
        if (run.ended) return;
        run.ended = true;
        // Stopped, not deleted: this may run inside the timer's own signal.
        run.timer->stop();
        run.body->finish();
    }

    std::map<std::string, std::shared_ptr<StreamedRun>> _runs;
};

}  // namespace

void registerToolRunRoutes(Router& router, BackendContext& context) {
    auto runs = std::make_shared<RunTable>();

    router.post(QStringLiteral("/api/v1/apps/{appId}/execute"), [&context](const Request& request) {
        const std::string appId = checkedAppId(request);
        // Unknown or foreign uploads and corpora are refused before any tool runs.
        const AppRun run = resolveAppRun(request, context, appId, readInputs(request));
        AppAnswer answer = answerAppRun(run);
        Json body;
        body["app_id"] = appId;
        body["output_type"] = "text";
        body["text"] = std::move(answer.text);
        if (!answer.content.is_null()) body["content"] = std::move(answer.content);
        body["note"] = "";
        body["model"] = "stand-in";
        body["provider"] = "stand-in";
        body["allowed_actions"] = Json::array({"copy", "replace"});
        return Response::json(body);
    });

    router.post(QStringLiteral("/api/v1/apps/{appId}/execute/stream"),
                [runs, &context](const Request& request) {
                    const std::string appId = checkedAppId(request);
                    const Json inputs = readInputs(request);
                    auto run = std::make_shared<StreamedRun>();
                    run->runId = context.store.newId("run");
                    run->text = resultText(appId, inputs);
                    run->pieces = wordPieces(run->text);
                    Response response = Response::liveSse();
                    run->body = response.live;
                    runs->start(run);
                    return response;
                });

    router.post(QStringLiteral("/api/v1/runs/{runId}/cancel"), [runs](const Request& request) {
        const std::string runId = toStd(request.param(QStringLiteral("runId")));
        Json body;
        body["cancelled"] = runs->cancel(runId);
        body["run_id"] = runId;
        return Response::json(body);
    });
}

}  // namespace quillon::backend
