// The personal-apps operations against the stand-in backend over loopback: what each one sends
// (the user in the query, the encoded id, the body by method), what it answers, and the time
// limits of tool runs and of every other call.
#include "app/core/api/api_client.h"
#include "app/core/api/api_exception.h"
#include "app/core/api/personal_apps_api.h"
#include "app/core/config/app_config.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/provider_container.h"
#include "app/core/preferences/preference_store.h"
#include "app/providers.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/stand_in_backend_test.h"
#include "tools/backend/request_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::Delivery;
using backend::Response;
using backend::ScriptRule;

// Delays only the head of the reply; body and status stay as the script rule gives them.
Delivery slowHead(std::chrono::milliseconds delay) {
    Delivery d;
    d.headDelay = delay;
    return d;
}

// Gives each test its own server, container and PersonalAppsApi. The operations find the server
// address and the install key through the container's overrides, and what they send is read back
// from the server's log.
class PersonalAppsApiTest : public StandInBackendTest {
protected:
    void SetUp() override {
        StandInBackendTest::SetUp();
        // ASSERT failures in the base class do not stop this function by themselves, and
        // everything below needs the server it starts.
        if (HasFatalFailure()) return;
        container = std::make_unique<ProviderContainer>();
        container->overrideWithValue(appConfigProvider, std::make_shared<AppConfig>(baseUrl(), "quillon-test"));
        auto prefs = std::make_shared<PreferenceStore>(folder.filePath("preferences.json"));
        // The override keeps the install key in the test folder instead of the user's own
        // preferences.
        container->overrideWithValue(installKeyStoreProvider, std::make_shared<InstallKeyStore>(prefs));
        api = std::make_unique<PersonalAppsApi>(*container);
    }
    void TearDown() override {
        // Released in the reverse order of creation, because the api was made from a reference to
        // the container.
        api.reset();
        container.reset();
        StandInBackendTest::TearDown();
    }

    // Valid only once something was logged, so check the log size before using it.
    const backend::Request& lastRequest() const { return server->log().entries().back().request; }

    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<PersonalAppsApi> api;
};

// One operation and the request it must produce. The operations return different types, so call
// hides each behind a task without a result; the table cares only about what was sent.
struct SentCase {
    const char* name;
    std::function<QCoro::Task<>(const PersonalAppsApi&)> call;
    QByteArray sentMethod;
    QString sentTarget;
    QByteArray sentBody;
};

class PersonalAppsApiSends : public PersonalAppsApiTest, public ::testing::WithParamInterface<SentCase> {};

TEST_P(PersonalAppsApiSends, TheUserQueryTheMethodAndTheBody) {
    const SentCase& c = GetParam();
    // Any operation may be under test, so each path shape gets an answer for every method. The
    // empty object is enough for all the operations in the table to finish without an error.
    server->script(ScriptRule::on("*", QStringLiteral("/api/v1/personal-apps/{rest}")).answer(Response::json(Json::object())));
    server->script(ScriptRule::on("*", QStringLiteral("/api/v1/personal-apps/{id}/{action}")).answer(Response::json(Json::object())));
    server->script(ScriptRule::on("*", QStringLiteral("/api/v1/personal-apps")).answer(Response::json(Json::object())));
    test::waitFor(c.call(*api));
    // An operation must cost exactly one request. The assertion also guards the lastRequest()
    // calls that follow.
    ASSERT_EQ(server->log().size(), 1u);
    EXPECT_EQ(lastRequest().method, c.sentMethod);
    EXPECT_EQ(lastRequest().target(), c.sentTarget);
    EXPECT_EQ(lastRequest().body, c.sentBody);
}

// Each operation as a task of nothing, so one table holds them all.
template <typename Call>
std::function<QCoro::Task<>(const PersonalAppsApi&)> sending(Call call) {
    // A coroutine lambda keeps its captures in the closure, not in the coroutine frame, so the
    // closure must outlive the task. It does: the std::function sits in the test parameter while
    // waitFor() runs the task to its end. The result of the inner call is dropped, but its
    // exceptions still come through.
    return [call](const PersonalAppsApi& api) -> QCoro::Task<> { co_await call(api); };
}

// A tool that differs from a new one only in its name, which is enough to recognise it in a
// request body.
PersonalAppDefinition namedTool() {
    PersonalAppDefinition tool;
    tool.name = QStringLiteral("A");
    return tool;
}

// Made by the same encoder the operations use, so the rows check that the tool is sent whole and
// in the right place, while its exact text is left to the definition tests. It must stand above
// the table that uses it, since initialisation follows the order in the file.
const QByteArray kNamedToolBody = QByteArray::fromStdString(toJsonText(namedTool().toJson()));

// Each row ties an operation to its method, path and body. change() posts {} to a path ending in
// the action, except remove, which sends DELETE to the tool itself without a body. save() chooses
// by the id: an empty one posts to the base path and creates, a given one puts to the tool's path
// and replaces. preview() has no id and nests the whole tool beside the text, with tool first.
INSTANTIATE_TEST_SUITE_P(
    Calls, PersonalAppsApiSends,
    ::testing::Values(
        SentCase{"ListAddsTheQuery", sending([](const PersonalAppsApi& a) { return a.list(); }), "GET",
                 QStringLiteral("/api/v1/personal-apps?user_id=local"), ""},
        SentCase{"EntryGetsTheTool", sending([](const PersonalAppsApi& a) { return a.entry(QStringLiteral("p1")); }), "GET",
                 QStringLiteral("/api/v1/personal-apps/p1?user_id=local"), ""},
        SentCase{"DefinitionGetsTheTool",
                 sending([](const PersonalAppsApi& a) { return a.definition(QStringLiteral("p1")); }), "GET",
                 QStringLiteral("/api/v1/personal-apps/p1?user_id=local"), ""},
        SentCase{"PostWithoutBodySendsEmptyObject",
                 sending([](const PersonalAppsApi& a) { return a.change(QStringLiteral("p1"), PersonalAppsApi::Change::enable); }),
                 "POST", QStringLiteral("/api/v1/personal-apps/p1/enable?user_id=local"), "{}"},
        SentCase{"DisablePosts",
                 sending([](const PersonalAppsApi& a) { return a.change(QStringLiteral("p1"), PersonalAppsApi::Change::disable); }),
                 "POST", QStringLiteral("/api/v1/personal-apps/p1/disable?user_id=local"), "{}"},
        SentCase{"DuplicatePosts",
                 sending([](const PersonalAppsApi& a) { return a.change(QStringLiteral("p1"), PersonalAppsApi::Change::duplicate); }),
                 "POST", QStringLiteral("/api/v1/personal-apps/p1/duplicate?user_id=local"), "{}"},
        SentCase{"DeleteSendsNoBody",
                 sending([](const PersonalAppsApi& a) { return a.change(QStringLiteral("p1"), PersonalAppsApi::Change::remove); }),
                 "DELETE", QStringLiteral("/api/v1/personal-apps/p1?user_id=local"), ""},
        SentCase{"PostSendsTheBodyInItsOrder",
                 sending([](const PersonalAppsApi& a) { return a.importDefinition(parseJson(R"({"name":"A","max_tokens":800})")); }),
                 "POST", QStringLiteral("/api/v1/personal-apps/import?user_id=local"), R"({"name":"A","max_tokens":800})"},
        SentCase{"SaveWithoutIdCreates", sending([](const PersonalAppsApi& a) { return a.save(QString(), namedTool()); }),
                 "POST", QStringLiteral("/api/v1/personal-apps?user_id=local"), kNamedToolBody},
        SentCase{"SaveWithIdReplaces", sending([](const PersonalAppsApi& a) { return a.save(QStringLiteral("p1"), namedTool()); }),
                 "PUT", QStringLiteral("/api/v1/personal-apps/p1?user_id=local"), kNamedToolBody},
        SentCase{"RunSendsTheText", sending([](const PersonalAppsApi& a) { return a.run(QStringLiteral("p1"), QStringLiteral("x")); }),
                 "POST", QStringLiteral("/api/v1/personal-apps/p1/execute?user_id=local"), R"({"text":"x"})"},
        SentCase{"PreviewSendsTheToolAndTheText",
                 sending([](const PersonalAppsApi& a) { return a.preview(namedTool(), QStringLiteral("x")); }), "POST",
                 QStringLiteral("/api/v1/personal-apps/preview?user_id=local"),
                 "{\"tool\":" + kNamedToolBody + R"(,"text":"x"})"},
        SentCase{"ExportGetsTheDefinition",
                 sending([](const PersonalAppsApi& a) { return a.exportDefinition(QStringLiteral("p1")); }), "GET",
                 QStringLiteral("/api/v1/personal-apps/p1/export?user_id=local"), ""},
        SentCase{"IdIsOneEncodedSegment", sending([](const PersonalAppsApi& a) { return a.versions(QStringLiteral("a/b?c")); }),
                 "GET", QStringLiteral("/api/v1/personal-apps/a%2Fb%3Fc/versions?user_id=local"), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// withUser() is checked directly because no operation in the table above starts from a path that
// already has a query. It must look for an existing question mark: a second one would make user_id
// part of the page value.
TEST(PersonalAppsApiPaths, AnExistingQueryIsJoinedWithAmpersand) {
    EXPECT_EQ(PersonalAppsApi::withUser("/api/v1/personal-apps?page=2"), "/api/v1/personal-apps?page=2&user_id=local");
    EXPECT_EQ(PersonalAppsApi::withUser("/api/v1/personal-apps"), "/api/v1/personal-apps?user_id=local");
}

// An id of dots would be resolved as a path step, so remove on "." could aim at the whole
// collection. The refusal surfaces while the task is awaited, which is why waitFor() stands inside
// EXPECT_THROW.
TEST_F(PersonalAppsApiTest, DotIdsAreRefusedBeforeAnythingIsSent) {
    EXPECT_THROW(test::waitFor(api->definition(QStringLiteral(".."))), ApiException);
    EXPECT_THROW(test::waitFor(api->change(QStringLiteral("."), PersonalAppsApi::Change::remove)), ApiException);
    // The empty log proves that the id was refused on the client side and not by the server.
    EXPECT_EQ(server->log().size(), 0u);
}

// An export without content is an empty optional and not an error, while a list where an object is
// expected fails with a fixed message.
TEST_F(PersonalAppsApiTest, EmptyReplyIsNoneAndAListIsAnUnexpectedPayload) {
    server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/personal-apps/{id}/export")).answer(Response::empty()));
    EXPECT_FALSE(test::waitFor(api->exportDefinition(QStringLiteral("p1"))).has_value());

    server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/personal-apps")).answer(Response::json(Json::array())));
    try {
        // list() expects an object around its entries, so even an empty array is refused instead
        // of being read as no tools.
        test::waitFor(api->list());
        // FAIL() records the failure and returns; it is reached only if list() accepted the array.
        FAIL() << "a list reply must fail";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message(), "Backend returned an unexpected payload.");
    }
}

// A tool run that thinks for twelve (scaled) seconds succeeds; any other call still gives up
// after eight.
TEST_F(PersonalAppsApiTest, RunsWaitTheToolRunLimitAndOtherCallsEightSeconds) {
    // One delay serves both halves: longer than the ordinary limit, shorter than the one for tool
    // runs. It is scaled to keep the test short.
    const auto slow = std::chrono::duration_cast<std::chrono::milliseconds>(12s * kTimeScale);
    server->script(ScriptRule::on("POST", QStringLiteral("/api/v1/personal-apps/{id}/execute"))
                       .answer(Response::json(parseJson(R"({"output_text":"done"})")))
                       .deliver(slowHead(slow)));
    // run() takes no limit from its caller, so this passes only if the operation itself asks for
    // the longer one.
    const PersonalAppOutput reply = test::waitFor(api->run(QStringLiteral("p1"), QStringLiteral("x")));
    EXPECT_EQ(reply.outputText, QStringLiteral("done"));

    // The rule sets only a delay, since list() must give up before any head arrives.
    server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/personal-apps")).deliver(slowHead(slow)));
    EXPECT_THROW(test::waitFor(api->list()), ApiException);
}

}  // namespace
}  // namespace quillon::test
