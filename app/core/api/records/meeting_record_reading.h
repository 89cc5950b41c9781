// Reading rules shared by the meeting records (MeetingSummary, TranscriptLine, LiveNotes,
// MeetingOutput) and the audio capture client.
//
// None of them throws: the backend's meeting objects are read leniently, so a member of an
// unexpected type falls back to its default instead of failing the whole list. Pure functions,
// any thread.
#pragma once

#include "app/core/kit/json.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillon {

// The text a member reads as: text as it is, a number in its decimal digits, true or false as
// those words. A missing member, null, an object or a list reads as absent; so does any member
// of a value that is not an object.
std::optional<QString> meetingText(const Json& object, std::string_view key);
QString meetingTextOr(const Json& object, std::string_view key, const QString& fallback);

// A JSON number as an integer: a real is truncated towards zero, and anything out of
// [low, high] (an infinity included) is clamped before the conversion, which would otherwise be
// undefined. Absent for a value that is no number, or NaN.
std::optional<std::int64_t> clampedInteger(const Json& value, std::int64_t low, std::int64_t high);
// The same for a double that came from elsewhere (a channel reply).
std::optional<std::int64_t> clampedInteger(double value, std::int64_t low, std::int64_t high);
// The member's clamped integer, or `fallback` when the member is missing or no number.
std::int64_t clampedIntegerOr(const Json& object, std::string_view key, std::int64_t low, std::int64_t high,
                              std::int64_t fallback);

// A member that is exactly the JSON boolean `expected` (a text "true" or the number 1 is not).
bool isExactly(const Json& object, std::string_view key, bool expected);

// A meeting time as the backend writes it: an ISO 8601 date ("2026-03-05"), or a date and
// time joined by "T" or one blank, with minutes, optional seconds and an optional fraction,
// then optionally "Z" or an offset ("+01:00", "+0100", "+01"). Without a zone the time is
// local. Absent for blank text; anything else is parsed as given, so padded text fails.
std::optional<QDateTime> parseMeetingTime(const QString& text);
// The member read as text and parsed as above.
std::optional<QDateTime> meetingTime(const Json& object, std::string_view key);

}  // namespace quillon
