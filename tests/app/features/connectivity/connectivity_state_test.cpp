// The copy rules of the connectivity state: which fields a change keeps, clears or replaces.
#include "app/features/connectivity/connectivity_state.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// Goes through fromJson, so the tests hold an echo parsed the way a reply is.
EchoResponse echoOf(const std::string& message) {
    Json body = Json::object();
    body["echoed"] = true;
    body["message"] = message;
    return EchoResponse::fromJson(body);
}

// A null argument leaves that check out of the body, which is different from a check that reports
// "down".
HealthResponse healthOf(const char* api, const char* database) {
    Json body = Json::object();
    if (api) body["checks"]["api"] = api;
    if (database) body["checks"]["database"] = database;
    // With both arguments null nothing above has created "checks", so an empty object is added and
    // the body still has the key.
    if (!body.contains("checks")) body["checks"] = Json::object();
    return HealthResponse::fromJson(body);
}

TEST(ConnectivityStateTest, StartsUnknownAndEmpty) {
    const ConnectivityState state;
    EXPECT_EQ(state.status(), ConnectionStatus::unknown);
    EXPECT_FALSE(state.health());
    EXPECT_FALSE(state.backendStatus());
    EXPECT_TRUE(state.apps().empty());
    EXPECT_FALSE(state.lastEcho());
    EXPECT_FALSE(state.errorMessage());
}

// One change applied to the same starting state, with what should be left of its echo and error.
struct CopyCase {
    const char* name;
    ConnectivityState::Changes changes;
    bool echoAfter;
    std::optional<std::string> errorAfter;
};

class CopyWith : public ::testing::TestWithParam<CopyCase> {};

// The starting state has an echo and an error; each change tells what survives.
TEST_P(CopyWith, KeepsOrClearsTheEchoAndNeverCarriesTheError) {
    // Both fields are filled so that each case can show a loss; on an empty state a dropped error
    // would look the same as a kept one.
    const ConnectivityState start =
        ConnectivityState().copyWith({.lastEcho = echoOf("hi"), .errorMessage = "Old failure."});
    const ConnectivityState next = start.copyWith(GetParam().changes);
    EXPECT_EQ(next.lastEcho().has_value(), GetParam().echoAfter);
    EXPECT_EQ(next.errorMessage(), GetParam().errorAfter);
}

// The echo survives unless it is cleared, while the error lasts only if the change names it again.
// A clear flag beats a value given with it: lastEcho "new" with clearEcho leaves no echo at all,
// neither "new" nor the old "hi".
INSTANTIATE_TEST_SUITE_P(
    Changes, CopyWith,
    ::testing::Values(
        CopyCase{"NothingGivenDropsTheError", {}, true, std::nullopt},
        CopyCase{"NewErrorReplacesIt", {.errorMessage = "New failure."}, true, "New failure."},
        CopyCase{"ClearErrorWins", {.errorMessage = "New failure.", .clearError = true}, true,
                 std::nullopt},
        CopyCase{"ClearEchoWinsOverANewEcho", {.lastEcho = echoOf("new"), .clearEcho = true},
                 false, std::nullopt},
        CopyCase{"StatusChangeKeepsTheEcho", {.status = ConnectionStatus::offline}, true,
                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Status and health are independent fields: after the copy the status is offline although the kept
// health still reports a good database. Nothing recomputes one from the other.
TEST(ConnectivityStateTest, CopyKeepsTheRepliesItIsNotGiven) {
    const ConnectivityState start = ConnectivityState().copyWith(
        {.status = ConnectionStatus::connected, .health = healthOf("ok", "ok")});
    const ConnectivityState next = start.copyWith({.status = ConnectionStatus::offline});
    EXPECT_EQ(next.status(), ConnectionStatus::offline);
    ASSERT_TRUE(next.health());
    EXPECT_TRUE(next.health()->databaseOk());
}

// The two check values, null for a check that is absent, and the status they lead to.
struct HealthCase {
    const char* name;
    const char* api;
    const char* database;
    ConnectionStatus expected;
};

class StatusOfHealth : public ::testing::TestWithParam<HealthCase> {};

TEST_P(StatusOfHealth, FollowsTheApiAndDatabaseChecks) {
    EXPECT_EQ(connectionStatusOf(healthOf(GetParam().api, GetParam().database)),
              GetParam().expected);
}

// The API check decides first. Without an "ok" there the result is offline even when the database
// is "ok"; the database only separates connected from degraded.
INSTANTIATE_TEST_SUITE_P(
    Checks, StatusOfHealth,
    ::testing::Values(HealthCase{"BothOk", "ok", "ok", ConnectionStatus::connected},
                      HealthCase{"DatabaseDown", "ok", "down", ConnectionStatus::degraded},
                      HealthCase{"NoChecks", nullptr, nullptr, ConnectionStatus::offline},
                      HealthCase{"ApiDown", "down", "ok", ConnectionStatus::offline}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon
