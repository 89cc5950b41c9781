// The personal-apps gateway against the stand-in backend over loopback: what each call sends
// (the user in the query, the encoded id, the body by method), what it answers, and the time
// limits of tool runs and of every other call.
#include "app/core/api/api_client.h"
#include "app/core/api/api_exception.h"
#include "app/core/config/app_config.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/provider_container.h"
#include "app/core/preferences/preference_store.h"
#include "app/features/personal_apps/personal_api.h"
#include "app/providers.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/stand_in_backend_test.h"
#include "tools/backend/request_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::Delivery;
using backend::Response;
using backend::ScriptRule;

// Changes only headDelay and leaves the rest of Delivery at its defaults, so a reply sent this way
// differs from an ordinary one only in how long its head takes.
Delivery slowHead(std::chrono::milliseconds delay) {
    Delivery d;
    d.headDelay = delay;
    return d;
}

class PersonalApiTest : public StandInBackendTest {
protected:
    void SetUp() override {
        StandInBackendTest::SetUp();
        // A fatal failure in the base SetUp ends only that function. Without this check the code
        // below would go on with a server and base URL that were not set up.
        if (HasFatalFailure()) return;
        container = std::make_unique<ProviderContainer>();
        container->overrideWithValue(appConfigProvider, std::make_shared<AppConfig>(baseUrl(), "quillon-test"));
        // The install key lives in a preference file inside the test's own folder, so a key made
        // during a call stays with the test.
        auto prefs = std::make_shared<PreferenceStore>(folder.filePath("preferences.json"));
        container->overrideWithValue(installKeyStoreProvider, std::make_shared<InstallKeyStore>(prefs));
        api = std::make_unique<PersonalApi>(*container);
    }
    void TearDown() override {
        // The api was built from a reference to the container, so it goes first, then the
        // container, and the server that both talk to goes last.
        api.reset();
        container.reset();
        StandInBackendTest::TearDown();
    }

    // Needs at least one logged request, because back() has no element to give on an empty log.
    // The sending test therefore asserts the log size before calling it.
    const backend::Request& lastRequest() const { return server->log().entries().back().request; }

    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<PersonalApi> api;
};

// One row of the table: path, method and body are the arguments handed to call(), and the three
// sent members are what the server's log must then show. sentTarget is the path with its query as
// it went over the wire, percent-encoding included.
struct SentCase {
    const char* name;
    std::string path;
    std::string method;
    std::optional<Json> body;
    QByteArray sentMethod;
    QString sentTarget;
    QByteArray sentBody;
};

class PersonalApiSends : public PersonalApiTest, public ::testing::WithParamInterface<SentCase> {};

TEST_P(PersonalApiSends, TheUserQueryTheMethodAndTheBody) {
    const SentCase& c = GetParam();
    // The three patterns cover the path shapes in the table: one segment after the base (p1,
    // import), two segments (p1/enable) and the bare base path. Each answers with an empty object
    // because call() refuses a list, and the test is about the request, not the reply.
    server->script(ScriptRule::on("*", QStringLiteral("/api/v1/personal-apps/{rest}")).answer(Response::json(Json::object())));
    server->script(ScriptRule::on("*", QStringLiteral("/api/v1/personal-apps/{id}/{action}")).answer(Response::json(Json::object())));
    server->script(ScriptRule::on("*", QStringLiteral("/api/v1/personal-apps")).answer(Response::json(Json::object())));
    test::waitFor(api->call(c.path, c.method, c.body));
    // Exactly one request also rules out a retry or an extra call, and stopping here keeps
    // lastRequest() from reading an empty log.
    ASSERT_EQ(server->log().size(), 1u);
    EXPECT_EQ(lastRequest().method, c.sentMethod);
    EXPECT_EQ(lastRequest().target(), c.sentTarget);
    EXPECT_EQ(lastRequest().body, c.sentBody);
}

// The rows fix the rules for the query and the body. A path that already has ?page=2 gets
// &user_id=local, a plain one gets ?user_id=local. A POST without a body still sends {}, while a
// DELETE that is given {"x":1} sends nothing. The id a/b?c travels as a%2Fb%3Fc, so its slash
// cannot add a segment and its question mark cannot start the query.
INSTANTIATE_TEST_SUITE_P(
    Calls, PersonalApiSends,
    ::testing::Values(
        SentCase{"ListAddsTheQuery", "/api/v1/personal-apps", "GET", std::nullopt, "GET",
                 QStringLiteral("/api/v1/personal-apps?user_id=local"), ""},
        SentCase{"ExistingQueryIsJoinedWithAmpersand", "/api/v1/personal-apps?page=2", "GET", std::nullopt, "GET",
                 QStringLiteral("/api/v1/personal-apps?page=2&user_id=local"), ""},
        SentCase{"PostWithoutBodySendsEmptyObject", PersonalApi::toolPath(QStringLiteral("p1"), "enable"), "POST",
                 std::nullopt, "POST", QStringLiteral("/api/v1/personal-apps/p1/enable?user_id=local"), "{}"},
        SentCase{"PostSendsTheBodyInItsOrder", "/api/v1/personal-apps/import", "POST",
                 parseJson(R"({"name":"A","max_tokens":800})"), "POST",
                 QStringLiteral("/api/v1/personal-apps/import?user_id=local"), R"({"name":"A","max_tokens":800})"},
        SentCase{"DeleteSendsNoBody", PersonalApi::toolPath(QStringLiteral("p1")), "DELETE", parseJson(R"({"x":1})"),
                 "DELETE", QStringLiteral("/api/v1/personal-apps/p1?user_id=local"), ""},
        SentCase{"IdIsOneEncodedSegment", PersonalApi::toolPath(QStringLiteral("a/b?c"), "versions"), "GET",
                 std::nullopt, "GET", QStringLiteral("/api/v1/personal-apps/a%2Fb%3Fc/versions?user_id=local"), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Percent-encoding cannot protect these ids, since a dot is an unreserved character and URL
// resolution removes dot segments: personal-apps/.. would point at the parent path. toolPath()
// throws by itself, so no call is started here.
TEST_F(PersonalApiTest, DotIdsAreRefusedBeforeAnythingIsSent) {
    EXPECT_THROW(PersonalApi::toolPath(QStringLiteral("..")), ApiException);
    EXPECT_THROW(PersonalApi::toolPath(QStringLiteral(".")), ApiException);
}

// Two replies without an object are told apart: no content gives an empty optional, while valid
// JSON of the wrong shape raises ApiException.
TEST_F(PersonalApiTest, EmptyReplyIsNoneAndAListIsAnUnexpectedPayload) {
    server->script(ScriptRule::on("DELETE", QStringLiteral("/api/v1/personal-apps/{id}")).answer(Response::empty()));
    EXPECT_FALSE(test::waitFor(api->call(PersonalApi::toolPath(QStringLiteral("p1")), "DELETE")).has_value());

    server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/personal-apps")).answer(Response::json(Json::array())));
    try {
        // Only the path is passed, so this also relies on the default method being GET, the one
        // method the rule above answers.
        test::waitFor(api->call(PersonalApi::kBasePath));
        FAIL() << "a list reply must fail";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message(), "Backend returned an unexpected payload.");
    }
}

// A tool run that thinks for twelve (scaled) seconds succeeds; any other call still gives up
// after eight.
TEST_F(PersonalApiTest, RunsWaitTheToolRunLimitAndOtherCallsEightSeconds) {
    // Twelve seconds lies between the ordinary limit and the tool-run limit, so one delay can show
    // both. The cast is needed because a scaled duration may not convert to whole milliseconds
    // implicitly.
    const auto slow = std::chrono::duration_cast<std::chrono::milliseconds>(12s * kTimeScale);
    server->script(ScriptRule::on("POST", QStringLiteral("/api/v1/personal-apps/{id}/execute"))
                       .answer(Response::json(parseJson(R"({"output_text":"done"})")))
                       .deliver(slowHead(slow)));
    // The longer limit applies only because kRunLimit is passed as the last argument; call() does
    // not pick it from the execute path here.
    const std::optional<Json> reply = test::waitFor(api->call(PersonalApi::toolPath(QStringLiteral("p1"), "execute"), "POST",
                                                        parseJson(R"({"text":"x"})"), PersonalApi::kRunLimit));
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["output_text"], "done");

    // Same delay, but with no limit argument, so the default applies and the call gives up before
    // the head arrives.
    server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/personal-apps")).deliver(slowHead(slow)));
    EXPECT_THROW(test::waitFor(api->call(PersonalApi::kBasePath)), ApiException);
}

}  // namespace
}  // namespace quillon::test
