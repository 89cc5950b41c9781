// The sentences a user reads when a backend reply could not be used, declared once for the client
// that reads replies and for every view that reports them. Header only; constants.
#pragma once

namespace quillon {

// A reply that is JSON, but not of the shape the call expects.
inline constexpr char kUnexpectedPayloadMessage[] = "Backend returned an unexpected payload.";
// A reply that could not be read at all. The parser's own text (offsets, the bytes it last read)
// says nothing to the user and never reaches a view.
inline constexpr char kUnreadableReplyMessage[] = "The backend's reply could not be read.";

}  // namespace quillon
