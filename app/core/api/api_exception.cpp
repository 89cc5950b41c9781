/*
 * Turns failed backend calls into exceptions and exceptions into sentences for the user. An error
 * reply enters through apiExceptionFromBody, which takes the code and message from its JSON and
 * falls back to a sentence chosen by status. The resulting exception keeps that text, the status
 * and the code unchanged. Only when userMessage is called are status and code weighed to decide
 * whether the text is shown or replaced.
 */
#include "app/core/api/api_exception.h"

#include "app/core/api/error_codes.h"
#include "app/core/api/reply_text.h"
#include "app/core/kit/json.h"
#include "app/core/kit/text.h"

#include <algorithm>
#include <cctype>

namespace quillon {

namespace {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for negative values, so each byte goes through unsigned char
    // first; a plain char may be negative for non-ASCII bytes.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The text form of a member, or nothing when it is missing or null.
std::optional<std::string> memberText(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return jsonTextForm(*it);
}

}  // namespace

// The base class is initialised first and copies message; only then may the member take it by
// move. Moving it into the base would leave _message empty.
ApiException::ApiException(std::string message, std::optional<int> statusCode,
                           std::optional<std::string> code)
    : std::runtime_error(message),
      _message(std::move(message)),
      _statusCode(statusCode),
      _code(std::move(code)) {}

bool ApiException::isLlmUnavailable() const {
    // An absent code or status compares unequal to every value here, so neither needs a check of
    // its own.
    return _code == kLlmNotConfiguredCode || _statusCode == 503;
}

bool ApiException::isProviderFailure() const {
    return _code == "llm_provider_error" || _code == "llm_timeout" || _statusCode == 502 ||
           _statusCode == 504;
}

std::string ApiException::userMessage() const {
    // This comes before the provider check and drops the stored text: a 503 gives this sentence
    // whatever its message or code.
    if (isLlmUnavailable()) {
        return "AI provider is not configured. Set LLM_API_KEY in Zeph/backend/.env, restart the "
               "backend, then tap Try again.";
    }
    const std::string m = trimWhiteSpace(std::string_view(_message));
    // "Request failed" is also how fallbackHttpMessage begins its last resort, so changing either
    // wording means changing both. For example, code llm_timeout with status 500 and no message
    // stores "Request failed (500)", which counts as generic and becomes the provider sentence
    // with "(HTTP 500)".
    const bool generic =
        m.empty() || startsWith(m, "Request failed") || startsWith(m, "Backend request failed");
    if (!isProviderFailure()) {
        return m.empty() ? "Request failed." : m;
    }
    if (!generic) {
        return m;
    }
    std::string sentence = "The AI provider could not complete this request";
    if (_statusCode) {
        sentence += " (HTTP " + std::to_string(*_statusCode) + ")";
    }
    sentence +=
        ". Confirm Zeph/backend is running with a valid LLM_API_KEY, and that this app is using "
        "that backend URL.";
    return sentence;
}

std::string ApiException::toString() const {
    return "ApiException(" + (_statusCode ? std::to_string(*_statusCode) : std::string("null")) +
           ", " + _code.value_or("null") + "): " + _message;
}

std::string fallbackHttpMessage(int statusCode, std::string_view trimmedBody) {
    const std::string lower = lowerAscii(trimmedBody);
    if (statusCode == 502 || lower.find("bad gateway") != std::string::npos) {
        return "The API host returned 502 Bad Gateway. Start Zeph/backend locally "
               "(scripts/dev-backend.ps1) or wait for the cloud API to recover.";
    }
    if (statusCode == 504 || lower.find("gateway timeout") != std::string::npos) {
        return "The API host timed out (504). Try a shorter selection, or confirm the backend can "
               "reach the LLM provider.";
    }
    if (statusCode == 503) {
        return "The AI gateway is unavailable (503). Set LLM_API_KEY in Zeph/backend/.env and "
               "restart the backend.";
    }
    return "Request failed (" + std::to_string(statusCode) + ")";
}

ApiException apiExceptionFromBody(int statusCode, std::string_view body) {
    const std::string trimmed = trimWhiteSpace(body);
    std::optional<std::string> message;
    std::optional<std::string> code;
    if (!trimmed.empty()) {
        try {
            const Json value = parseJson(trimmed);
            if (value.is_object()) {
                const auto error = value.find("error");
                // Once "error" is an object, a top-level "message" is no longer consulted, even if
                // the object has none.
                if (error != value.end() && error->is_object()) {
                    code = memberText(*error, "code");
                    message = memberText(*error, "message");
                } else {
                    message = memberText(value, "message");
                }
            }
        } catch (const JsonFormatError&) {
            // A body that is not JSON (an HTML error page, say), or one nested too deep, gives no
            // message and no code.
        }
    }
    std::string text = trimWhiteSpace(std::string_view(message.value_or(std::string())));
    // Missing, null and blank messages all end here, while a code that was read is still kept.
    if (text.empty()) {
        text = fallbackHttpMessage(statusCode, trimmed);
    }
    return ApiException(std::move(text), statusCode, std::move(code));
}

std::string unreachableBackendMessage(std::string_view baseUrl) {
    return "Cannot reach the Zeph backend at " + std::string(baseUrl) +
           ". Start the shared backend with Zeph/scripts/dev-backend.ps1, or set API_BASE_URL for "
           "your environment.";
}

}  // namespace quillon
