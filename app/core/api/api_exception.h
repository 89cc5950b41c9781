// ApiException: a failed backend call, as every caller of the backend client receives it.
//
// Carries what went wrong in words, the HTTP status of the reply (absent when no reply came or
// the failure was found in a successful reply) and the backend's snake_case error code (absent
// when the backend gave none). The shell turns it into one sentence for the user with
// userMessage(); the panels show `message()` as it is. Immutable value, thrown by the backend
// client on the UI thread.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillon {

class ApiException : public std::runtime_error {
public:
    explicit ApiException(std::string message, std::optional<int> statusCode = std::nullopt,
                          std::optional<std::string> code = std::nullopt);

    const std::string& message() const { return _message; }
    const std::optional<int>& statusCode() const { return _statusCode; }
    const std::optional<std::string>& code() const { return _code; }

    // The AI provider behind the backend is not set up.
    bool isLlmUnavailable() const;
    // The AI provider failed or timed out behind the backend.
    bool isProviderFailure() const;
    // The sentence the shell shows after a failed tool run.
    std::string userMessage() const;
    // "ApiException(<status>, <code>): <message>", an absent status or code written as null.
    std::string toString() const;

private:
    std::string _message;
    std::optional<int> _statusCode;
    std::optional<std::string> _code;
};

// Reads an error reply: the "error" object's code and message, else the top-level "message",
// else a fallback sentence chosen by the status. Never fails.
ApiException apiExceptionFromBody(int statusCode, std::string_view body);

// The message for an error reply whose body says nothing useful.
std::string fallbackHttpMessage(int statusCode, std::string_view trimmedBody);

// The message of every call that found no backend to answer it.
std::string unreachableBackendMessage(std::string_view baseUrl);

}  // namespace quillon
