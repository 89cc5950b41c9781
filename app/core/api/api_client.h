// ApiClient: the backend client over HTTP, the one production implementation of BrindlexApi.
//
// Every JSON call goes through one request step, _send: the address (_uri), the call's header
// set, one time limit on the whole exchange from the request to the reply's last byte (8 s unless
// the operation gives another), a bound on the reply's size by kind, the status test and the
// mapping of failures to ApiException. The uploads share the same reading with a limit of their
// own for the head. When a limit passes the request is aborted,
// not left to run on: an abandoned request would keep one of the few connections per host that
// later calls need. The install key, the access codes and every other header value are never
// logged and never put into an exception's text.
//
// Owner: the provider container (apiClientProvider), which calls close() when it disposes it;
// the InstallKeyStore is shared with the rest of the application. UI thread only; any number of
// calls may be in flight at once.
#pragma once

#include "app/core/api/brindlex_api.h"
#include "app/core/config/app_config.h"
#include "app/core/kit/liveness.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QObject;

namespace quillon {

class InstallKeyStore;

class ApiClient final : public BrindlexApi {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{8'000};
    static constexpr std::chrono::milliseconds kExecuteTimeout{180'000};
    static constexpr std::chrono::milliseconds kStreamHeadTimeout{240'000};
    // After its head a stream fails when the backend sends nothing for the idle limit, or when
    // it is still sending at the whole limit (counted from the head).
    static constexpr std::chrono::milliseconds kStreamIdleTimeout{240'000};
    static constexpr std::chrono::milliseconds kStreamTimeout{1'800'000};
    static constexpr std::chrono::milliseconds kCancelRunTimeout{10'000};
    static constexpr std::chrono::milliseconds kDownloadTimeout{30'000};
    static constexpr std::chrono::milliseconds kRenderTimeout{30'000};
    static constexpr std::chrono::milliseconds kDraftTimeout{90'000};
    static constexpr std::chrono::milliseconds kReadTextTimeout{60'000};
    static constexpr std::chrono::milliseconds kAssistantTimeout{180'000};
    static constexpr std::chrono::milliseconds kAnalysisTimeout{90'000};
    static constexpr std::chrono::milliseconds kMeetingsTimeout{30'000};
    static constexpr std::chrono::milliseconds kLiteratureTimeout{60'000};
    static constexpr std::chrono::milliseconds kResearchProjectsTimeout{90'000};
    static constexpr std::chrono::milliseconds kSheetsTimeout{90'000};
    static constexpr std::chrono::milliseconds kCatalogLabTimeout{30'000};
    static constexpr std::chrono::milliseconds kUsageMeterTimeout{30'000};
    // The uploads: the reply head within the head limit, the whole reply within the whole limit,
    // both counted from the request's issue.
    static constexpr std::chrono::milliseconds kImportHeadTimeout{30'000};
    static constexpr std::chrono::milliseconds kImportTimeout{120'000};
    static constexpr std::chrono::milliseconds kCombineHeadTimeout{120'000};
    static constexpr std::chrono::milliseconds kCombineTimeout{300'000};
    // The stream reply's read buffer: reading pauses while the reader does not ask for events.
    static constexpr qint64 kStreamReadBufferBytes = 64 * 1024;
    // Every other reply's read buffer: what Qt holds before the client takes it into the body.
    static constexpr qint64 kReplyReadBufferBytes = 1024 * 1024;
    // The most of a reply body read, by kind; past it the reply is aborted. JSON replies (records
    // and resources) stay far below theirs; downloads are whole files.
    static constexpr qint64 kMaxJsonReplyBytes = 32ll * 1024 * 1024;
    static constexpr qint64 kMaxDownloadBytes = 256ll * 1024 * 1024;
    // The most of a refused call's body read for its error; past it the status alone speaks.
    static constexpr qint64 kMaxErrorBodyBytes = 1024 * 1024;

    static constexpr const char* kClientVersion = "0.1.0";
    static constexpr const char* kProduct = "quillon";

    using Header = std::pair<QByteArray, QByteArray>;
    using Headers = std::vector<Header>;

    // One request as the operations describe it to _send.
    struct Request {
        QByteArray method;  // GET, POST, PUT, PATCH or DELETE
        std::string path;   // begins with "/", query included, already encoded
        Headers headers;    // sent in this order
        std::optional<QByteArray> body;
        // The most of a successful reply's body that is read (see kMaxJsonReplyBytes).
        qint64 maxReplyBytes = kMaxJsonReplyBytes;
    };

    // A complete reply of status 200 to 299.
    struct Reply {
        int status = 0;
        QByteArray body;
        QByteArray contentType;
    };

    // Without a store the client makes its own.
    explicit ApiClient(AppConfig config, std::shared_ptr<InstallKeyStore> store = nullptr);
    ~ApiClient() override;
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    // Closes the HTTP client: requests in flight are aborted, later calls fail as unreachable.
    void close();
    bool isClosed() const { return *_closedFlag; }

    const AppConfig& config() const { return _config; }
    const std::shared_ptr<InstallKeyStore>& store() const { return _store; }

    QCoro::Task<HealthResponse> health() override;
    QCoro::Task<BackendStatus> status() override;
    QCoro::Task<std::vector<RegisteredApp>> listApps() override;
    QCoro::Task<EchoResponse> echo(std::string message) override;

    QCoro::Task<AppExecutionResult> executeApp(std::string appId, ToolInputs inputs,
                                               StreamCancellation cancel = {}) override;
    QCoro::AsyncGenerator<Json> executeAppStream(std::string appId, ToolInputs inputs,
                                                 StreamCancellation cancel = {}) override;
    QCoro::Task<bool> cancelRun(std::string runId) override;

    QCoro::Task<StoredUpload> importAnalysis(UploadSource file, std::string filename,
                                             std::string kind) override;
    QCoro::Task<DocumentDraft> combineDocuments(std::vector<std::string> filenames,
                                                std::vector<UploadSource> files,
                                                std::string instruction,
                                                std::string title) override;
    QCoro::Task<QByteArray> downloadUpload(std::string id) override;
    QCoro::Task<QByteArray> downloadDocument(std::string id) override;
    QCoro::Task<QByteArray> downloadPresentation(std::string id) override;
    QCoro::Task<DocumentFileInfo> renderDocument(std::string documentType, std::string format,
                                                 std::string previewText,
                                                 std::string title) override;
    QCoro::Task<DocumentDraft> draftDocument(std::string documentType, std::string instruction,
                                             std::string title) override;
    QCoro::Task<DocumentTextResult> readDocumentText(std::string fileId) override;
    QCoro::Task<PresentationDraft> draftPresentation(std::string depth, std::string instructions,
                                                     std::string text,
                                                     std::string title) override;
    QCoro::Task<PresentationFileInfo> renderPresentation(std::string outlineText,
                                                         std::string theme,
                                                         std::string title) override;
    QCoro::Task<AssistantResult> runAssistant(std::string notes, std::string style,
                                              std::string text, std::string tool) override;
    QCoro::Task<DocumentFileInfo> exportAssistant(std::string content, std::string format,
                                                  std::string text, std::string tool) override;

    QCoro::Task<std::vector<Json>> sheetTools() override;
    QCoro::Task<SheetInspection> inspectSheet(std::string fileId, std::string sheet) override;
    QCoro::Task<SheetPlan> planSheetChange(SheetChangeRequest request) override;
    QCoro::Task<SheetResultFile> executeSheetChange(SheetChangeRequest request) override;

    QCoro::Task<AnalysisResult> postAnalysis(std::string path, Json body) override;
    QCoro::Task<std::optional<Json>> personalApi(std::string path, std::string method = "GET",
                                                 std::optional<Json> body = {},
                                                 std::chrono::milliseconds limit = kDefaultTimeout) override;
    QCoro::Task<std::optional<Json>> meetingsApi(std::string path, std::string method = "GET",
                                                 std::optional<Json> body = {}) override;
    QCoro::Task<std::optional<Json>> literatureApi(std::string path, std::string method,
                                                   std::optional<Json> body) override;
    QCoro::Task<std::optional<Json>> researchProjectsApi(std::string path, std::string method,
                                                         std::optional<Json> body) override;
    QCoro::Task<std::optional<Json>> catalogLabApi(std::string path, std::string method,
                                                   std::optional<Json> body,
                                                   std::optional<std::string> code) override;
    QCoro::Task<std::optional<Json>> usageMeterApi(std::string path,
                                                   std::optional<std::string> code) override;

    // The sheets family's request rule, under every spreadsheet operation: GET unless `method`
    // is "POST", the decoded reply or nothing for an empty body.
    QCoro::Task<std::optional<Json>> sheetsApi(std::string path, std::string method = "GET",
                                               std::optional<Json> body = {});

    // --- The shared steps of every JSON operation ---

    // "Content-Type" and "Accept", both application/json.
    static Headers jsonPair();
    // The JSON pair, then the install key, the client version and the product; waits for the
    // install key (cached after the first call).
    QCoro::Task<Headers> _clientHeaders();
    // baseUrl immediately followed by `path`, parsed as given.
    QUrl _uri(std::string_view path) const;
    // Runs one request within `timeout` (scaled for tests) and applies the status test.
    // A `cancel` that fires before or during the wait ends it as ApiException kRunCancelledMessage.
    QCoro::Task<Reply> _send(Request request, std::chrono::milliseconds timeout = kDefaultTimeout,
                             std::optional<StreamCancellation> cancel = std::nullopt);
    // The reply body as a JSON object: JsonFormatError when it is not JSON, ApiException
    // "Backend returned an unexpected payload." when it is another JSON value.
    static Json _decodeMap(const Reply& reply);
    // The body as JSON of any kind, or nothing for an empty body.
    static std::optional<Json> _decodeOptional(const Reply& reply);

    // One percent-encoded path segment; refuses "." and ".." (ApiException) so that no id can
    // climb out of the path it is put into.
    static std::string pathSegment(std::string_view id);

private:
    enum class HeaderSet { jsonPair, client };
    // The methods a generic resource operation supports besides GET.
    enum MethodFlag : unsigned { kPost = 1, kPut = 2, kPatch = 4, kDelete = 8 };

    QCoro::Task<Reply> _call(HeaderSet headerSet, QByteArray method, std::string path,
                             std::optional<Json> body, std::chrono::milliseconds timeout,
                             Headers extra = {},
                             std::optional<StreamCancellation> cancel = std::nullopt,
                             qint64 maxReplyBytes = kMaxJsonReplyBytes);
    // _call, then the reply read as one record (_decodeMap and the record's reader).
    template <typename Record>
    QCoro::Task<Record> _record(HeaderSet headerSet, QByteArray method, std::string path,
                                std::optional<Json> body, std::chrono::milliseconds timeout);
    QCoro::Task<std::optional<Json>> _resource(HeaderSet headerSet, Headers extra,
                                               std::string method,
                                               unsigned supported,
                                               std::string path, std::optional<Json> body,
                                               std::chrono::milliseconds timeout);
    QCoro::Task<QByteArray> _download(std::string path);

    AppConfig _config;
    // The client's session of the HttpTransport, made on the first request.
    QObject* _session();
    // The session once the application has shown its window (StartupGate); null when the
    // client went meanwhile.
    QCoro::Task<QObject*> _sessionAfterStart();

    QObject* _network = nullptr;
    std::shared_ptr<InstallKeyStore> _store;
    // Shared with the streams, which may be read after the client has closed.
    std::shared_ptr<bool> _closedFlag = std::make_shared<bool>(false);
    Liveness _life;
};

}  // namespace quillon
