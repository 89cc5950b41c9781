// ResearchProjectsApi: the research-project operations of the backend, typed. Every operation
// on one project takes the project's id first; the id travels as one encoded segment of
// "/api/v1/research-projects/<id>" ("." and ".." refused with ApiException), so no id can reach
// another resource. A project reply that is no object is refused ("The backend sent no
// project."): a value that is no object would empty the form, and a later save of the framing
// would then blank the record.
//
// A thin layer over the generic operation of BrindlexApi; made for a call and dropped after it
// (it holds only the client, which outlives it). UI thread only.
#pragma once

#include "app/core/api/records/research_project_record.h"
#include "app/core/api/records/research_tool_run.h"
#include "app/core/kit/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace quillon {

class BrindlexApi;

inline constexpr char kProjectsPath[] = "/api/v1/research-projects";
inline constexpr char kNoProjectReplyMessage[] = "The backend sent no project.";

// What an attached file is to the project.
enum class ProjectDocumentKind { paper, dataset };

// A result the user approved, saved to the project as one of its outputs.
struct ProjectOutputDraft {
    // Empty for a result without an analysis.
    QString analysisId;
    QString appId;
    QString title;
    QString content;
};

class ResearchProjectsApi {
public:
    explicit ResearchProjectsApi(BrindlexApi& api) : _api(&api) {}

    // The object entries of the list, in reply order; none for a reply without a list.
    QCoro::Task<std::vector<Json>> listProjects();
    QCoro::Task<Json> project(QString id);
    // A new project with `title` and an empty framing otherwise; the project the backend made.
    QCoro::Task<Json> createProject(QString title);
    // The framing saved as given; the record the backend answered with, when it is an object.
    QCoro::Task<std::optional<Json>> saveFraming(QString id, ProjectFraming framing);
    // Attaches a file the backend has taken in (its upload id).
    QCoro::Task<> attachDocument(QString id, QString fileId, ProjectDocumentKind kind);
    QCoro::Task<> addNote(QString id, QString content);
    // A pending revision task.
    QCoro::Task<> addTask(QString id, QString title);
    // Runs catalog tool `appId` inside the project with the tool's own `inputs`.
    QCoro::Task<ResearchToolRun> runTool(QString id, QString appId, bool useProjectContext, Json inputs);
    QCoro::Task<> saveOutput(QString id, ProjectOutputDraft output);

private:
    // kProjectsPath, the id as one segment, then `suffix`.
    static std::string projectPath(const QString& id, const char* suffix = "");
    QCoro::Task<std::optional<Json>> call(std::string path, std::optional<Json> body, const char* method);

    BrindlexApi* _api;
};

}  // namespace quillon
