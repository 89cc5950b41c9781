// BrindlexApi: every operation of the backend service, as views and controllers call them.
//
// Views obtain it from the provider container (apiClientProvider); ApiClient is the production
// implementation and tests substitute fakes. Every operation is asynchronous and fails with
// ApiException unless its comment says otherwise; replies that are JSON but of the wrong shape
// fail with JsonTypeError, and successful replies that are not JSON with JsonFormatError.
//
// Ids that the operations put into a path are percent-encoded as one segment; ids "." and ".."
// are refused (ApiException) before any request is sent. Paths that the generic resource
// operations take are used as the caller gives them: callers encode the values they put there.
//
// UI thread only. Implementations are owned by the provider container.
#pragma once

#include "app/core/api/records/analysis_result.h"
#include "app/core/api/records/app_execution_result.h"
#include "app/core/api/records/assistant_result.h"
#include "app/core/api/records/backend_status.h"
#include "app/core/api/records/document_draft.h"
#include "app/core/api/records/document_file_info.h"
#include "app/core/api/records/document_text_result.h"
#include "app/core/api/records/echo_response.h"
#include "app/core/api/records/health_response.h"
#include "app/core/api/records/presentation_draft.h"
#include "app/core/api/records/presentation_file_info.h"
#include "app/core/api/records/registered_app.h"
#include "app/core/api/records/sheet_change_request.h"
#include "app/core/api/records/sheet_inspection.h"
#include "app/core/api/records/sheet_plan.h"
#include "app/core/api/records/sheet_result_file.h"
#include "app/core/api/records/stored_upload.h"
#include "app/core/api/stream_cancellation.h"
#include "app/core/api/upload_source.h"
#include "app/core/kit/json.h"

#include <QByteArray>
#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

// A tool's input fields, in the order they are sent; setting a key again replaces its value in
// place.
using ToolInputs = nlohmann::ordered_map<std::string, std::string>;

class BrindlexApi {
public:
    virtual ~BrindlexApi() = default;

    // --- Connectivity (JSON pair headers, 8 s each) ---
    virtual QCoro::Task<HealthResponse> health() = 0;
    virtual QCoro::Task<BackendStatus> status() = 0;
    virtual QCoro::Task<std::vector<RegisteredApp>> listApps() = 0;
    virtual QCoro::Task<EchoResponse> echo(std::string message) = 0;

    // --- Tool runs ---
    // The whole result (180 s). Cancelling through `cancel` aborts the request; the call then
    // fails as ApiException kRunCancelledMessage (no request is made when it was cancelled
    // before it was sent).
    virtual QCoro::Task<AppExecutionResult> executeApp(std::string appId, ToolInputs inputs,
                                                       StreamCancellation cancel = {}) = 0;
    // The run's events as they arrive. Lazy: the request is made when the stream is first read.
    // The reply head must come within 240 s (then TimeoutError); after it no limit applies.
    // Connection failures arrive as TransportError, a status of 400 or more as ApiException,
    // a body that is not UTF-8 or a "data:" line that is not JSON as JsonFormatError. Dropping
    // the generator, or cancelling through `cancel`, aborts the reply.
    virtual QCoro::AsyncGenerator<Json> executeAppStream(std::string appId, ToolInputs inputs,
                                                         StreamCancellation cancel = {}) = 0;
    // Asks the backend to stop a streamed run (10 s); true only for "cancelled": true.
    virtual QCoro::Task<bool> cancelRun(std::string runId) = 0;

    // --- Files and documents ---
    // Multipart uploads. A file source is read from disk as the request goes out. Only the
    // reply head is timed; like every other call they fail with ApiException, the
    // unreachable-backend message for a transport failure or a passed limit, and a source file
    // that cannot be read before anything is sent.
    virtual QCoro::Task<StoredUpload> importAnalysis(UploadSource file, std::string filename,
                                                     std::string kind) = 0;
    virtual QCoro::Task<DocumentDraft> combineDocuments(std::vector<std::string> filenames,
                                                        std::vector<UploadSource> files,
                                                        std::string instruction,
                                                        std::string title) = 0;
    // Downloads return the reply's bytes unchanged (30 s).
    virtual QCoro::Task<QByteArray> downloadUpload(std::string id) = 0;
    virtual QCoro::Task<QByteArray> downloadDocument(std::string id) = 0;
    virtual QCoro::Task<QByteArray> downloadPresentation(std::string id) = 0;
    virtual QCoro::Task<DocumentFileInfo> renderDocument(std::string documentType,
                                                         std::string format,
                                                         std::string previewText,
                                                         std::string title) = 0;
    virtual QCoro::Task<DocumentDraft> draftDocument(std::string documentType,
                                                     std::string instruction,
                                                     std::string title) = 0;
    virtual QCoro::Task<DocumentTextResult> readDocumentText(std::string fileId) = 0;
    virtual QCoro::Task<PresentationDraft> draftPresentation(std::string depth,
                                                             std::string instructions,
                                                             std::string text,
                                                             std::string title) = 0;
    virtual QCoro::Task<PresentationFileInfo> renderPresentation(std::string outlineText,
                                                                 std::string theme,
                                                                 std::string title) = 0;
    virtual QCoro::Task<AssistantResult> runAssistant(std::string notes, std::string style,
                                                      std::string text, std::string tool) = 0;
    virtual QCoro::Task<DocumentFileInfo> exportAssistant(std::string content,
                                                          std::string format, std::string text,
                                                          std::string tool) = 0;

    // --- Spreadsheets (90 s each) ---
    // A reply that is not JSON fails as JsonFormatError, and so does one that is not an object
    // for all but sheetTools, which reads such a reply as no tools: its tools are the entries of
    // "tools" that are objects, as the backend describes them.
    virtual QCoro::Task<std::vector<Json>> sheetTools() = 0;
    virtual QCoro::Task<SheetInspection> inspectSheet(std::string fileId, std::string sheet) = 0;
    virtual QCoro::Task<SheetPlan> planSheetChange(SheetChangeRequest request) = 0;
    // Carries the change out as planned (the request goes with "approve": true).
    virtual QCoro::Task<SheetResultFile> executeSheetChange(SheetChangeRequest request) = 0;

    // --- Resource endpoints ---
    virtual QCoro::Task<AnalysisResult> postAnalysis(std::string path, Json body) = 0;
    // The generic operations underneath the typed ones of each area (PersonalAppsApi,
    // MeetingsApi, LiteratureApi, ResearchProjectsApi, CatalogLabApi, UsageMeterApi, beside this
    // file): views and controllers call those, never these. All take the path, the method and the
    // body in that order, then what their area adds. They return the decoded reply, or nothing
    // for an empty body. `method`
    // is compared exactly with the names each supports; anything else means GET. An absent body
    // is sent as {} where the method carries one.
    // Personal apps wait `limit` for the reply (8 s unless the caller gives a tool run's limit).
    virtual QCoro::Task<std::optional<Json>> personalApi(
        std::string path, std::string method = "GET", std::optional<Json> body = {},
        std::chrono::milliseconds limit = std::chrono::milliseconds(8'000)) = 0;
    virtual QCoro::Task<std::optional<Json>> meetingsApi(std::string path,
                                                         std::string method = "GET",
                                                         std::optional<Json> body = {}) = 0;
    virtual QCoro::Task<std::optional<Json>> literatureApi(std::string path, std::string method,
                                                           std::optional<Json> body) = 0;
    virtual QCoro::Task<std::optional<Json>> researchProjectsApi(std::string path,
                                                                 std::string method,
                                                                 std::optional<Json> body) = 0;
    // The access codes travel trimmed, and only when not empty; they are never logged.
    virtual QCoro::Task<std::optional<Json>> catalogLabApi(std::string path, std::string method,
                                                           std::optional<Json> body,
                                                           std::optional<std::string> code) = 0;
    virtual QCoro::Task<std::optional<Json>> usageMeterApi(std::string path,
                                                           std::optional<std::string> code) = 0;
};

}  // namespace quillon
