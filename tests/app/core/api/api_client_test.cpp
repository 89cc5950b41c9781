// The request step shared by every JSON operation, over real HTTP: status test, error mapping,
// time limits, headers, paths, charsets and closing.
#include "tests/app/core/api/api_client_fixture.h"

#include "app/core/api/api_exception.h"
#include "app/core/kit/startup_gate.h"

#include <QFile>
#include <QTcpServer>

#include <algorithm>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;

// One request's result in a form that can be compared field by field. An exception of another type
// is not caught by the helper below and fails the test by itself, so `other` is only the value
// before anything has happened.
struct Outcome {
    enum Kind { object, formatError, api, other };
    Kind kind = other;
    std::string text;  // the object's JSON, or the exception's message
    std::optional<int> status;
    std::optional<std::string> code;
};

// Sends and decodes within one try, so a failure in either step lands in the same kind of result.
// An ApiException fills text, status and code; a JsonFormatError sets the kind alone, which is why
// the cases that expect one give an empty text.
Outcome sendAndDecode(ApiClient& client, std::string path = "/probe") {
    Outcome out;
    try {
        const ApiClient::Reply reply = settle(client._send(
            ApiClient::Request{"GET", std::move(path), ApiClient::jsonPair(), std::nullopt}));
        // Turned back into text so that key order counts too: `b` before `a` in the reply must
        // stay so.
        out.text = toJsonText(ApiClient::_decodeMap(reply));
        out.kind = Outcome::object;
    } catch (const ApiException& e) {
        out.kind = Outcome::api;
        out.text = e.message();
        out.status = e.statusCode();
        out.code = e.code();
    } catch (const JsonFormatError&) {
        out.kind = Outcome::formatError;
    }
    return out;
}

// `name` becomes the last part of the test's name, where GoogleTest takes only letters, digits and
// underscores and no duplicates. `expected` lists kind, text, status and code in that order.
struct ReplyCase {
    const char* name;
    Response response;
    Outcome expected;
};

class SendAndDecode : public ApiClientTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(SendAndDecode, MapsTheReplyToItsOutcome) {
    server->script(ScriptRule::on("GET", "/probe").answer(GetParam().response));
    const Outcome got = sendAndDecode(*client);
    const Outcome& want = GetParam().expected;
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.status, want.status);
    EXPECT_EQ(got.code, want.code);
}

Json messageOnly() {
    Json body;
    body["message"] = "Top-level message.";
    return body;
}

// The status is judged first and the body second. An empty 204 passes the status test and then
// fails to decode; an array decodes but is not an object, so it becomes an ApiException without a
// status; 304 is refused by its status. For a refused status the text comes from the body if it
// holds a message, else from a sentence fixed for 502, 503 and 504, else it is `Request failed
// (n)`.
INSTANTIATE_TEST_SUITE_P(
    Replies, SendAndDecode,
    ::testing::Values(
        ReplyCase{"ObjectIsDecoded", Response::json(parseJson(R"({"b":1,"a":[true]})")),
                  {Outcome::object, R"({"b":1,"a":[true]})", {}, {}}},
        ReplyCase{"Empty204IsAFormatError", Response::empty(204), {Outcome::formatError, "", {}, {}}},
        ReplyCase{"ArrayIsAnUnexpectedPayload", Response::bytes(200, "[]", "application/json"),
                  {Outcome::api, "Backend returned an unexpected payload.", {}, {}}},
        ReplyCase{"NotJsonIsAFormatError", Response::bytes(200, "<html>ok</html>", "text/html"),
                  {Outcome::formatError, "", {}, {}}},
        ReplyCase{"ErrorObject", Response::error(404, "not_found", "No such thing."),
                  {Outcome::api, "No such thing.", 404, "not_found"}},
        ReplyCase{"MessageWithoutError", Response::json(400, messageOnly()),
                  {Outcome::api, "Top-level message.", 400, {}}},
        ReplyCase{"Fallback502", Response::bytes(502, "", "text/plain"),
                  {Outcome::api,
                   "The API host returned 502 Bad Gateway. Start Zeph/backend locally "
                   "(scripts/dev-backend.ps1) or wait for the cloud API to recover.",
                   502, {}}},
        ReplyCase{"Fallback503", Response::bytes(503, "", "text/plain"),
                  {Outcome::api,
                   "The AI gateway is unavailable (503). Set LLM_API_KEY in Zeph/backend/.env and "
                   "restart the backend.",
                   503, {}}},
        ReplyCase{"Fallback504", Response::bytes(504, "<h1>Gateway Timeout</h1>", "text/html"),
                  {Outcome::api,
                   "The API host timed out (504). Try a shorter selection, or confirm the backend "
                   "can reach the LLM provider.",
                   504, {}}},
        ReplyCase{"OtherStatus", Response::bytes(500, "oops", "text/plain"),
                  {Outcome::api, "Request failed (500)", 500, {}}},
        ReplyCase{"RedirectWithoutTargetIsNotSuccess", Response::empty(304),
                  {Outcome::api, "Request failed (304)", 304, {}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiClientTest, NoBackendAtAllGivesTheUnreachableMessage) {
    // Listening on a port the system picks and closing it again yields one that refuses
    // connections; a fixed number could be in use by another program.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const std::string refused = "http://127.0.0.1:" + std::to_string(probe.serverPort());
    probe.close();  // nothing listens there now
    // The two addresses fail at different stages, the first when connecting and the second at name
    // lookup, since `.invalid` is reserved and never resolves. Both must give the same message,
    // without a status because no reply came.
    for (const std::string& url : {refused, std::string("http://quillon-test.invalid")}) {
        auto elsewhere = makeClient(url);
        const Outcome got = sendAndDecode(*elsewhere, "/health");
        EXPECT_EQ(got.kind, Outcome::api) << url;
        EXPECT_EQ(got.text, unreachableBackendMessage(url));
        EXPECT_EQ(got.status, std::nullopt);
        EXPECT_EQ(got.code, std::nullopt);
    }
}

// While the application starts, calls wait for the window to show before anything is sent.
TEST_F(ApiClientTest, ACallMadeWhileTheStartupGateIsClosedIsSentOnceItOpens) {
    closeTheStartupGate();
    // Shared with the call, which a failing case may leave running past its end.
    const auto done = std::make_shared<bool>(false);
    // The coroutine outlives this statement, and the lambda object does not. What it needs
    // therefore comes in as parameters, which are kept in the coroutine's frame, and not as
    // captures, which would be gone after the first suspension.
    runDetached([](ApiClient& c, std::shared_ptr<bool> finished) -> QCoro::Task<> {
        co_await c.echo("early");
        *finished = true;
    }(*client, done));
    // Running the event loop gives a call that ignored the gate time to reach the backend; without
    // it the checks below would pass trivially.
    processEventsFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(server->log().entries().empty());
    EXPECT_FALSE(*done);

    StartupGate::open();
    EXPECT_TRUE(waitUntil([&] { return *done; }));
    ASSERT_EQ(server->log().entries().size(), 1U);
    EXPECT_EQ(lastRequest().request.target(), "/api/v1/echo");
}

// Making the key writes the preference file and syncs it to the disk: not while the window is
// still on its way to the screen.
TEST_F(ApiClientTest, TheInstallKeyIsMadeOnlyOnceTheStartupGateOpens) {
    closeTheStartupGate();
    const auto done = std::make_shared<bool>(false);
    runDetached([](ApiClient& c, std::shared_ptr<bool> finished) -> QCoro::Task<> {
        try {
            co_await c.meetingsApi("/api/v1/meetings");
        } catch (const ApiException&) {
        }
        *finished = true;
    }(*client, done));
    processEventsFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(QFile::exists(prefs->filePath()));

    StartupGate::open();
    EXPECT_TRUE(waitUntil([&] { return *done; }));
    const std::optional<std::string> stored = prefs->getString(InstallKeyStore::kPreferenceKey);
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(server->log().entries().size(), 1U);
    EXPECT_EQ(lastRequest().request.headers.value("X-Vornik-Install").toStdString(), *stored);
}

TEST_F(ApiClientTest, AClientGoneWhileItsCallWaitsAtTheStartupGateSendsNothing) {
    closeTheStartupGate();
    // Three states in one value: nothing while the call is pending, an empty string after a
    // success, the message after a failure. Shared, so the coroutine can still write to it if the
    // test has ended.
    const auto failure = std::make_shared<std::optional<std::string>>();
    runDetached([](ApiClient& c, std::shared_ptr<std::optional<std::string>> out) -> QCoro::Task<> {
        try {
            co_await c.health();
            *out = "";
        } catch (const ApiException& e) {
            *out = e.message();
        }
    }(*client, failure));
    // The call is suspended at the gate and holds a reference to this client. Once the gate opens
    // it must finish with the unreachable error without using the destroyed object or sending its
    // request.
    client.reset();
    StartupGate::open();
    EXPECT_TRUE(waitUntil([&] { return failure->has_value(); }));
    EXPECT_EQ(failure->value_or(""), unreachableBackendMessage(baseUrl()));
    processEventsFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(server->log().entries().empty());
}

TEST_F(ApiClientTest, AReplyAfterTheLimitIsUnreachableAndTheRequestIsAborted) {
    // health has the default 8 s limit, 400 ms here; the reply would come after 14 s.
    server->script(ScriptRule::on("GET", "/health").deliver(Delivery().withHeadDelay(700ms)));
    try {
        settle(client->health());
        FAIL() << "the late reply was taken";
    } catch (const ApiException& e) {
        // The message is written out here, where other cases call unreachableBackendMessage, so
        // that a change to its wording shows.
        EXPECT_EQ(e.message(),
                  "Cannot reach the Zeph backend at " + baseUrl() +
                      ". Start the shared backend with Zeph/scripts/dev-backend.ps1, or set "
                      "API_BASE_URL for your environment.");
        EXPECT_FALSE(e.statusCode().has_value());
    }
    // The abandoned request does not hold its connection until the backend answers.
    EXPECT_TRUE(waitForEnd(ExchangeEnd::clientClosed));
}

TEST_F(ApiClientTest, AStalledBodyCountsAgainstTheWholeReplyLimit) {
    // The reply begins and then stops, so a limit that ended with the head would leave the call
    // waiting. The limit has to cover the body too, and to close the connection when it runs out.
    server->script(ScriptRule::on("GET", "/health").deliver(Delivery().stallAfter(3)));
    EXPECT_THROW(settle(client->health()), ApiException);
    EXPECT_TRUE(waitForEnd(ExchangeEnd::clientClosed));
}

TEST_F(ApiClientTest, AResetMidBodyIsUnreachableNotAFormatError) {
    // The bytes that did arrive are not a whole JSON object. Decoding them would report a format
    // error and hide that the connection broke, so the break has to be seen first.
    server->script(ScriptRule::on("GET", "/health").deliver(Delivery().resetAfter(4)));
    const Outcome got = sendAndDecode(*client, "/health");
    EXPECT_EQ(got.kind, Outcome::api);
    EXPECT_EQ(got.text, unreachableBackendMessage(baseUrl()));
}

using HeaderList = std::vector<std::pair<std::string, std::string>>;

TEST_F(ApiClientTest, EachOperationClassSendsExactlyItsHeaderSet) {
    const std::string key = installKey();
    const HeaderList jsonPair = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    // The lists are compared in order and with the names spelled as sent. The filter in the
    // fixture lets through whatever starts with `x-`, so an extra header of that kind fails the
    // case as much as a missing one.
    const HeaderList clientHeaders = {{"Content-Type", "application/json"},
                                      {"Accept", "application/json"},
                                      {"X-Vornik-Install", key},
                                      {"X-Vornik-Version", "0.1.0"},
                                      {"X-Zeph-Product", "quillon"}};
    HeaderList streamHeaders = clientHeaders;
    // Index 1 is Accept, by the order of the list above; a stream differs from the other client
    // calls in this value alone.
    streamHeaders[1].second = "text/event-stream";
    HeaderList catalogHeaders = jsonPair;
    // The calls below pass the codes with blanks around them: the catalog code must be sent as
    // `c0de`, and the meter code as `m e`, its inner blank kept. A code of blanks only, or none,
    // sends no header.
    catalogHeaders.emplace_back("X-Dev-Catalog-Code", "c0de");
    HeaderList meterHeaders = jsonPair;
    meterHeaders.emplace_back("X-Usage-Meter-Code", "m e");
    server->script(ScriptRule::on("*", "/api/v1/dev/catalog").answer(Response::json(Json::object())));
    server->script(ScriptRule::on("*", "/api/v1/usage-meter").answer(Response::json(Json::object())));
    server->script(ScriptRule::on("*", "/api/v1/runs/{id}/cancel")
                       .answer(Response::json(parseJson(R"({"cancelled":true})"))));

    struct Call {
        const char* name;
        std::function<void()> run;
        HeaderList expected;
    };
    const std::vector<Call> calls = {
        {"health", [&] { settle(client->health()); }, jsonPair},
        {"echo", [&] { settle(client->echo("hi")); }, jsonPair},
        {"executeApp", [&] { settle(client->executeApp("summarize", {{"text", "t"}})); }, clientHeaders},
        {"cancelRun", [&] { settle(client->cancelRun("run-1")); }, clientHeaders},
        {"executeAppStream",
         [&] {
             // A generator must be read for its request to run and finish. Taking it by value
             // keeps it alive in the coroutine's frame until the loop is done.
             auto drain = [](QCoro::AsyncGenerator<Json> s) -> QCoro::Task<> {
                 QCORO_FOREACH(const Json& e, s) { (void)e; }
             };
             settle(drain(client->executeAppStream("summarize", {{"text", "t"}})));
         },
         streamHeaders},
        {"catalogLabApi with code",
         [&] { settle(client->catalogLabApi("/api/v1/dev/catalog", "GET", std::nullopt, "  c0de \t")); },
         catalogHeaders},
        {"catalogLabApi blank code",
         [&] { settle(client->catalogLabApi("/api/v1/dev/catalog", "GET", std::nullopt, "   ")); },
         jsonPair},
        {"usageMeterApi with code",
         [&] { settle(client->usageMeterApi("/api/v1/usage-meter", " m e ")); }, meterHeaders},
        {"usageMeterApi no code",
         [&] { settle(client->usageMeterApi("/api/v1/usage-meter", std::nullopt)); }, jsonPair},
    };
    for (const Call& call : calls) {
        const std::size_t before = server->log().size();
        ASSERT_NO_THROW(call.run()) << call.name;
        ASSERT_EQ(server->log().size(), before + 1) << call.name;
        EXPECT_EQ(applicationHeaders(lastRequest()), call.expected) << call.name;
    }
}

TEST_F(ApiClientTest, HeaderValuesNeverReachAnExceptionText) {
    const std::string key = installKey();
    server->script(ScriptRule::on("*", "/api/v1/apps/{id}/execute").answer(Response::bytes(500, "", "text/plain")));
    server->script(ScriptRule::on("*", "/api/v1/dev/catalog").answer(Response::error(403, "denied", "Wrong code.")));
    // The first call carries the install key and the second the code, and their errors get their
    // text in different ways: the empty 500 from the client's fallback, the 403 from the message
    // in the reply.
    for (const auto& run : std::vector<std::function<void()>>{
             [&] { settle(client->executeApp("summarize", {})); },
             [&] { settle(client->catalogLabApi("/api/v1/dev/catalog", "GET", std::nullopt, "s3cret-code")); }}) {
        try {
            run();
            ADD_FAILURE() << "no failure";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.toString().find(key), std::string::npos);
            EXPECT_EQ(e.toString().find("s3cret-code"), std::string::npos);
        }
    }
}

TEST_F(ApiClientTest, IdsArePercentEncodedAsOneSegment) {
    // `/` becomes %2F, the blank %20, `?` %3F, `#` %23 and `%` %25. Sent raw, the slash would add
    // a path segment, and `?` or `#` would end the path.
    settle(client->executeApp("a/b c?#%", {}));
    EXPECT_EQ(lastRequest().request.path.toStdString(), "/api/v1/apps/a%2Fb%20c%3F%23%25/execute");
}

TEST_F(ApiClientTest, DotSegmentsAreRefusedBeforeAnyRequest) {
    // Encoding cannot help here, because dots are left as they are: `/api/v1/apps/../execute`
    // would resolve to `/api/v1/execute`, another resource. The ids are therefore refused, and the
    // empty log shows it happens before sending.
    const std::vector<std::function<void()>> calls = {
        [&] { settle(client->executeApp("..", {})); },
        [&] { settle(client->cancelRun(".")); },
        [&] { settle(client->downloadDocument("..")); },
        [&] {
            // Asking for the first element starts the generator, which is when its refusal can
            // surface.
            auto first = [](QCoro::AsyncGenerator<Json> s) -> QCoro::Task<> { co_await s.begin(); };
            settle(first(client->executeAppStream("..", {})));
        },
    };
    for (const auto& call : calls) EXPECT_THROW(call(), ApiException);
    EXPECT_EQ(server->log().size(), 0u);
}

TEST_F(ApiClientTest, InputsKeepTheirOrderAndARepeatedKeyItsPlace) {
    // `tone` is assigned twice: the second value replaces the first but the key stays between
    // `text` and `length`, where it was first put.
    ToolInputs inputs;
    inputs["text"] = "t";
    inputs["tone"] = "warm";
    inputs["length"] = "short";
    inputs["tone"] = "formal";
    settle(client->executeApp("summarize", inputs));
    EXPECT_EQ(lastRequest().request.body.toStdString(),
              R"({"inputs":{"text":"t","tone":"formal","length":"short"}})");
}

struct CharsetCase {
    const char* name;
    QByteArray contentType;
    QByteArray body;
    std::optional<std::string> value;  // nothing: a format error
};

class ReplyCharset : public ApiClientTest, public ::testing::WithParamInterface<CharsetCase> {};

TEST_P(ReplyCharset, BodyIsReadInTheCharsetTheReplyNames) {
    server->script(ScriptRule::on("GET", "/probe").answer(Response::bytes(200, GetParam().body, GetParam().contentType)));
    const ApiClient::Reply reply = settle(client->_send({"GET", "/probe", ApiClient::jsonPair(), std::nullopt}));
    if (!GetParam().value) {
        EXPECT_THROW(ApiClient::_decodeMap(reply), JsonFormatError);
        return;
    }
    EXPECT_EQ(ApiClient::_decodeMap(reply)["t"].get<std::string>(), *GetParam().value);
}

// The bytes c3 a9 separate the two defaults: JSON without a charset reads them as UTF-8, `é`,
// while text/plain reads them as Latin-1, `Ã©`. An unknown charset means Latin-1 even for JSON.
// The UTF-16 body is nine characters of two bytes, and its length of 18 is passed because the
// literal holds zero bytes at which the array would otherwise end. In the bad UTF-8 case c3 is
// followed by a quote instead of a continuation byte, and 1e999 is beyond the range of a double.
INSTANTIATE_TEST_SUITE_P(
    Charsets, ReplyCharset,
    ::testing::Values(
        CharsetCase{"JsonWithoutCharsetIsUtf8", "application/json", "{\"t\":\"\xc3\xa9\"}", "é"},
        CharsetCase{"NamedLatin1", "application/json; charset=ISO-8859-1", "{\"t\":\"\xe9\"}", "é"},
        CharsetCase{"QuotedUtf8", "text/plain; charset=\"utf-8\"", "{\"t\":\"\xc3\xa9\"}", "é"},
        CharsetCase{"OtherTypeWithoutCharsetIsLatin1", "text/plain", "{\"t\":\"\xc3\xa9\"}", "Ã©"},
        CharsetCase{"UnknownCharsetIsLatin1", "application/json; charset=x-unknown", "{\"t\":\"\xe9\"}", "é"},
        CharsetCase{"Utf8ByteOrderMarkIsDropped", "application/json", "\xef\xbb\xbf{\"t\":\"x\"}", "x"},
        CharsetCase{"NamedUtf16", "application/json; charset=utf-16le",
                    QByteArray("{\0\"\0t\0\"\0:\0\"\0\xe9\0\"\0}\0", 18), "é"},
        CharsetCase{"BadUtf8IsAFormatError", "application/json", "{\"t\":\"\xc3\"}", std::nullopt},
        CharsetCase{"HugeNumberIsAFormatError", "application/json", "{\"t\":1e999}", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiClientTest, ErrorBodiesAreReadInTheirCharsetToo) {
    // A lone e9 is `é` in Latin-1 and invalid in UTF-8, so the message comes out right only if the
    // error path honours the charset as well.
    server->script(ScriptRule::on("GET", "/probe").answer(Response::bytes(
        409, "{\"message\":\"Caf\xe9 closed.\"}", "application/json; charset=latin1")));
    EXPECT_EQ(sendAndDecode(*client).text, "Café closed.");
}

TEST_F(ApiClientTest, CloseEndsRequestsInFlightAndRefusesLaterOnes) {
    // Only the first request stalls. A later one would be answered, so its failure at the end can
    // come only from the closed client.
    server->script(ScriptRule::on("GET", "/health").forNext(1).deliver(Delivery().stallBeforeHead()));
    setTimeLimitScale(1.0);  // only close() may end the stalled request
    bool failed = false;
    std::string message;
    // This lambda does capture, and its coroutine reaches the captures through the lambda object,
    // so it is kept in a named variable that lives until the call has ended.
    auto call = [&]() -> QCoro::Task<> {
        try {
            co_await client->health();
        } catch (const ApiException& e) {
            failed = true;
            message = e.message();
        }
    };
    runDetached(call());
    // Closing before the backend has logged the request would test a call not yet sent, not one in
    // flight.
    ASSERT_TRUE(waitUntil([&] { return server->log().size() == 1; }, 3s));
    client->close();
    EXPECT_FALSE(failed) << "the caller is not resumed inside close()";
    ASSERT_TRUE(waitUntil([&] { return failed; }, 3s));
    EXPECT_EQ(message, unreachableBackendMessage(baseUrl()));
    EXPECT_TRUE(waitForEnd(ExchangeEnd::clientClosed));

    const Outcome later = sendAndDecode(*client, "/health");
    EXPECT_EQ(later.text, unreachableBackendMessage(baseUrl()));
    EXPECT_EQ(server->log().size(), 1u);
}

TEST_F(ApiClientTest, AKeyThatCannotBeStoredFailsTheCallBeforeAnyRequest) {
    // A plain file stands where the path needs a folder, so the store cannot write. Removing
    // permissions would not do, as an administrator's account may ignore them.
    QFile blocker(folder.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto unwritable = std::make_shared<PreferenceStore>(folder.filePath("not-a-folder/prefs.json"));
    ApiClient stuck(AppConfig(baseUrl(), "quillon-test"), std::make_shared<InstallKeyStore>(unwritable));
    EXPECT_THROW(settle(stuck.executeApp("summarize", {})), InstallKeyError);
    EXPECT_EQ(server->log().size(), 0u);
}

TEST_F(ApiClientTest, BaseUrlWithAPortAndTheHealthPath) {
    settle(client->health());
    EXPECT_EQ(lastRequest().request.method.toStdString(), "GET");
    EXPECT_EQ(lastRequest().request.target().toStdString(), "/health");
    EXPECT_EQ(client->_uri("/health").toString().toStdString(), baseUrl() + "/health");
}

TEST_F(ApiClientTest, ConnectivityOperationsReadTheStandInReplies) {
    EXPECT_TRUE(settle(client->health()).apiOk());
    EXPECT_FALSE(settle(client->status()).devCatalogLab().enabled());
    EXPECT_FALSE(settle(client->listApps()).empty());
    // Of the three entries only the object is an app; the number and the null are skipped without
    // failing the list, which leaves one.
    server->script(ScriptRule::on("GET", "/api/v1/apps")
                       .answer(Response::json(parseJson(R"({"apps":[{"id":"a"},3,null]})"))));
    EXPECT_EQ(settle(client->listApps()).size(), 1u);
    EXPECT_EQ(settle(client->echo("ping")).message(), "ping");
    EXPECT_EQ(lastRequest().request.body.toStdString(), R"({"message":"ping","client":"quillon-test"})");
}

struct MethodCase {
    const char* name;
    std::function<QCoro::Task<std::optional<Json>>(ApiClient&)> call;
    const char* method;
    const char* target;
    const char* body;
};

class GenericResource : public ApiClientTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(GenericResource, ChoosesMethodPathAndBody) {
    server->script(ScriptRule::on("*", "/api/{a}").answer(Response::json(Json::object())));
    server->script(ScriptRule::on("*", "/api/v1/{a}").answer(Response::json(Json::object())));
    server->script(ScriptRule::on("*", "/api/v1/{a}/{b}").answer(Response::json(Json::object())));
    server->script(ScriptRule::on("*", "/api/v1/{a}/{b}/{c}").answer(Response::json(Json::object())));
    settle(GetParam().call(*client));
    EXPECT_EQ(lastRequest().request.method.toStdString(), GetParam().method);
    EXPECT_EQ(lastRequest().request.target().toStdString(), GetParam().target);
    EXPECT_EQ(lastRequest().request.body.toStdString(), GetParam().body);
}

// A method that an operation does not take becomes a GET without a body: PUT for meetings, PATCH
// for sheets, and `post` in lower case for personal apps. A POST given no body sends `{}`, and the
// DELETE sends none though it was given one. Research and literature put their prefix before a
// short path, so `/corpus` becomes `/api/v1/literature/corpus`, but a path that already has it is
// kept.
INSTANTIATE_TEST_SUITE_P(
    Operations, GenericResource,
    ::testing::Values(
        MethodCase{"MeetingsPutIsGet", [](ApiClient& c) { return c.meetingsApi("/api/v1/meetings", "PUT", Json{{"a", 1}}); },
                   "GET", "/api/v1/meetings", ""},
        MethodCase{"SheetsPatchIsGet", [](ApiClient& c) { return c.sheetsApi("/api/v1/sheets", "PATCH"); },
                   "GET", "/api/v1/sheets", ""},
        MethodCase{"ResearchPostWithoutBodySendsEmptyObject",
                   [](ApiClient& c) { return c.researchProjectsApi("/p1/notes", "POST", std::nullopt); },
                   "POST", "/api/v1/research-projects/p1/notes", "{}"},
        MethodCase{"LiteratureKeepsAnApiPath",
                   [](ApiClient& c) { return c.literatureApi("/api/v1/literature/corpus?x=1", "DELETE", Json::object()); },
                   "DELETE", "/api/v1/literature/corpus?x=1", ""},
        MethodCase{"LiteraturePrefix", [](ApiClient& c) { return c.literatureApi("/corpus", "POST", std::nullopt); },
                   "POST", "/api/v1/literature/corpus", "{}"},
        MethodCase{"MethodNamesAreExact", [](ApiClient& c) { return c.personalApi("/api/v1/personal-apps", "post"); },
                   "GET", "/api/v1/personal-apps", ""},
        MethodCase{"PersonalPutSendsBody",
                   [](ApiClient& c) { return c.personalApi("/api/v1/personal-apps/x?user_id=local", "PUT", Json{{"n", 2}}); },
                   "PUT", "/api/v1/personal-apps/x?user_id=local", R"({"n":2})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiClientTest, GenericRepliesEmptyOrAnyJsonButPersonalAppsWantAnObject) {
    // The empty 204 must come back as no value here, whereas `_decodeMap` reports such a reply as
    // a format error.
    server->script(ScriptRule::on("*", "/api/v1/meetings/m1").forNext(1).answer(Response::empty(204)));
    EXPECT_FALSE(settle(client->meetingsApi("/api/v1/meetings/m1", "DELETE")).has_value());
    // One rule serves both calls: meetingsApi passes the array on as it is, personalApi refuses
    // the same reply.
    server->script(ScriptRule::on("*", "/api/v1/{a}").answer(Response::bytes(200, "[1]", "application/json")));
    EXPECT_EQ(toJsonText(*settle(client->meetingsApi("/api/v1/meetings"))), "[1]");
    try {
        settle(client->personalApi("/api/v1/personal-apps"));
        ADD_FAILURE() << "an array was taken";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message(), "Backend returned an unexpected payload.");
    }
}

}  // namespace
}  // namespace quillon::test

namespace quillon::test {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> headerNames(const LoggedRequest& entry) {
    std::vector<std::string> names;
    for (const auto& [name, value] : entry.request.headers.entries()) {
        const QByteArray lower = name.toLower();
        if (lower == "accept" || lower.startsWith("x-") || lower == "content-type") {
            names.push_back(name.toStdString());
        }
    }
    return names;
}

TEST_F(ApiClientTest, CombineDocumentsNamesEveryPartAndSendsOnlyGivenFields) {
    const std::string key = installKey();
    server->script(ScriptRule::on("POST", "/api/v1/documents/combine")
                       .answer(Response::json(parseJson(R"({"content":{"title":"Combined"}})"))));
    // One name is given for three files, so the others are named after their index from 0:
    // `source-1.txt` and `source-2.txt`. The empty instruction leaves its field out, while the
    // title is sent.
    const DocumentDraft draft = settle(client->combineDocuments(
        {"notes.txt"}, {QByteArray("one"), QByteArray("two"), QByteArray("three")}, "", "Report"));
    EXPECT_EQ(draft.title(), "Combined");
    const LoggedRequest& sent = lastRequest();
    const std::string body = sent.request.body.toStdString();
    EXPECT_NE(body.find("name=\"title\"\r\n\r\nReport\r\n"), std::string::npos) << body;
    EXPECT_EQ(body.find("name=\"instruction\""), std::string::npos);
    const auto first = body.find("name=\"files\"; filename=\"notes.txt\"");
    const auto second = body.find("name=\"files\"; filename=\"source-1.txt\"");
    const auto third = body.find("name=\"files\"; filename=\"source-2.txt\"");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(body.find("name=\"title\""), first);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(body.find("Content-Type: application/octet-stream"), std::string::npos);

    const std::vector<std::string> names = headerNames(sent);
    const std::vector<std::string> ours(names.begin(), names.end());
    // This upload carries the install key and the version but not the product header that the JSON
    // client calls send.
    EXPECT_EQ(std::count(ours.begin(), ours.end(), "X-Zeph-Product"), 0);
    EXPECT_EQ(sent.request.headers.value("Accept").toStdString(), "application/json");
    EXPECT_EQ(sent.request.headers.value("X-Vornik-Install").toStdString(), key);
    EXPECT_EQ(sent.request.headers.value("X-Vornik-Version").toStdString(), "0.1.0");
    EXPECT_TRUE(sent.request.headers.value("Content-Type").startsWith("multipart/form-data; boundary="));
}

TEST_F(ApiClientTest, ImportAnalysisSendsOneFilePartWithAcceptOnly) {
    server->script(ScriptRule::on("POST", "/api/v1/{kind}/import")
                       .answer(Response::json(parseJson(R"({"id":"u1","filename":"a.pdf"})"))));
    // The name holds quotes and a line break followed by the look of a header. The quote must
    // become %22 and CR LF %0D%0A, which keeps all of it inside the quoted parameter. `reader` is
    // the path segment before `/import`.
    const StoredUpload upload = settle(client->importAnalysis("%PDF", "paper \"v2\"\r\nX-Evil: 1.pdf", "reader"));
    EXPECT_EQ(upload.id(), "u1");
    const LoggedRequest& sent = lastRequest();
    EXPECT_EQ(sent.request.target().toStdString(), "/api/v1/reader/import");
    const std::string body = sent.request.body.toStdString();
    // A file name cannot end its parameter or add a header of its own.
    EXPECT_NE(body.find("name=\"file\"; filename=\"paper %22v2%22%0D%0AX-Evil: 1.pdf\""), std::string::npos) << body;
    EXPECT_EQ(body.find("\r\nX-Evil"), std::string::npos);
    EXPECT_FALSE(sent.request.headers.contains("X-Vornik-Install"));
    EXPECT_FALSE(sent.request.headers.contains("X-Zeph-Product"));
}

TEST_F(ApiClientTest, UploadErrorStatusIsAnApiExceptionAndTransportFailuresToo) {
    // Used up by the first upload, so it cannot answer the second.
    server->script(ScriptRule::on("POST", "/api/v1/{kind}/import").forNext(1).answer(Response::bytes(413, "", "text/plain")));
    try {
        settle(client->importAnalysis("x", "big.pdf", "reader"));
        ADD_FAILURE() << "no failure";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message(), "Request failed (413)");
        EXPECT_EQ(e.statusCode(), 413);
        EXPECT_FALSE(e.code().has_value());
    }
    setTimeLimitScale(0.001);  // 30 ms to the head
    server->script(ScriptRule::on("POST", "/api/v1/{kind}/import").forNext(1).deliver(Delivery().stallBeforeHead()));
    EXPECT_THROW(settle(client->importAnalysis("x", "a.csv", "sheets")), ApiException);
}

TEST_F(ApiClientTest, UploadHeadLimitLeavesASlowBodyTheWholeLimit) {
    // 150 ms to the head and 600 ms for the whole reply; the body takes about 300 ms.
    setTimeLimitScale(0.005);
    // The reply's 40 bytes or so go out three at a time, 20 ms apart, which makes 14 pieces and
    // passes the 150 ms of the head limit by far. The upload succeeds only if that limit stops
    // once the head is in.
    server->script(ScriptRule::on("POST", "/api/v1/{kind}/import")
                       .answer(Response::json(parseJson(R"({"id":"slow-body-upload","filename":"f"})")))
                       .deliver(Delivery().inPieces(3, 20ms)));
    EXPECT_EQ(settle(client->importAnalysis("x", "f", "reader")).id(), "slow-body-upload");
}

}  // namespace
}  // namespace quillon::test
