/*
 * Supplies the lenient readers that the meeting records are built from. Each keyed reader finds
 * its value through member, which treats a non-object like an object without the key, and then
 * converts it to text, a clamped integer, a boolean test or a time. Times go through text first:
 * meetingTime calls meetingText and passes the result to parseMeetingTime. That parser checks the
 * shape with a pattern and leaves calendar and clock ranges to QDate and QTime.
 */
#include "app/core/api/records/meeting_record_reading.h"

#include "app/core/kit/text.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace quillon {

namespace {

// Returns a pointer into `object`, so it must not outlive it. A member holding null is still
// found; callers decide what null means.
const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// ASCII digits only: `\d` would take any Unicode digit.
const QRegularExpression& meetingTimePattern() {
    // Groups 1 to 3 are the date, 4 and 5 hour and minute, 6 seconds, 7 the fraction and 8 the
    // zone; parseMeetingTime depends on these numbers. The nesting allows a fraction only after
    // seconds and a zone only after a time.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2})"
                       "(?:[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]+))?)?"
                       "(Z|[+-][0-9]{2}(?::?[0-9]{2})?)?)?")));
    return pattern;
}

// Seconds east of UTC, or absent for an offset out of range.
std::optional<int> offsetSeconds(const QString& zone) {
    const int sign = zone.startsWith(u'-') ? -1 : 1;
    // Without sign and colon, "+05:30" becomes "0530", giving 5 * 3600 + 30 * 60 = 19800; "-03"
    // has no minutes and gives -10800.
    const QString digits = zone.mid(1).remove(u':');
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
    if (hours > 23 || minutes > 59) return std::nullopt;
    return sign * (hours * 3600 + minutes * 60);
}

}  // namespace

std::optional<QString> meetingText(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (!value || value->is_null() || value->is_object() || value->is_array() || value->is_binary()) {
        return std::nullopt;
    }
    return toQString(jsonTextForm(*value));
}

// The fallback replaces only an absent text; a member holding "" stays empty.
QString meetingTextOr(const Json& object, std::string_view key, const QString& fallback) {
    return meetingText(object, key).value_or(fallback);
}

std::optional<std::int64_t> clampedInteger(double value, std::int64_t low, std::int64_t high) {
    // NaN compares false with both limits, so without this line it would reach the cast.
    if (std::isnan(value)) return std::nullopt;
    const double truncated = std::trunc(value);
    // Compared as doubles first: converting a double outside the int64 range is undefined.
    if (truncated <= static_cast<double>(low)) return low;
    // The largest int64 rounds up to 2^63 as a double. Testing with >= catches 2^63 itself, which
    // a plain > would let through to an undefined cast.
    if (truncated >= static_cast<double>(high)) return high;
    return static_cast<std::int64_t>(truncated);
}

// Integers are compared as integers and not through the double overload, which would lose digits
// above 2^53.
std::optional<std::int64_t> clampedInteger(const Json& value, std::int64_t low, std::int64_t high) {
    switch (value.type()) {
    case Json::value_t::number_integer: {
        const auto number = value.get<std::int64_t>();
        return number < low ? low : number > high ? high : number;
    }
    case Json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        // A negative limit cast to unsigned would turn into a huge one and clamp nothing: -1 would
        // become 2^64 - 1.
        if (high < 0) return high;
        if (number > static_cast<std::uint64_t>(high)) return high;
        const auto signedNumber = static_cast<std::int64_t>(number);
        return signedNumber < low ? low : signedNumber;
    }
    case Json::value_t::number_float:
        return clampedInteger(value.get<double>(), low, high);
    default:
        return std::nullopt;
    }
}

std::int64_t clampedIntegerOr(const Json& object, std::string_view key, std::int64_t low, std::int64_t high,
                              std::int64_t fallback) {
    const Json* value = member(object, key);
    if (!value) return fallback;
    return clampedInteger(*value, low, high).value_or(fallback);
}

// A missing member matches neither true nor false, so asking for false is not the opposite of
// asking for true.
bool isExactly(const Json& object, std::string_view key, bool expected) {
    const Json* value = member(object, key);
    return value && value->is_boolean() && value->get<bool>() == expected;
}

std::optional<QDateTime> parseMeetingTime(const QString& text) {
    if (isBlank(text)) return std::nullopt;
    const QRegularExpressionMatch match = meetingTimePattern().match(text);
    if (!match.hasMatch()) return std::nullopt;
    // The pattern accepts any digits, so 2026-02-30 gets this far and is refused by the validity
    // test.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid()) return std::nullopt;

    // A date without a time means midnight; it has no zone either, so that is local midnight.
    QTime time(0, 0);
    if (match.hasCaptured(4)) {
        // The fraction keeps milliseconds; finer digits are dropped, not rounded up into the next
        // second.
        const int millis = match.hasCaptured(7) ? match.captured(7).left(3).leftJustified(3, u'0').toInt() : 0;
        // The fraction was padded on the right, so ".5" is 500 ms and not 5, and ".1239" is 123
        // ms. Hour 24 or second 60 fits the pattern but makes an invalid time.
        time = QTime(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.hasCaptured(6) ? match.captured(6).toInt() : 0, millis);
        if (!time.isValid()) return std::nullopt;
    }

    QDateTime parsed;
    if (!match.hasCaptured(8)) {
        parsed = QDateTime(date, time, Qt::LocalTime);
    } else if (match.captured(8) == QStringLiteral("Z")) {
        parsed = QDateTime(date, time, Qt::UTC);
    } else {
        // The offset is subtracted to reach UTC: 14:07+01:00 is 3600 seconds ahead and becomes
        // 13:07 UTC.
        const auto offset = offsetSeconds(match.captured(8));
        if (!offset) return std::nullopt;
        // Kept as the same instant in UTC: every reader converts to local time anyway.
        parsed = QDateTime(date, time, Qt::UTC).addSecs(-*offset);
    }
    if (!parsed.isValid()) return std::nullopt;
    return parsed;
}

std::optional<QDateTime> meetingTime(const Json& object, std::string_view key) {
    // A number is read as text as well, so 2026 becomes "2026" and then fails the pattern.
    const auto text = meetingText(object, key);
    return text ? parseMeetingTime(*text) : std::nullopt;
}

}  // namespace quillon
