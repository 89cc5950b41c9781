/*
 * Composes the meeting texts that users read. formatMeetingWhen and defaultMeetingTitle share
 * whenText, so a title and a list entry write the same moment alike; the first converts to local
 * time and the second relies on its caller having done so. Status labels are worked out separately
 * from the code alone.
 */
#include "app/core/api/records/meeting_labels.h"

#include <QDate>
#include <QTime>

#include <array>

namespace quillon {

namespace {

// By hand rather than QDateTime::toString: that pads the year to four digits and would name
// the month in the system's language under a localized format.
QString whenText(const QDate& date, const QTime& time) {
    static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Must precede the month lookup: an invalid date has month 0, which would index outside the
    // table. March is month 3 and reads entry 2.
    if (!date.isValid() || !time.isValid()) return QString();
    // Each arg call fills the lowest-numbered marker left, so the calls have to follow the order
    // of the markers.
    return QStringLiteral("%1 %2 %3, %4:%5")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(kMonths[static_cast<std::size_t>(date.month() - 1)]))
        .arg(date.year())
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

}  // namespace

QString meetingStatusLabel(const QString& status) {
    if (status.isEmpty()) return QStringLiteral("Saved");
    // The comparison is case-sensitive, so "PAUSED" matches nothing here and is returned
    // unchanged.
    for (const char* known : {"completed", "recording", "paused", "processing", "failed", "draft"}) {
        if (status == QLatin1String(known)) {
            QString label = status;
            label[0] = label[0].toUpper();
            return label;
        }
    }
    return status;
}

QString formatMeetingWhen(const QDateTime& time) {
    if (!time.isValid()) return QString();
    const QDateTime local = time.toLocalTime();
    return whenText(local.date(), local.time());
}

// An invalid time leaves just the "Meeting - " prefix. A UTC time would be written with its UTC
// clock reading.
QString defaultMeetingTitle(const QDateTime& localTime) {
    return QStringLiteral("Meeting - ") + whenText(localTime.date(), localTime.time());
}

}  // namespace quillon
