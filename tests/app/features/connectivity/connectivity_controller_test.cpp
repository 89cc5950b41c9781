// The connectivity check as the application makes it (through the provider graph) against the
// stand-in backend over loopback: the queued first check, the three outcomes, failures of every
// kind ending offline, and the echo.
#include "app/core/api/api_exception.h"
#include "app/core/config/app_config.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/async.h"
#include "app/core/preferences/preference_store.h"
#include "app/features/connectivity/connectivity_controller.h"
#include "app/providers.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/stand_in_backend_test.h"
#include "tools/backend/stand_in_backend.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::Response;
using backend::ScriptRule;

class ConnectivityTest : public StandInBackendTest {
protected:
    void SetUp() override {
        StandInBackendTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before baseUrl() is used.
        if (HasFatalFailure()) return;
        url = baseUrl();
        // The lambda takes its own copy of this local, so the factory holds no reference to the
        // fixture.
        const std::string base = url;
        container.overrideWith(appConfigProvider, [base](ProviderContainer&) {
            return std::make_shared<AppConfig>(base, "quillon-test");
        });
        const QString prefsPath = folder.filePath("preferences.json");
        container.overrideWith(installKeyStoreProvider, [prefsPath](ProviderContainer&) {
            return std::make_shared<InstallKeyStore>(std::make_shared<PreferenceStore>(prefsPath));
        });
    }

    void TearDown() override {
        // The container goes first, so the objects it made are disposed before the base fixture
        // takes down what they talk to.
        container.dispose();
        StandInBackendTest::TearDown();
    }

    // Tests call this again and again and rely on getting the same controller: an echo sent
    // through one call is read back through the next.
    ConnectivityController& controller() { return container.read(connectivityControllerProvider); }

    // Reads the controller and lets its queued first check finish.
    const ConnectivityState& firstCheck() {
        ConnectivityController& made = controller();
        // Leaving unknown is a sufficient signal because a check publishes its outcome directly;
        // ListenersSeeEveryNewState records connected, then offline, and nothing between. A
        // timeout is a non-fatal failure, so the caller still goes on to its own expectations.
        EXPECT_TRUE(waitUntil([&] { return made.state().status() != ConnectionStatus::unknown; },
                              3000ms));
        return made.state();
    }

    // Blocks until the asynchronous call has ended, so a test may read the new state on its next
    // line.
    void refresh() { quillon::test::waitFor(controller().refresh()); }
    void echo(const std::string& message) { quillon::test::waitFor(controller().echo(message)); }

    std::string url;
    ProviderContainer container;
};

// Creating the controller sends nothing: the log is still empty when controller() returns, and the
// requests appear only once firstCheck() waits.
TEST_F(ConnectivityTest, FirstCheckIsQueuedNotRunAtCreation) {
    ConnectivityController& made = controller();
    EXPECT_EQ(made.state().status(), ConnectionStatus::unknown);
    EXPECT_TRUE(server->log().entries().empty());
    firstCheck();
    // Fatal on purpose, since the lines below index entries 0 to 2.
    ASSERT_EQ(server->log().entries().size(), 3u);
    // One after the other, in this order.
    EXPECT_EQ(server->log().entries()[0].request.path.toStdString(), "/health");
    EXPECT_EQ(server->log().entries()[1].request.path.toStdString(), "/api/v1/status");
    EXPECT_EQ(server->log().entries()[2].request.path.toStdString(), "/api/v1/apps");
}

// One way a first check can end. A case that names a method must also carry a reply, because the
// test dereferences it; an empty error means that no message is expected.
struct RefreshCase {
    const char* name;
    const char* method;  // a scripted route, or nullptr for the backend as it is
    const char* path;
    std::optional<Response> reply;
    bool backendDown;
    ConnectionStatus status;
    std::optional<std::string> error;  // "<unreachable>" for the unreachable-backend message
    bool hasHealth;
};

class RefreshOutcome : public ConnectivityTest,
                       public ::testing::WithParamInterface<RefreshCase> {};

// The rule or the stopped server must be in place before firstCheck(), which makes the first read
// of the controller and so starts the check under test.
TEST_P(RefreshOutcome, EndsInItsStatusNeverChecking) {
    const RefreshCase& c = GetParam();
    if (c.method) server->script(ScriptRule::on(c.method, c.path).answer(*c.reply));
    if (c.backendDown) server->stop();
    const ConnectivityState& state = firstCheck();
    EXPECT_EQ(state.status(), c.status);
    std::optional<std::string> want = c.error;
    // The table is built before a fixture has its address, so the row holds a marker that is
    // swapped here for the message with the real URL.
    if (want == "<unreachable>") want = unreachableBackendMessage(url);
    EXPECT_EQ(state.errorMessage(), want);
    EXPECT_EQ(state.health().has_value(), c.hasHealth);
    // The replies of a check are taken all together or not at all.
    EXPECT_EQ(state.backendStatus().has_value(), c.hasHealth);
}

// Pastes the fragment into the body as raw text, so it must itself be valid JSON, such as
// {"api":"ok","database":"down"}.
Json healthBody(const char* checks) {
    return parseJson(std::string(R"({"status":"ok","checks":)") + checks + "}");
}

// Offline comes about in two ways. With empty checks each request succeeds, so the health reply is
// kept and there is no error. When a request fails or its reply cannot be read, the message is set
// and no reply is kept: a 500 from /api/v1/status, the second request, also discards the /health
// reply that came before it.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RefreshOutcome,
    ::testing::Values(
        RefreshCase{"Connected", nullptr, "", {}, false, ConnectionStatus::connected, {}, true},
        RefreshCase{"DegradedWithoutDatabase", "GET", "/health",
                    Response::json(healthBody(R"({"api":"ok","database":"down"})")), false,
                    ConnectionStatus::degraded, {}, true},
        RefreshCase{"OfflineWithNoChecks", "GET", "/health", Response::json(healthBody("{}")),
                    false, ConnectionStatus::offline, {}, true},
        RefreshCase{"OfflineWhenStatusFails", "GET", "/api/v1/status",
                    Response::error(500, "internal_error", "Status is broken."), false,
                    ConnectionStatus::offline, "Status is broken.", false},
        RefreshCase{"OfflineWhenUnreachable", nullptr, "", {}, true, ConnectionStatus::offline,
                    "<unreachable>", false},
        RefreshCase{"OfflineOnAMistypedReply", "GET", "/api/v1/apps",
                    Response::json(parseJson(R"({"apps":5})")), false,
                    ConnectionStatus::offline, "Backend returned an unexpected payload.", false},
        RefreshCase{"OfflineOnAReplyThatIsNotJson", "GET", "/health",
                    Response::bytes(200, "<html></html>", "text/html"), false,
                    ConnectionStatus::offline, "Backend returned an unexpected payload.", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Apps is the last of the three requests, so this refresh fails after the other two were answered.
// The state must turn offline and still show the health, status, apps and echo it had.
TEST_F(ConnectivityTest, AFailedRefreshKeepsTheOlderRepliesAndTheEcho) {
    ASSERT_EQ(firstCheck().status(), ConnectionStatus::connected);
    echo("hello");
    ASSERT_TRUE(controller().state().lastEcho());
    server->script(ScriptRule::on("GET", "/api/v1/apps").answer(Response::error(503, "down", "Apps are down.")));
    refresh();
    const ConnectivityState& state = controller().state();
    EXPECT_EQ(state.status(), ConnectionStatus::offline);
    EXPECT_EQ(state.errorMessage(), "Apps are down.");
    EXPECT_TRUE(state.health());
    EXPECT_TRUE(state.backendStatus());
    EXPECT_FALSE(state.apps().empty());
    ASSERT_TRUE(state.lastEcho());
    EXPECT_EQ(state.lastEcho()->message(), "hello");
}

TEST_F(ConnectivityTest, EchoSetsThenAFailureClearsAndARefreshDropsTheError) {
    firstCheck();
    echo("ping");
    ASSERT_TRUE(controller().state().lastEcho());
    EXPECT_EQ(controller().state().lastEcho()->message(), "ping");
    EXPECT_FALSE(controller().state().errorMessage());

    // The rule covers one request only. The refused echo must clear the earlier one and set the
    // message, yet leave the status connected, since a failed echo says nothing about the
    // connection check.
    server->script(ScriptRule::on("POST", "/api/v1/echo")
                       .forNext(1)
                       .answer(Response::error(422, "validation_error", "Echo refused.")));
    echo("ping");
    EXPECT_FALSE(controller().state().lastEcho());
    EXPECT_EQ(controller().state().errorMessage(), "Echo refused.");
    EXPECT_EQ(controller().state().status(), ConnectionStatus::connected);

    // A good refresh removes the error but does not bring back the echo that the failure cleared.
    refresh();
    EXPECT_FALSE(controller().state().errorMessage());
    EXPECT_FALSE(controller().state().lastEcho());
}

// Here echoed is a string instead of a boolean and there is no message. The parse failure must end
// up in the state like a refused request, and the echo "first" must not remain as if it answered
// "second".
TEST_F(ConnectivityTest, AMistypedEchoReplyIsRecordedNotLost) {
    firstCheck();
    echo("first");
    server->script(
        ScriptRule::on("POST", "/api/v1/echo").answer(Response::json(parseJson(R"({"echoed":"yes"})"))));
    echo("second");
    EXPECT_FALSE(controller().state().lastEcho());
    EXPECT_EQ(controller().state().errorMessage(), "Backend returned an unexpected payload.");
}

TEST_F(ConnectivityTest, ListenersSeeEveryNewState) {
    std::vector<ConnectionStatus> seen;
    // Attached before the queued check has run, so its result is the first entry; the initial
    // unknown is not reported to a new listener.
    ListenerHandle handle = controller().listen(
        [&](const ConnectivityState& state) { seen.push_back(state.status()); });
    firstCheck();
    server->stop();
    refresh();
    EXPECT_EQ(seen, (std::vector<ConnectionStatus>{ConnectionStatus::connected,
                                                   ConnectionStatus::offline}));
}

// Disposal comes before the event loop has run the queued check. Processing events for 20 ms gives
// that check its chance, and it must neither send a request nor change the state, which stays
// readable.
TEST_F(ConnectivityTest, ADisposedControllerPublishesNothing) {
    ConnectivityController& made = controller();
    made.dispose();
    processEventsFor(20ms);
    EXPECT_EQ(made.state().status(), ConnectionStatus::unknown);
    EXPECT_TRUE(server->log().entries().empty());
}

}  // namespace
}  // namespace quillon::test
