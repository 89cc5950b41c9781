#include "app/core/api/api_client.h"

#include "app/core/api/api_exception.h"
#include "app/core/api/http_transport.h"
#include "app/core/api/pending_result.h"
#include "app/core/api/reply_text.h"
#include "app/core/api/reply_wait.h"
#include "app/core/api/sse_event_decoder.h"
#include "app/core/api/transport_error.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/async.h"
#include "app/core/kit/startup_gate.h"
#include "app/core/kit/text.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <deque>

namespace quillon {

namespace {

// Aborts a reply that is still running and frees it, whichever way the caller leaves: a passed
// limit, an exception, a dropped stream. A reply whose manager was destroyed is already gone.
class ReplyGuard {
public:
    ReplyGuard(HttpTransport& transport, QIODevice* reply) : _transport(transport), _reply(reply) {}
    ~ReplyGuard() {
        if (!_reply) return;
        if (!_transport.isFinished(_reply)) _transport.abort(_reply);
        _reply->deleteLater();
    }
    ReplyGuard(const ReplyGuard&) = delete;
    ReplyGuard& operator=(const ReplyGuard&) = delete;

private:
    HttpTransport& _transport;
    QPointer<QIODevice> _reply;
};

// Whether the reply was lost on the way rather than answered.
bool isTransportFailure(HttpTransport& transport, QIODevice& reply) {
    return transport.failure(&reply) == HttpTransport::Failure::lostOnTheWay;
}

// Qt now and then ends a reply whose connection was reset mid-body as if it were complete. A
// body shorter than the length its head declared was cut on the way. (Compressed bodies are
// left alone: Qt inflates them, so their length says nothing about what arrived.)
bool bodyCutShort(HttpTransport& transport, QIODevice& reply, qsizetype received) {
    const QByteArray encoding = transport.header(&reply, "Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity") return false;
    bool ok = false;
    const qint64 declared = transport.header(&reply, "Content-Length").trimmed().toLongLong(&ok);
    return ok && received < declared;
}

// Whether a request can be made at all: a closed client, a client without a transport, or an
// address without a host, fails as an unreachable backend before anything is sent.
void requireSendable(bool closed, const QObject* session, const QUrl& url,
                     const std::string& unreachable) {
    if (closed || !session || !url.isValid() || url.host().isEmpty()) {
        throw ApiException(unreachable);
    }
}

// The limits of one request and its reply.
struct ExchangeLimits {
    // From the moment the request is issued to the reply's last byte.
    std::chrono::milliseconds whole;
    // To the status line and headers, when that must come sooner.
    std::optional<std::chrono::milliseconds> head;
    // The most of a successful reply's body that is read.
    qint64 maxBodyBytes;
};

// What is left of a limit that ends at `end`; never negative, so a passed limit wakes at once.
std::chrono::milliseconds remainingUntil(std::chrono::steady_clock::time_point end) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

// Waits for a reply within its limits and reads its body as the bytes arrive, never more than
// its bound: the reply's read buffer is kept small, and a body that passes the bound (or whose
// head declares more) is aborted at once, so a hostile backend costs at most the bound. A reply
// that is lost, cut short or too slow fails as an unreachable backend; a status outside 200 to
// 299 with the backend's message and code, read from at most kMaxErrorBodyBytes of its body
// (past that the status alone speaks).
QCoro::Task<ApiClient::Reply> receiveReply(HttpTransport& transport, QIODevice* reply,
                                           ExchangeLimits limits, std::string unreachable) {
    const auto issued = std::chrono::steady_clock::now();
    const auto wholeEnd = issued + scaledLimit(limits.whole);
    const auto headEnd = limits.head ? std::min(wholeEnd, issued + scaledLimit(*limits.head)) : wholeEnd;
    transport.setReadBufferSize(reply, ApiClient::kReplyReadBufferBytes);

    ReplyWait headWait(transport, reply, &ReplyWait::headArrived, remainingUntil(headEnd));
    if (co_await headWait != ReplyWait::Wake::reached) throw ApiException(unreachable);
    if (isTransportFailure(transport, *reply)) throw ApiException(unreachable);

    const int status = transport.status(reply);
    const bool succeeded = status >= 200 && status <= 299;
    const qint64 bound = succeeded ? limits.maxBodyBytes : ApiClient::kMaxErrorBodyBytes;
    QByteArray body;
    bool overflowed = false;
    bool declaredOk = false;
    const qint64 declared = transport.header(reply, "Content-Length").trimmed().toLongLong(&declaredOk);
    if (declaredOk && declared > bound) {
        overflowed = true;
    } else if (declaredOk && declared > 0) {
        body.reserve(declared);
    }
    while (!overflowed) {
        const qint64 available = reply->isReadable() ? reply->bytesAvailable() : 0;
        if (available > 0) {
            if (body.size() + available > bound) {
                overflowed = true;
                break;
            }
            // Straight into the body: no piece is copied twice.
            const qsizetype at = body.size();
            body.resize(at + available);
            const qint64 read = reply->read(body.data() + at, available);
            body.resize(at + std::max<qint64>(read, 0));
        }
        if (transport.isFinished(reply) && (!reply->isReadable() || reply->bytesAvailable() == 0)) break;
        ReplyWait moreWait(transport, reply, &ReplyWait::readable, remainingUntil(wholeEnd));
        if (co_await moreWait != ReplyWait::Wake::reached) throw ApiException(unreachable);
    }
    const QByteArray contentType = transport.header(reply, "Content-Type");
    if (overflowed) {
        transport.abort(reply);
        if (succeeded) throw ApiException(replyTooLargeMessage(bound));
        body.clear();
    } else {
        if (isTransportFailure(transport, *reply)) throw ApiException(unreachable);
        if (bodyCutShort(transport, *reply, body.size())) throw ApiException(unreachable);
    }
    if (!succeeded) {
        throw apiExceptionFromBody(status, decodeReplyTextLossy(body, contentType).toStdString());
    }
    co_return ApiClient::Reply{status, std::move(body), contentType};
}

Json inputsJson(const ToolInputs& inputs) {
    Json object = Json::object();
    for (const auto& [key, value] : inputs) {
        object[key] = value;  // a repeated key keeps its first place and takes the last value
    }
    return object;
}

QByteArray bodyBytes(const Json& value) { return toJsonBytes(value); }

// What a tool-run stream needs once its reader starts it, taken when the stream is made so that
// nothing reaches back into the client: the stream may be read after the client has gone.
struct StreamSetup {
    QPointer<QObject> network;
    std::shared_ptr<InstallKeyStore> store;
    QUrl url;
    QByteArray body;
    std::shared_ptr<const bool> closed;
    std::exception_ptr refused;  // the request was refused before it was made
};

std::string transportFailureText(const QIODevice& reply) {
    return "The tool-run stream failed: " + reply.errorString().toStdString();
}

QCoro::AsyncGenerator<Json> streamRun(StreamSetup setup, StreamCancellation cancel) {
    if (setup.refused) std::rethrow_exception(setup.refused);
    if (cancel.isCancelled()) co_return;
    if (*setup.closed) throw TransportError("The backend client is closed.");

    // Awaited through a PendingResult: this frame may be destroyed while it waits.
    auto key = PendingResult<std::string>::start(setup.store->getOrCreate());
    auto keyWait = key->wait();
    const std::string installKey = co_await keyWait;
    if (cancel.isCancelled()) co_return;
    if (*setup.closed) throw TransportError("The backend client is closed.");
    if (!setup.network) throw TransportError(kNoNetworkLibraryMessage);
    // A client has a session only once it has a transport.
    HttpTransport& transport = *httpTransport();

    ApiClient::Headers headers = ApiClient::jsonPair();
    headers[1].second = "text/event-stream";
    headers.emplace_back("X-Vornik-Install", QByteArray::fromStdString(installKey));
    headers.emplace_back("X-Vornik-Version", ApiClient::kClientVersion);
    headers.emplace_back("X-Zeph-Product", ApiClient::kProduct);

    QIODevice* reply = transport.send(setup.network, setup.url, headers, "POST", setup.body);
    ReplyGuard guard(transport, reply);
    // The reader runs between events; the client (and with it the reply) may be gone when it
    // asks for the next one.
    const QPointer<QIODevice> alive(reply);
    transport.setReadBufferSize(reply, ApiClient::kStreamReadBufferBytes);
    cancel.attach(reply);

    // The head has its own limit; after it the body may stream for as long as the run lasts, up
    // to the whole limit, as long as the backend never falls silent for the idle limit.
    ReplyWait headWait(transport, reply, &ReplyWait::headArrived, scaledLimit(ApiClient::kStreamHeadTimeout));
    const auto head = co_await headWait;
    if (cancel.isCancelled()) co_return;
    if (head == ReplyWait::Wake::gone) throw TransportError("The backend client is closed.");
    if (head == ReplyWait::Wake::timedOut) {
        throw TimeoutError("The backend sent no reply to the tool run within the time limit.");
    }
    if (isTransportFailure(transport, *reply)) throw TransportError(transportFailureText(*reply));

    const auto bodyEnd = std::chrono::steady_clock::now() + scaledLimit(ApiClient::kStreamTimeout);
    const auto nextWaitLimit = [bodyEnd] {
        return std::min(scaledLimit(ApiClient::kStreamIdleTimeout), remainingUntil(bodyEnd));
    };
    const auto silent = [] {
        return TimeoutError("The backend sent nothing more of the tool run within the time limit.");
    };

    const int status = transport.status(reply);
    if (status >= 400) {
        // Read as it arrives (the read buffer is bounded, so waiting for the end alone would
        // stall on a long body) and only up to a bound: past it the reply is aborted and the
        // status alone speaks.
        QByteArray body;
        for (;;) {
            if (reply->isReadable()) body += reply->read(ApiClient::kMaxErrorBodyBytes + 1 - body.size());
            if (body.size() > ApiClient::kMaxErrorBodyBytes) {
                transport.abort(reply);
                body.clear();
                break;
            }
            if (transport.isFinished(reply) && reply->bytesAvailable() == 0) break;
            ReplyWait moreWait(transport, reply, &ReplyWait::readable, nextWaitLimit());
            const auto more = co_await moreWait;
            if (cancel.isCancelled()) co_return;
            if (more == ReplyWait::Wake::gone) throw TransportError("The backend client is closed.");
            if (more == ReplyWait::Wake::timedOut) throw silent();
        }
        throw apiExceptionFromBody(status, QString::fromUtf8(body).toStdString());
    }

    SseEventDecoder decoder;
    std::deque<Json> ready;
    for (;;) {
        std::exception_ptr failure;
        bool ended = false;
        {
            std::vector<Json> events;
            try {
                // A reply that failed on the way is closed: nothing is left to read.
                const QByteArray bytes = reply->isReadable() ? reply->readAll() : QByteArray();
                decoder.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                             events);
                if (transport.isFinished(reply) && reply->bytesAvailable() == 0) {
                    if (isTransportFailure(transport, *reply)) {
                        throw TransportError(transportFailureText(*reply));
                    }
                    decoder.finish(events);
                    ended = true;
                }
            } catch (...) {
                failure = std::current_exception();
                // Nothing more is read from a stream that failed: the backend must not go on
                // sending while the events before the failure are delivered.
                if (!transport.isFinished(reply)) transport.abort(reply);
            }
            for (Json& event : events) ready.push_back(std::move(event));
        }
        // Events decoded before a failure are delivered first, then the failure.
        while (!ready.empty()) {
            Json event = std::move(ready.front());
            ready.pop_front();
            co_yield event;
            if (cancel.isCancelled()) co_return;
            if (!alive) throw TransportError("The backend client is closed.");
        }
        if (failure) std::rethrow_exception(failure);
        if (ended) co_return;

        ReplyWait moreWait(transport, reply, &ReplyWait::readable, nextWaitLimit());
        const auto more = co_await moreWait;
        if (cancel.isCancelled()) co_return;
        if (more == ReplyWait::Wake::gone) throw TransportError("The backend client is closed.");
        if (more == ReplyWait::Wake::timedOut) throw silent();
    }
}

}  // namespace

ApiClient::ApiClient(AppConfig config, std::shared_ptr<InstallKeyStore> store)
    : _config(std::move(config)),
      _store(store ? std::move(store) : std::make_shared<InstallKeyStore>()) {}

ApiClient::~ApiClient() {
    close();
}

void ApiClient::close() {
    if (*_closedFlag) return;
    *_closedFlag = true;
    _life.end();
    // Deferred, so the callers whose requests end here are never resumed inside close() or the
    // destructor; the aborts are queued before the deletion and run first.
    if (!_network) return;  // nothing was ever sent
    for (QIODevice* reply : httpTransport()->repliesOf(_network)) {
        // By name, as StreamCancellation does: abort() is a slot of the reply's class.
        QMetaObject::invokeMethod(reply, "abort", Qt::QueuedConnection);
    }
    _network->deleteLater();
    _network = nullptr;
}

QObject* ApiClient::_session() {
    if (*_closedFlag) return nullptr;
    // Made on the first call, not with the client: the client is made while the application
    // starts, and the session's library is better opened once that is over.
    if (!_network) {
        if (HttpTransport* transport = httpTransport()) _network = transport->newSession();
    }
    return _network;
}

ApiClient::Headers ApiClient::jsonPair() {
    return {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
}

QCoro::Task<ApiClient::Headers> ApiClient::_clientHeaders() {
    auto store = _store;
    // On a first start the key is made here and the preference file written and synced to the
    // disk; a call held at the gate does that after the window shows, not on the way to it.
    if (!StartupGate::isOpen()) co_await StartupGate::whenOpen();
    const std::string key = co_await store->getOrCreate();
    Headers headers = jsonPair();
    headers.emplace_back("X-Vornik-Install", QByteArray::fromStdString(key));
    headers.emplace_back("X-Vornik-Version", kClientVersion);
    headers.emplace_back("X-Zeph-Product", kProduct);
    co_return headers;
}

QUrl ApiClient::_uri(std::string_view path) const {
    return QUrl(toQString(_config.baseUrl() + std::string(path)));
}

QCoro::Task<QObject*> ApiClient::_sessionAfterStart() {
    if (!StartupGate::isOpen()) {
        const auto life = _life.token();
        co_await StartupGate::whenOpen();
        if (!life.alive()) co_return nullptr;
    }
    co_return _session();
}

QCoro::Task<ApiClient::Reply> ApiClient::_send(Request request, std::chrono::milliseconds timeout,
                                               std::optional<StreamCancellation> cancel) {
    // Taken now: after the wait this object may be gone.
    const std::string unreachable = unreachableBackendMessage(_config.baseUrl());
    const std::shared_ptr<const bool> closed = _closedFlag;
    if (cancel && cancel->isCancelled()) throw ApiException(kRunCancelledMessage);
    const QUrl url = _uri(request.path);
    QObject* session = co_await _sessionAfterStart();
    if (cancel && cancel->isCancelled()) throw ApiException(kRunCancelledMessage);
    // A client gone during the wait has closed, and gave no session.
    requireSendable(*closed, session, url, unreachable);

    HttpTransport& transport = *httpTransport();
    QIODevice* reply =
        transport.send(session, url, request.headers, request.method, request.body);
    ReplyGuard guard(transport, reply);
    if (cancel) cancel->attach(reply);
    std::optional<Reply> received;
    try {
        // A passed limit leaves the guard to abort the request.
        received = co_await receiveReply(transport, reply, {timeout, std::nullopt, request.maxReplyBytes},
                                         unreachable);
    } catch (...) {
        // An aborted reply would otherwise read as an unreachable backend.
        if (cancel && cancel->isCancelled()) throw ApiException(kRunCancelledMessage);
        throw;
    }
    if (cancel && cancel->isCancelled()) throw ApiException(kRunCancelledMessage);
    co_return std::move(*received);
}

Json ApiClient::_decodeMap(const Reply& reply) {
    // An empty body is not JSON.
    std::optional<Json> value = parseReplyBody(reply.body, reply.contentType);
    if (!value) throw JsonFormatError(kUnexpectedPayloadMessage);
    if (!value->is_object()) throw ApiException(kUnexpectedPayloadMessage);
    return std::move(*value);
}

std::optional<Json> ApiClient::_decodeOptional(const Reply& reply) {
    return parseReplyBody(reply.body, reply.contentType);
}

std::string ApiClient::pathSegment(std::string_view id) {
    if (id == "." || id == "..") {
        throw ApiException("Refused an id that is not a valid path segment (\"" + std::string(id) +
                           "\").");
    }
    const QByteArray raw(id.data(), static_cast<qsizetype>(id.size()));
    return raw.toPercentEncoding().toStdString();
}

QCoro::Task<ApiClient::Reply> ApiClient::_call(HeaderSet headerSet, QByteArray method,
                                               std::string path, std::optional<Json> body,
                                               std::chrono::milliseconds timeout, Headers extra,
                                               std::optional<StreamCancellation> cancel,
                                               qint64 maxReplyBytes) {
    const auto life = _life.token();
    const std::string unreachable = unreachableBackendMessage(_config.baseUrl());
    Headers headers = jsonPair();
    if (headerSet == HeaderSet::client) {
        headers = co_await _clientHeaders();
        if (!life.alive()) throw ApiException(unreachable);
    }
    for (auto& header : extra) headers.push_back(std::move(header));
    Request request{std::move(method), std::move(path), std::move(headers), std::nullopt, maxReplyBytes};
    if (body) request.body = bodyBytes(*body);
    co_return co_await _send(std::move(request), timeout, std::move(cancel));
}

template <typename Record>
QCoro::Task<Record> ApiClient::_record(HeaderSet headerSet, QByteArray method, std::string path,
                                       std::optional<Json> body,
                                       std::chrono::milliseconds timeout) {
    const Reply reply = co_await _call(headerSet, std::move(method), std::move(path),
                                       std::move(body), timeout);
    co_return Record::fromJson(_decodeMap(reply));
}

// --- Connectivity ---

QCoro::Task<HealthResponse> ApiClient::health() {
    return _record<HealthResponse>(HeaderSet::jsonPair, "GET", "/health", std::nullopt,
                                   kDefaultTimeout);
}

QCoro::Task<BackendStatus> ApiClient::status() {
    return _record<BackendStatus>(HeaderSet::jsonPair, "GET", "/api/v1/status", std::nullopt,
                                  kDefaultTimeout);
}

QCoro::Task<std::vector<RegisteredApp>> ApiClient::listApps() {
    const Reply reply = co_await _call(HeaderSet::jsonPair, "GET", "/api/v1/apps", std::nullopt,
                                       kDefaultTimeout);
    const Json object = _decodeMap(reply);
    std::vector<RegisteredApp> apps;
    if (const Json* items = optArray(object, "apps")) {
        for (const Json& item : *items) {
            if (item.is_object()) apps.push_back(RegisteredApp::fromJson(item));
        }
    }
    co_return apps;
}

QCoro::Task<EchoResponse> ApiClient::echo(std::string message) {
    Json body = {{"message", std::move(message)}, {"client", _config.clientId()}};
    return _record<EchoResponse>(HeaderSet::jsonPair, "POST", "/api/v1/echo", std::move(body),
                                 kDefaultTimeout);
}

// --- Tool runs ---

QCoro::Task<AppExecutionResult> ApiClient::executeApp(std::string appId, ToolInputs inputs,
                                                      StreamCancellation cancel) {
    std::string path = "/api/v1/apps/" + pathSegment(appId) + "/execute";
    Json body = {{"inputs", inputsJson(inputs)}};
    Headers extra;
    const Reply reply = co_await _call(HeaderSet::client, "POST", std::move(path), std::move(body),
                                       kExecuteTimeout, std::move(extra), std::move(cancel));
    co_return AppExecutionResult::fromJson(_decodeMap(reply));
}

QCoro::AsyncGenerator<Json> ApiClient::executeAppStream(std::string appId, ToolInputs inputs,
                                                        StreamCancellation cancel) {
    StreamSetup setup{_session(), _store, {}, {}, _closedFlag, {}};
    try {
        setup.url = _uri("/api/v1/apps/" + pathSegment(appId) + "/execute/stream");
    } catch (...) {
        // Raised on the first read, like every other failure of the stream, and before any
        // request is made.
        setup.refused = std::current_exception();
    }
    Json body = Json::object();
    body["inputs"] = inputsJson(inputs);
    setup.body = bodyBytes(body);
    return streamRun(std::move(setup), std::move(cancel));
}

QCoro::Task<bool> ApiClient::cancelRun(std::string runId) {
    std::string path = "/api/v1/runs/" + pathSegment(runId) + "/cancel";
    const Reply reply = co_await _call(HeaderSet::client, "POST", std::move(path), std::nullopt,
                                       kCancelRunTimeout);
    const Json object = _decodeMap(reply);
    const auto it = object.find("cancelled");
    co_return it != object.end() && it->is_boolean() && it->get<bool>();
}

// --- Files and documents ---

namespace {

// A value inside the quotes of a Content-Disposition parameter, encoded as browsers do: a file
// name with a quote or a line break cannot end the parameter or start a header of its own.
QByteArray dispositionValue(const std::string& value) {
    QByteArray out;
    for (const char c : value) {
        if (c == '"') out += "%22";
        else if (c == '\r') out += "%0D";
        else if (c == '\n') out += "%0A";
        else out += c;
    }
    return out;
}

// A multipart/form-data body being put together: its parts, and the owner of the parts'
// devices, which goes with the body to the reply.
struct Form {
    std::vector<HttpTransport::FormPart> parts;
    std::unique_ptr<QObject> devices = std::make_unique<QObject>();
};

void appendText(Form& form, const char* name, const std::string& value) {
    HttpTransport::FormPart part;
    part.headers.emplace_back("Content-Disposition", QByteArray("form-data; name=\"") + name + "\"");
    part.body = QByteArray::fromStdString(value);
    form.parts.push_back(std::move(part));
}

// Appends one file part, read while the request goes out and never as a whole; a source file
// that cannot be opened fails the upload before anything is sent.
void appendFile(Form& form, const char* name, const std::string& filename,
                const UploadSource& source) {
    QIODevice* content = source.openDevice(form.devices.get());
    if (!content) {
        throw ApiException("Could not read the file to upload (\"" + filename + "\").");
    }
    HttpTransport::FormPart part;
    part.headers.emplace_back("Content-Disposition", QByteArray("form-data; name=\"") + name +
                                                         "\"; filename=\"" +
                                                         dispositionValue(filename) + "\"");
    part.headers.emplace_back("Content-Type", "application/octet-stream");
    part.device = content;
    form.parts.push_back(std::move(part));
}

// A multipart upload: the reply head must come within `headLimit` and the whole reply within
// `wholeLimit`, both from the moment the request is issued, so they cover sending the file as
// well; the longer whole limit gives a large reply body its time without letting a stalled one
// hold the caller for ever. It fails like every other call, so that a caller waiting on it
// always hears of the failure as an ApiException.
QCoro::Task<ApiClient::Reply> sendMultipart(QObject* session, std::shared_ptr<const bool> closed,
                                            QUrl url, ApiClient::Headers headers, Form form,
                                            std::chrono::milliseconds headLimit,
                                            std::chrono::milliseconds wholeLimit,
                                            std::string unreachable) {
    requireSendable(*closed, session, url, unreachable);
    HttpTransport& transport = *httpTransport();
    QIODevice* reply = transport.postForm(session, url, headers, std::move(form.parts),
                                          form.devices.release());
    ReplyGuard guard(transport, reply);
    // A passed limit leaves the guard to abort the upload.
    co_return co_await receiveReply(transport, reply,
                                    {wholeLimit, headLimit, ApiClient::kMaxJsonReplyBytes},
                                    std::move(unreachable));
}

}  // namespace

QCoro::Task<StoredUpload> ApiClient::importAnalysis(UploadSource file, std::string filename,
                                                    std::string kind) {
    const QUrl url = _uri("/api/v1/" + pathSegment(kind) + "/import");
    const std::string unreachable = unreachableBackendMessage(_config.baseUrl());
    const std::shared_ptr<const bool> closed = _closedFlag;
    Form form;
    appendFile(form, "file", filename, file);
    Headers headers;
    headers.emplace_back("Accept", "application/json");
    QObject* session = co_await _sessionAfterStart();
    const Reply reply = co_await sendMultipart(session, closed, url, std::move(headers),
                                               std::move(form), kImportHeadTimeout, kImportTimeout,
                                               unreachable);
    co_return StoredUpload::fromJson(_decodeMap(reply));
}

QCoro::Task<DocumentDraft> ApiClient::combineDocuments(std::vector<std::string> filenames,
                                                       std::vector<UploadSource> files,
                                                       std::string instruction,
                                                       std::string title) {
    const auto life = _life.token();
    const std::string unreachable = unreachableBackendMessage(_config.baseUrl());
    const Headers client = co_await _clientHeaders();
    if (!life.alive()) throw ApiException(unreachable);
    Headers headers;
    headers.emplace_back("Accept", "application/json");
    QByteArray version = kClientVersion;
    for (const auto& [name, value] : client) {
        if (name == "X-Vornik-Install") headers.emplace_back(name, value);
        if (name == "X-Vornik-Version") version = value;
    }
    headers.emplace_back("X-Vornik-Version", version);

    Form form;
    if (!instruction.empty()) appendText(form, "instruction", instruction);
    if (!title.empty()) appendText(form, "title", title);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name =
            i < filenames.size() ? filenames[i] : "source-" + std::to_string(i) + ".txt";
        appendFile(form, "files", name, files[i]);
    }
    const QUrl url = _uri("/api/v1/documents/combine");
    const std::shared_ptr<const bool> closed = _closedFlag;
    QObject* session = co_await _sessionAfterStart();
    const Reply reply = co_await sendMultipart(session, closed, url, std::move(headers),
                                               std::move(form), kCombineHeadTimeout, kCombineTimeout,
                                               unreachable);
    co_return DocumentDraft::fromJson(_decodeMap(reply));
}

QCoro::Task<QByteArray> ApiClient::_download(std::string path) {
    Headers extra;
    Reply reply = co_await _call(HeaderSet::jsonPair, "GET", std::move(path), std::nullopt,
                                 kDownloadTimeout, std::move(extra), std::nullopt, kMaxDownloadBytes);
    co_return std::move(reply.body);
}

QCoro::Task<QByteArray> ApiClient::downloadUpload(std::string id) {
    co_return co_await _download("/api/v1/files/" + pathSegment(id));
}

QCoro::Task<QByteArray> ApiClient::downloadDocument(std::string id) {
    co_return co_await _download("/api/v1/documents/" + pathSegment(id) + "/file");
}

QCoro::Task<QByteArray> ApiClient::downloadPresentation(std::string id) {
    co_return co_await _download("/api/v1/presentations/" + pathSegment(id) + "/file");
}

QCoro::Task<DocumentFileInfo> ApiClient::renderDocument(std::string documentType,
                                                        std::string format,
                                                        std::string previewText,
                                                        std::string title) {
    Json body = {{"document_type", std::move(documentType)},
                 {"title", std::move(title)},
                 {"preview_text", std::move(previewText)},
                 {"format", std::move(format)}};
    return _record<DocumentFileInfo>(HeaderSet::client, "POST", "/api/v1/documents/render",
                                     std::move(body), kRenderTimeout);
}

QCoro::Task<DocumentDraft> ApiClient::draftDocument(std::string documentType,
                                                    std::string instruction, std::string title) {
    Json body = {{"document_type", std::move(documentType)},
                 {"instruction", std::move(instruction)},
                 {"notes", ""},
                 {"references", ""}};
    if (!title.empty()) body["title"] = std::move(title);
    body["use_llm"] = true;
    return _record<DocumentDraft>(HeaderSet::client, "POST", "/api/v1/documents/draft",
                                  std::move(body), kDraftTimeout);
}

QCoro::Task<DocumentTextResult> ApiClient::readDocumentText(std::string fileId) {
    Json body = {{"file_id", std::move(fileId)}};
    return _record<DocumentTextResult>(HeaderSet::client, "POST", "/api/v1/reader/text",
                                       std::move(body), kReadTextTimeout);
}

QCoro::Task<PresentationDraft> ApiClient::draftPresentation(std::string depth,
                                                            std::string instructions,
                                                            std::string text,
                                                            std::string title) {
    Json body = {{"text", std::move(text)}};
    if (!title.empty()) body["title"] = std::move(title);
    body["depth"] = std::move(depth);
    std::string trimmed = trimWhiteSpace(std::string_view(instructions));
    if (!trimmed.empty()) body["instructions"] = std::move(trimmed);
    body["use_llm"] = true;
    return _record<PresentationDraft>(HeaderSet::client, "POST", "/api/v1/presentations/draft",
                                      std::move(body), kDraftTimeout);
}

QCoro::Task<PresentationFileInfo> ApiClient::renderPresentation(std::string outlineText,
                                                                std::string theme,
                                                                std::string title) {
    Json body = {{"title", std::move(title)},
                 {"outline_text", std::move(outlineText)},
                 {"theme", std::move(theme)}};
    return _record<PresentationFileInfo>(HeaderSet::client, "POST",
                                         "/api/v1/presentations/render", std::move(body),
                                         kRenderTimeout);
}

QCoro::Task<AssistantResult> ApiClient::runAssistant(std::string notes, std::string style,
                                                     std::string text, std::string tool) {
    Json body = {{"tool", std::move(tool)},
                 {"text", std::move(text)},
                 {"style", std::move(style)},
                 {"notes", std::move(notes)}};
    return _record<AssistantResult>(HeaderSet::client, "POST", "/api/v1/assistants/run",
                                    std::move(body), kAssistantTimeout);
}

QCoro::Task<DocumentFileInfo> ApiClient::exportAssistant(std::string content, std::string format,
                                                         std::string text, std::string tool) {
    Json body = {{"tool", std::move(tool)},
                 {"text", std::move(text)},
                 {"format", std::move(format)},
                 {"content", std::move(content)}};
    return _record<DocumentFileInfo>(HeaderSet::client, "POST", "/api/v1/assistants/export",
                                     std::move(body), kRenderTimeout);
}

// --- Resource endpoints ---

QCoro::Task<AnalysisResult> ApiClient::postAnalysis(std::string path, Json body) {
    return _record<AnalysisResult>(HeaderSet::client, "POST", std::move(path), std::move(body),
                                   kAnalysisTimeout);
}

QCoro::Task<std::optional<Json>> ApiClient::_resource(HeaderSet headerSet, Headers extra,
                                                      std::string method,
                                                      unsigned supported,
                                                      std::string path, std::optional<Json> body,
                                                      std::chrono::milliseconds timeout) {
    QByteArray chosen = "GET";
    if ((supported & kPost) && method == "POST") chosen = "POST";
    if ((supported & kPut) && method == "PUT") chosen = "PUT";
    if ((supported & kPatch) && method == "PATCH") chosen = "PATCH";
    if ((supported & kDelete) && method == "DELETE") chosen = "DELETE";
    std::optional<Json> sent;
    if (chosen == "POST" || chosen == "PUT" || chosen == "PATCH") {
        sent = body ? std::move(*body) : Json::object();
    }
    const Reply reply = co_await _call(headerSet, std::move(chosen), std::move(path),
                                       std::move(sent), timeout, std::move(extra));
    co_return _decodeOptional(reply);
}

namespace {

std::string withFamilyPrefix(std::string path, std::string_view prefix) {
    if (path.rfind("/api/", 0) == 0) return path;
    return std::string(prefix) + path;
}

ApiClient::Headers accessCodeHeader(const char* name, const std::optional<std::string>& code) {
    if (!code) return {};
    const std::string trimmed = trimWhiteSpace(std::string_view(*code));
    if (trimmed.empty()) return {};
    return {{name, QByteArray::fromStdString(trimmed)}};
}

}  // namespace

QCoro::Task<std::optional<Json>> ApiClient::personalApi(std::string path, std::string method,
                                                        std::optional<Json> body,
                                                        std::chrono::milliseconds limit) {
    auto value = co_await _resource(HeaderSet::client, {}, method, kPost | kPut | kDelete,
                                    std::move(path), std::move(body), limit);
    if (value && !value->is_object()) throw ApiException(kUnexpectedPayloadMessage);
    co_return value;
}

QCoro::Task<std::optional<Json>> ApiClient::meetingsApi(std::string path, std::string method,
                                                        std::optional<Json> body) {
    return _resource(HeaderSet::client, {}, method, kPost | kPatch | kDelete, std::move(path),
                     std::move(body), kMeetingsTimeout);
}

QCoro::Task<std::optional<Json>> ApiClient::literatureApi(std::string path, std::string method,
                                                          std::optional<Json> body) {
    return _resource(HeaderSet::client, {}, method, kPost | kDelete,
                     withFamilyPrefix(std::move(path), "/api/v1/literature"), std::move(body),
                     kLiteratureTimeout);
}

QCoro::Task<std::optional<Json>> ApiClient::researchProjectsApi(std::string path,
                                                                std::string method,
                                                                std::optional<Json> body) {
    return _resource(HeaderSet::client, {}, method, kPost | kPatch | kDelete,
                     withFamilyPrefix(std::move(path), "/api/v1/research-projects"),
                     std::move(body), kResearchProjectsTimeout);
}

QCoro::Task<std::optional<Json>> ApiClient::sheetsApi(std::string path, std::string method,
                                                      std::optional<Json> body) {
    return _resource(HeaderSet::client, {}, method, kPost, std::move(path), std::move(body),
                     kSheetsTimeout);
}

namespace {

constexpr char kSheetToolsPath[] = "/api/v1/sheets/tools";
constexpr char kSheetInspectPath[] = "/api/v1/sheets/workspace/inspect";
constexpr char kSheetPlanPath[] = "/api/v1/sheets/workspace/plan";
constexpr char kSheetExecutePath[] = "/api/v1/sheets/workspace/execute";

// A spreadsheet reply the workspace can read: a JSON object, or the unreadable-reply failure.
const Json& sheetReply(const std::optional<Json>& reply) {
    if (!reply || !reply->is_object()) throw JsonFormatError(kUnreadableReplyMessage);
    return *reply;
}

}  // namespace

QCoro::Task<std::vector<Json>> ApiClient::sheetTools() {
    const std::optional<Json> reply = co_await sheetsApi(kSheetToolsPath);
    std::vector<Json> tools;
    if (!reply || !reply->is_object()) co_return tools;
    const auto listed = reply->find("tools");
    if (listed == reply->end() || !listed->is_array()) co_return tools;
    for (const Json& entry : *listed) {
        if (entry.is_object()) tools.push_back(entry);
    }
    co_return tools;
}

QCoro::Task<SheetInspection> ApiClient::inspectSheet(std::string fileId, std::string sheet) {
    Json body = Json::object();
    body["file_id"] = std::move(fileId);
    body["sheet"] = std::move(sheet);
    const std::optional<Json> reply = co_await sheetsApi(kSheetInspectPath, "POST", std::move(body));
    co_return SheetInspection::fromJson(sheetReply(reply));
}

QCoro::Task<SheetPlan> ApiClient::planSheetChange(SheetChangeRequest request) {
    Json body = request.toJson();
    const std::optional<Json> reply = co_await sheetsApi(kSheetPlanPath, "POST", std::move(body));
    co_return SheetPlan::fromJson(sheetReply(reply));
}

QCoro::Task<SheetResultFile> ApiClient::executeSheetChange(SheetChangeRequest request) {
    Json body = request.toJson();
    body["approve"] = true;
    const std::optional<Json> reply = co_await sheetsApi(kSheetExecutePath, "POST", std::move(body));
    co_return SheetResultFile::fromJson(sheetReply(reply));
}

QCoro::Task<std::optional<Json>> ApiClient::catalogLabApi(std::string path, std::string method,
                                                          std::optional<Json> body,
                                                          std::optional<std::string> code) {
    return _resource(HeaderSet::jsonPair, accessCodeHeader("X-Dev-Catalog-Code", code), method,
                     kPut | kPost, std::move(path), std::move(body), kCatalogLabTimeout);
}

QCoro::Task<std::optional<Json>> ApiClient::usageMeterApi(std::string path,
                                                          std::optional<std::string> code) {
    return _resource(HeaderSet::jsonPair, accessCodeHeader("X-Usage-Meter-Code", code), "GET", 0,
                     std::move(path), std::nullopt, kUsageMeterTimeout);
}

}  // namespace quillon
