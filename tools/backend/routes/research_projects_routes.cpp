// Research projects: a project's framing, its documents, notes, revision tasks
// and milestones, the analyses tools ran on it and the outputs the user kept.
//
//   GET    /api/v1/research-projects[/]            -> {"projects": [{"id",
//   "title", "discipline",
//          "document_count", "created_at", "updated_at"}]}
//   POST   /api/v1/research-projects[/] {"title", "discipline",
//   "research_problem",
//          "research_questions", "objectives"} -> 201 project
//   GET    /api/v1/research-projects/{id}          -> project
//   PATCH  /api/v1/research-projects/{id} {the five members, each optional} ->
//   project DELETE /api/v1/research-projects/{id}          -> 204 POST
//   /api/v1/research-projects/{id}/documents {"file_id", "kind"} -> 201 {"id",
//   "file_id",
//          "kind", "filename", "version", "size", "created_at"}
//   POST   /api/v1/research-projects/{id}/notes {"title", "content"} -> 201
//   note POST   /api/v1/research-projects/{id}/tasks {"title", "kind",
//   "status"} -> 201 task POST   /api/v1/research-projects/{id}/execute
//   {"app_id", "use_project_context", "inputs"}
//          -> {"result": {"text", "content": {"text"}}, "analysis": {"id",
//          "app_id", "used_project_context", "inputs", "result_text",
//          "created_at"}, "deduplicated"}
//   POST   /api/v1/research-projects/{id}/outputs {"analysis_id", "app_id",
//   "title", "content"}
//          -> 201 output
//   GET
//   /api/v1/research-projects/{id}/{documents|notes|tasks|analyses|outputs|milestones}
//          -> that list
//
// A project: "id", the five framing members, "confidentiality_note", the six
// lists and the times. The list and the create answer with and without the
// trailing slash, as clients write the family's root both ways. A run that
// repeats an earlier one (same tool, inputs and context switch, on an unchanged
// project) answers that analysis again with "deduplicated": true. A run answers
// what POST /api/v1/apps/{id}/execute answers for the tool (the dispatch table,
// with its "AI not configured" switch), followed by the project's context when
// asked; the two reviewer-pair tools refuse a run without both
// "reviewer_comments" and "revision_evidence" (422 "app_input_invalid"). Kept
// per install key.
#include "tools/backend/backend_context.h"
#include "tools/backend/memory_store.h"
#include "tools/backend/route_error.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/app_dispatch.h"
#include "tools/backend/routes/route_areas.h"
#include "tools/backend/routes/route_helpers.h"

#include <QCryptographicHash>

#include <algorithm>

namespace quillon::backend {

namespace {

const char* const kFramingKeys[] = {"title", "discipline", "research_problem", "research_questions", "objectives"};
const char* const kLists[] = {"documents", "notes", "tasks", "analyses", "outputs", "milestones"};

// The install's area with both of its members in place. The store is ordered
// JSON, whose objects keep their members in a vector: adding a member moves its
// siblings, so the members are made before any handler holds a reference into
// them.
Json& projectArea(BackendContext& context, const Request& request) {
    Json& area = context.store.area(request.installKey(), "research_projects");
    for (const char* key : {"projects", "fingerprints"}) {
        if (!area.contains(key)) area[key] = Json::object();
    }
    return area;
}

Json& projects(BackendContext& context, const Request& request) { return projectArea(context, request)["projects"]; }

// Run fingerprints by analysis id, beside the projects so that no reply carries
// them.
Json& fingerprints(BackendContext& context, const Request& request) {
    return projectArea(context, request)["fingerprints"];
}

Json& requireProject(BackendContext& context, const Request& request) {
    Json& all = projects(context, request);
    const std::string id = pathId(request);
    const auto it = all.find(id);
    if (it == all.end()) notFound("research project", id);
    return *it;
}

Json milestone(BackendContext& context, const char* title, const char* due) {
    Json m;
    m["id"] = context.store.newId("mile");
    m["title"] = title;
    m["due_label"] = due;
    m["status"] = "pending";
    return m;
}

// What a run with the project's context reads: the framing, the documents and
// the notes.
std::string contextFingerprint(const Json& project) {
    Json basis;
    for (const char* key : kFramingKeys) basis[key] = project[key];
    basis["documents"] = project["documents"];
    basis["notes"] = project["notes"];
    return QCryptographicHash::hash(toJsonBytes(basis), QCryptographicHash::Sha256).toHex().toStdString();
}

Json stringInputs(const Json& body) {
    const Json inputs = objectMember(body, "inputs");
    for (const auto& [key, value] : inputs.items()) {
        if (!value.is_string()) throw RouteError(422, "validation_error", "The input \"" + key + "\" must be text.");
    }
    return inputs;
}

// The tools that answer reviewers point by point need both the comments and the
// evidence.
bool isReviewerPairTool(const std::string& appId) {
    return appId == "qx_reviewer_response_drafter" || appId == "qx_response_to_reviewers";
}

void checkReviewerPair(const std::string& appId, const Json& inputs) {
    if (!isReviewerPairTool(appId)) return;
    for (const char* key : {"reviewer_comments", "revision_evidence"}) {
        if (trimmed(inputs.value(key, std::string())).empty()) {
            throw RouteError(422, "app_input_invalid",
                             "Add reviewer comments and evidence of revisions before "
                             "drafting a response.");
        }
    }
}

// The tool's own answer, as /apps/{id}/execute gives it, and the project's
// context under it when the run asked for it.
std::string runText(const AppRun& run, const Json& project, bool useContext) {
    std::string text = answerAppRun(run).text;
    if (useContext) {
        text += toStd(QStringLiteral("\n\n*Project context: %1. Research problem: %2. %3 "
                                     "document(s), %4 note(s).*")
                          .arg(fromStd(project.value("title", std::string())),
                               fromStd(project.value("research_problem", std::string())))
                          .arg(project["documents"].size())
                          .arg(project["notes"].size()));
    }
    return text;
}

Json runReply(const Json& analysis, bool deduplicated) {
    Json out;
    out["result"]["text"] = analysis["result_text"];
    out["result"]["content"]["text"] = analysis["result_text"];
    out["analysis"] = analysis;
    out["deduplicated"] = deduplicated;
    return out;
}

}  // namespace

void registerResearchProjectsRoutes(Router& router, BackendContext& context) {
    const QString base = QStringLiteral("/api/v1/research-projects");

    const Router::Handler list = [&context](const Request& request) {
        Json items = Json::array();
        for (const auto& [id, project] : projects(context, request).items()) {
            Json entry;
            entry["id"] = project["id"];
            entry["title"] = project["title"];
            entry["discipline"] = project["discipline"];
            entry["document_count"] = project["documents"].size();
            entry["created_at"] = project["created_at"];
            entry["updated_at"] = project["updated_at"];
            items.push_back(std::move(entry));
        }
        Json out;
        out["projects"] = std::move(items);
        return Response::json(out);
    };
    const Router::Handler create = [&context](const Request& request) {
        const Json body = request.jsonObject();
        Json project;
        project["id"] = context.store.newId("proj");
        project["title"] = requiredText(body, "title");
        for (const char* key : kFramingKeys) {
            if (std::string_view(key) != "title") project[key] = trimmed(textMember(body, key));
        }
        project["confidentiality_note"] =
            "Kept for this installation only. Documents are never shared across "
            "users or projects.";
        for (const char* key : kLists) project[key] = Json::array();
        project["milestones"].push_back(milestone(context, "Research questions agreed", "Month 1"));
        project["milestones"].push_back(milestone(context, "Full draft for review", "Month 6"));
        project["created_at"] = nowIso();
        project["updated_at"] = project["created_at"];
        const std::string id = project["id"];
        projects(context, request)[id] = project;
        return Response::json(201, project);
    };
    for (const QString& root : {base, base + u'/'}) {
        router.get(root, list);
        router.post(root, create);
    }

    router.get(base + QStringLiteral("/{id}"),
               [&context](const Request& request) { return Response::json(requireProject(context, request)); });

    router.patch(base + QStringLiteral("/{id}"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        Json& project = requireProject(context, request);
        for (const char* key : kFramingKeys) {
            if (!body.contains(key) || body[key].is_null()) continue;
            project[key] = std::string_view(key) == "title" ? requiredText(body, key) : trimmed(textMember(body, key));
        }
        project["updated_at"] = nowIso();
        return Response::json(project);
    });

    router.del(base + QStringLiteral("/{id}"), [&context](const Request& request) {
        requireProject(context, request);
        projects(context, request).erase(pathId(request));
        return Response::empty();
    });

    for (const char* key : kLists) {
        const std::string name = key;
        router.get(base + QStringLiteral("/{id}/") + QString::fromLatin1(key),
                   [&context, name](const Request& request) {
                       return Response::json(requireProject(context, request)[name]);
                   });
    }

    router.post(base + QStringLiteral("/{id}/documents"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        Json& project = requireProject(context, request);
        const StoredFile file = requireFile(context.store, request.installKey(), requiredText(body, "file_id"));
        const std::string kind = textMember(body, "kind", "paper");
        if (kind != "paper" && kind != "dataset" && kind != "other") {
            throw RouteError(422, "validation_error", "kind must be paper, dataset or other.");
        }
        int version = 1;
        for (const Json& d : project["documents"]) {
            if (d.value("filename", std::string()) == toStd(file.filename)) ++version;
        }
        Json document;
        document["id"] = context.store.newId("pdoc");
        document["file_id"] = file.id;
        document["kind"] = kind;
        document["filename"] = toStd(file.filename);
        document["version"] = version;
        document["size"] = file.bytes.size();
        document["created_at"] = nowIso();
        project["documents"].push_back(document);
        project["updated_at"] = nowIso();
        return Response::json(201, document);
    });

    router.post(base + QStringLiteral("/{id}/notes"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        Json& project = requireProject(context, request);
        Json note;
        note["id"] = context.store.newId("pnote");
        const std::string title = trimmed(textMember(body, "title"));
        note["title"] = title.empty() ? "Note" : title;
        note["content"] = requiredText(body, "content");
        note["created_at"] = nowIso();
        project["notes"].push_back(note);
        project["updated_at"] = nowIso();
        return Response::json(201, note);
    });

    router.post(base + QStringLiteral("/{id}/tasks"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        Json& project = requireProject(context, request);
        const std::string status = textMember(body, "status", "pending");
        if (status != "pending" && status != "in_progress" && status != "done") {
            throw RouteError(422, "validation_error", "status must be pending, in_progress or done.");
        }
        Json task;
        task["id"] = context.store.newId("ptask");
        task["title"] = requiredText(body, "title");
        task["kind"] = textMember(body, "kind", "revision");
        task["status"] = status;
        task["created_at"] = nowIso();
        project["tasks"].push_back(task);
        project["updated_at"] = nowIso();
        return Response::json(201, task);
    });

    router.post(base + QStringLiteral("/{id}/execute"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        Json& project = requireProject(context, request);
        const std::string appId = requiredText(body, "app_id");
        const bool useContext = boolMember(body, "use_project_context", true);
        const Json inputs = stringInputs(body);
        checkReviewerPair(appId, inputs);
        // Unknown uploads are refused, and the "AI not configured" switch
        // applies, as for any run.
        const AppRun run = resolveAppRun(request, context, appId, inputs);
        const std::string fingerprint = appId + "|" +
                                        (useContext ? "context:" + contextFingerprint(project) : "no-context") + "|" +
                                        toJsonBytes(inputs).toStdString();
        Json& known = fingerprints(context, request);
        for (const Json& earlier : project["analyses"]) {
            const auto it = known.find(earlier.value("id", std::string()));
            if (it != known.end() && *it == fingerprint) return Response::json(runReply(earlier, true));
        }
        Json analysis;
        analysis["id"] = context.store.newId("ana");
        analysis["app_id"] = appId;
        analysis["used_project_context"] = useContext;
        analysis["inputs"] = inputs;
        analysis["result_text"] = runText(run, project, useContext);
        analysis["created_at"] = nowIso();
        known[analysis["id"].get<std::string>()] = fingerprint;
        project["analyses"].push_back(analysis);
        return Response::json(runReply(analysis, false));
    });

    router.post(base + QStringLiteral("/{id}/outputs"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        Json& project = requireProject(context, request);
        const std::string analysisId = trimmed(textMember(body, "analysis_id"));
        if (!analysisId.empty()) {
            const Json& analyses = project["analyses"];
            const bool known = std::any_of(analyses.begin(), analyses.end(),
                                           [&](const Json& a) { return a.value("id", std::string()) == analysisId; });
            if (!known) notFound("analysis", analysisId);
        }
        Json output;
        output["id"] = context.store.newId("pout");
        output["analysis_id"] = analysisId;
        output["app_id"] = textMember(body, "app_id");
        const std::string title = trimmed(textMember(body, "title"));
        output["title"] = title.empty() ? "Output" : title;
        output["content"] = requiredText(body, "content");
        output["created_at"] = nowIso();
        project["outputs"].push_back(output);
        project["updated_at"] = nowIso();
        return Response::json(201, output);
    });
}

}  // namespace quillon::backend
