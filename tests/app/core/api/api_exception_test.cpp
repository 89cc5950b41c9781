/*
 * Checks how a backend error reply becomes an ApiException and what text the user finally reads.
 * Two parameterised suites feed tables of cases through one assertion body each: the first
 * compares the message, status and code that apiExceptionFromBody takes from a raw body, the
 * second compares what userMessage() makes of an exception. Some second-suite cases build their
 * exception with apiExceptionFromBody, so they also cover the two steps together. Plain tests at
 * the end cover classification by status or code, the text forms and the unreachable-backend
 * sentence.
 */
#include "app/core/api/api_exception.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillon {
namespace {

// Expected for a blank 502 body, and also for a 500 whose HTML says "Bad Gateway". The comparison
// is on the full text, so any rewording must be made here too.
constexpr const char* k502 =
    "The API host returned 502 Bad Gateway. Start Zeph/backend locally (scripts/dev-backend.ps1) "
    "or wait for the cloud API to recover.";
// What message() holds after an empty 503. The user sees kNotConfigured instead, because
// userMessage() replaces it.
constexpr const char* k503 =
    "The AI gateway is unavailable (503). Set LLM_API_KEY in Zeph/backend/.env and restart the "
    "backend.";
// Expected for an empty 504 and for a 503 whose body says "GATEWAY TIMEOUT": the body text
// outranks the status, whatever its letter case. Unlike k503, it passes through userMessage()
// unchanged.
constexpr const char* k504 =
    "The API host timed out (504). Try a shorter selection, or confirm the backend can reach the "
    "LLM provider.";
// Expected from userMessage() for status 503, or for the code llm_not_configured under another
// status such as 400.
constexpr const char* kNotConfigured =
    "AI provider is not configured. Set LLM_API_KEY in Zeph/backend/.env, restart the backend, "
    "then tap Try again.";

// The cases fill this by position, so reordering the fields means reordering every initialiser.
struct BodyCase {
    // Becomes part of the GoogleTest test name, so it must be unique within the suite and hold
    // only letters, digits or underscores.
    const char* name;
    int status;
    const char* body;
    std::string message;
    // nullopt expects no code at all, which differs from an empty string.
    std::optional<std::string> code;
};

class ApiExceptionFromBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(ApiExceptionFromBody, ReadsMessageAndCodeOrFallsBack) {
    const BodyCase& c = GetParam();
    const ApiException e = apiExceptionFromBody(c.status, c.body);
    EXPECT_EQ(e.message(), c.message);
    // The status must survive even when the body picks the message: the HTML case reads as a 502
    // sentence but still reports 500.
    EXPECT_EQ(e.statusCode(), c.status);
    EXPECT_EQ(e.code(), c.code);
}

// An error object shuts out the top-level message: {"error":{"code":"bad"},"message":"top"} gives
// "Request failed (400)" with code "bad", while a textual error lets "top" through. In the last
// case 1e999 overflows a double, so the whole body counts as unparsable and even the readable code
// "x" is lost.
INSTANTIATE_TEST_SUITE_P(
    Replies, ApiExceptionFromBody,
    ::testing::Values(
        BodyCase{"ErrorObject", 404, R"({"error":{"code":"not_found","message":" No such run. "}})",
                 "No such run.", "not_found"},
        BodyCase{"Empty503", 503, "", k503, std::nullopt},
        BodyCase{"Empty502", 502, "  ", k502, std::nullopt},
        BodyCase{"Empty504", 504, "", k504, std::nullopt},
        BodyCase{"SpacesOnlyMessage", 422, R"({"message":"   "})", "Request failed (422)",
                 std::nullopt},
        BodyCase{"CodeWithoutMessageIgnoresTopLevel", 400,
                 R"({"error":{"code":"bad"},"message":"top"})", "Request failed (400)", "bad"},
        BodyCase{"ErrorAsTextUsesTopLevel", 400, R"({"error":"oops","message":"top"})", "top",
                 std::nullopt},
        BodyCase{"NullMembersAreAbsent", 409, R"({"error":{"code":null,"message":null}})",
                 "Request failed (409)", std::nullopt},
        BodyCase{"NonTextMembersInTextForm", 418, R"({"error":{"code":42,"message":true}})", "true",
                 "42"},
        BodyCase{"HtmlBadGatewayOn500", 500, "<html><h1>Bad Gateway</h1></html>", k502,
                 std::nullopt},
        BodyCase{"GatewayTimeoutTextOn503", 503, "upstream GATEWAY TIMEOUT", k504, std::nullopt},
        BodyCase{"ArrayBody", 500, "[1,2]", "Request failed (500)", std::nullopt},
        BodyCase{"NotJson", 401, "denied", "Request failed (401)", std::nullopt},
        BodyCase{"NumberTooLargeIsNotJson", 500, R"({"error":{"code":"x","message":1e999}})",
                 "Request failed (500)", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct UserMessageCase {
    const char* name;
    ApiException error;
    std::string userMessage;
};

class UserMessage : public ::testing::TestWithParam<UserMessageCase> {};

TEST_P(UserMessage, PicksTheSentenceForTheUser) {
    EXPECT_EQ(GetParam().error.userMessage(), GetParam().userMessage);
}

// The message, not the code alone, decides between specific and generic text. With
// llm_provider_error, "Quota." is kept, but a body without a message yields the generic sentence
// with "(HTTP 500)". With llm_timeout, "Tool failed." is kept while "Backend request failed: boom"
// is replaced, and the HTTP part drops out as there is no status.
INSTANTIATE_TEST_SUITE_P(
    Rules, UserMessage,
    ::testing::Values(
        UserMessageCase{"Status503IsNotConfigured", apiExceptionFromBody(503, ""), kNotConfigured},
        UserMessageCase{"CodeNotConfigured", ApiException("x", 400, "llm_not_configured"),
                        kNotConfigured},
        UserMessageCase{"ProviderMessageKept",
                        apiExceptionFromBody(
                            502, R"({"error":{"code":"llm_provider_error","message":"Quota."}})"),
                        "Quota."},
        UserMessageCase{"Empty504SentenceIsNotGeneric", apiExceptionFromBody(504, ""), k504},
        UserMessageCase{"GenericWithStatus",
                        apiExceptionFromBody(500, R"({"error":{"code":"llm_provider_error"}})"),
                        "The AI provider could not complete this request (HTTP 500). Confirm "
                        "Zeph/backend is running with a valid LLM_API_KEY, and that this app is "
                        "using that backend URL."},
        UserMessageCase{"GenericWithoutStatus",
                        ApiException("Backend request failed: boom", std::nullopt, "llm_timeout"),
                        "The AI provider could not complete this request. Confirm Zeph/backend is "
                        "running with a valid LLM_API_KEY, and that this app is using that "
                        "backend URL."},
        UserMessageCase{"StreamErrorEvent", ApiException("Tool failed.", std::nullopt, "llm_timeout"),
                        "Tool failed."},
        UserMessageCase{"PlainMessageTrimmed", ApiException("  Not allowed. ", 403), "Not allowed."},
        UserMessageCase{"EmptyMessage", ApiException("  ", 400), "Request failed."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApiException, ClassifiesProviderFailuresByCodeOrStatus) {
    EXPECT_TRUE(ApiException("m", 502).isProviderFailure());
    EXPECT_TRUE(ApiException("m", 504).isProviderFailure());
    // A code is enough without a status, as for an error that arrives inside a stream.
    EXPECT_TRUE(ApiException("m", std::nullopt, "llm_timeout").isProviderFailure());
    // Neither a plain 500 nor an unlisted code counts as a provider failure.
    EXPECT_FALSE(ApiException("m", 500, "other").isProviderFailure());
    EXPECT_TRUE(ApiException("m", 503).isLlmUnavailable());
    // Unavailability is the narrower class: a 502 from the provider stays outside it.
    EXPECT_FALSE(ApiException("m", 502, "llm_provider_error").isLlmUnavailable());
}

TEST(ApiException, TextFormWritesAbsentPartsAsNull) {
    EXPECT_EQ(ApiException("Down.", 503, "llm_not_configured").toString(),
              "ApiException(503, llm_not_configured): Down.");
    EXPECT_EQ(ApiException("Gone.").toString(), "ApiException(null, null): Gone.");
    // what() returns a C string, so the characters are compared, not the pointers. It carries the
    // bare message without the prefix that toString() adds.
    EXPECT_STREQ(ApiException("Gone.").what(), "Gone.");
}

TEST(ApiException, UnreachableMessageNamesTheAddress) {
    EXPECT_EQ(unreachableBackendMessage("http://127.0.0.1:9"),
              "Cannot reach the Zeph backend at http://127.0.0.1:9. Start the shared backend with "
              "Zeph/scripts/dev-backend.ps1, or set API_BASE_URL for your environment.");
}

}  // namespace
}  // namespace quillon
