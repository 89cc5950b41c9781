// The owner's usage meter: tool runs and token counts, in total, per installation and per tool,
// and the most recent runs.
//
//   GET /api/v1/usage-meter -> {"total_runs", "total_tokens", "installs": [{"install_id", "runs",
//       "total_tokens", "tools": [{"tool_id", "action", "runs", "total_tokens"}]}],
//       "recent": [{"install_id", "tool_id", "action", "total_tokens", "received_at_ms"}]}, newest
//       run first
//
// Needs the meter switched on and, when it has a code, the X-Usage-Meter-Code header (401
// missing, 403 wrong; route_helpers.h). The figures come from the request log: every answered
// (2xx) tool run since the last reset counts, and its tokens are estimated from the size of
// what was sent (four bytes a token), so no document text is kept or shown. Installations are
// named by a short digest of their key, never by the key itself.
#include "tools/backend/backend_context.h"
#include "tools/backend/backend_settings.h"
#include "tools/backend/path_pattern.h"
#include "tools/backend/request_log.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/route_areas.h"
#include "tools/backend/routes/route_helpers.h"

#include <QCryptographicHash>

#include <map>

namespace quillon::backend {

namespace {

constexpr int kRecentRuns = 50;
constexpr qsizetype kBytesPerToken = 4;
constexpr int kInstallIdChars = 8;

const QByteArray kCodeHeader = "X-Usage-Meter-Code";

// One kind of tool run: where it is posted, and how its tool and action are named.
struct RunRoute {
    PathPattern pattern;
    const char* action;      // null: the "action" path parameter
    const char* toolParam;   // the path parameter naming the tool, or null
    const char* toolMember;  // else the body member naming it, or null
    const char* tool;        // else this fixed name
};

const std::vector<RunRoute>& runRoutes() {
    static const std::vector<RunRoute> routes = {
        {PathPattern(QStringLiteral("/api/v1/apps/{appId}/execute")), "execute", "appId", nullptr, nullptr},
        {PathPattern(QStringLiteral("/api/v1/apps/{appId}/execute/stream")), "stream", "appId", nullptr,
         nullptr},
        {PathPattern(QStringLiteral("/api/v1/assistants/run")), "assistant", nullptr, "tool", nullptr},
        {PathPattern(QStringLiteral("/api/v1/personal-apps/{id}/execute")), "personal", "id", nullptr,
         nullptr},
        {PathPattern(QStringLiteral("/api/v1/research-projects/{id}/execute")), "project", nullptr, "app_id",
         nullptr},
        {PathPattern(QStringLiteral("/api/v1/reader/{action}")), nullptr, nullptr, nullptr, "reader"},
        {PathPattern(QStringLiteral("/api/v1/tasks/{action}")), nullptr, nullptr, nullptr, "tasks"},
    };
    return routes;
}

struct Run {
    std::string installId;
    std::string tool;
    std::string action;
    qint64 tokens = 0;
    qint64 atMs = 0;  // since the backend started
};

std::optional<Run> runOf(const LoggedRequest& entry) {
    if (entry.request.method != "POST" || entry.status < 200 || entry.status > 299) return std::nullopt;
    for (const RunRoute& route : runRoutes()) {
        const auto params = route.pattern.match(entry.request.path);
        if (!params) continue;
        Run run;
        run.action = route.action ? route.action : toStd(params->at(QStringLiteral("action")));
        // Uploads and text reads are not runs of a tool.
        if (run.action == "import" || run.action == "text") return std::nullopt;
        if (route.toolParam) {
            run.tool = toStd(params->at(QString::fromLatin1(route.toolParam)));
        } else if (route.toolMember) {
            const Json body =
                Json::parse(entry.request.body.constBegin(), entry.request.body.constEnd(), nullptr, false);
            const auto it = body.is_object() ? body.find(route.toolMember) : body.end();
            run.tool =
                body.is_object() && it != body.end() && it->is_string() ? it->get<std::string>() : "unknown";
        } else {
            run.tool = route.tool;
        }
        const QString key = entry.request.installKey();
        run.installId = key.isEmpty() ? "anonymous"
                                      : QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256)
                                            .toHex()
                                            .left(kInstallIdChars)
                                            .toStdString();
        run.tokens = (entry.request.body.size() + kBytesPerToken - 1) / kBytesPerToken;
        run.atMs = entry.receivedAtMs;
        return run;
    }
    return std::nullopt;
}

Json report(const RequestLog& log) {
    struct Totals {
        qint64 runs = 0;
        qint64 tokens = 0;
    };
    // Installs and their tools in the order they were first seen.
    std::vector<std::string> installOrder;
    std::map<std::string, Totals> installs;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> toolOrder;
    std::map<std::string, std::map<std::pair<std::string, std::string>, Totals>> tools;
    std::vector<Run> runs;
    for (const LoggedRequest& entry : log.entries()) {
        const std::optional<Run> run = runOf(entry);
        if (!run) continue;
        if (!installs.count(run->installId)) installOrder.push_back(run->installId);
        Totals& install = installs[run->installId];
        ++install.runs;
        install.tokens += run->tokens;
        const auto toolKey = std::make_pair(run->tool, run->action);
        auto& perTool = tools[run->installId];
        if (!perTool.count(toolKey)) toolOrder[run->installId].push_back(toolKey);
        ++perTool[toolKey].runs;
        perTool[toolKey].tokens += run->tokens;
        runs.push_back(*run);
    }

    Json out;
    qint64 totalRuns = 0;
    qint64 totalTokens = 0;
    Json installList = Json::array();
    for (const std::string& id : installOrder) {
        const Totals& t = installs[id];
        totalRuns += t.runs;
        totalTokens += t.tokens;
        Json install;
        install["install_id"] = id;
        install["runs"] = t.runs;
        install["total_tokens"] = t.tokens;
        Json toolList = Json::array();
        for (const auto& key : toolOrder[id]) {
            const Totals& tt = tools[id][key];
            Json tool;
            tool["tool_id"] = key.first;
            tool["action"] = key.second;
            tool["runs"] = tt.runs;
            tool["total_tokens"] = tt.tokens;
            toolList.push_back(std::move(tool));
        }
        install["tools"] = std::move(toolList);
        installList.push_back(std::move(install));
    }
    Json recent = Json::array();
    for (auto it = runs.rbegin(); it != runs.rend() && static_cast<int>(recent.size()) < kRecentRuns; ++it) {
        Json item;
        item["install_id"] = it->installId;
        item["tool_id"] = it->tool;
        item["action"] = it->action;
        item["total_tokens"] = it->tokens;
        item["received_at_ms"] = it->atMs;
        recent.push_back(std::move(item));
    }
    out["total_runs"] = totalRuns;
    out["total_tokens"] = totalTokens;
    out["installs"] = std::move(installList);
    out["recent"] = std::move(recent);
    return out;
}

}  // namespace

void registerUsageMeterRoutes(Router& router, BackendContext& context) {
    router.get(QStringLiteral("/api/v1/usage-meter"), [&context](const Request& request) {
        requireAccessCode(request, context.settings.usageMeter, kCodeHeader, "usage_meter", "usage meter");
        return Response::json(report(context.log));
    });
}

}  // namespace quillon::backend
