// The backend's error codes that the system tells apart from any other failure. Header only.
#pragma once

namespace quillon {

// No language model is configured on the backend: a view says so in its own words.
inline constexpr char kLlmNotConfiguredCode[] = "llm_not_configured";

}  // namespace quillon
