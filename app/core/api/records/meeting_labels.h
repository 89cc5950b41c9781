// The labels of the meeting note-taker: a status code as the user reads it, a meeting time in
// the one short form every list and header uses ("05 Mar 2026, 14:07"), and the title a new
// meeting gets when the user types none.
//
// Month names are English whatever the system's language, like every other text of the
// application. Pure functions, UI thread (they read the local time zone).
#pragma once

#include <QDateTime>
#include <QString>

namespace quillon {

// "completed" → "Completed", "recording", "paused", "processing", "failed", "draft" likewise;
// the empty text → "Saved"; any other code is shown as it is.
QString meetingStatusLabel(const QString& status);

// The time converted to local time, written "05 Mar 2026, 14:07" (day with two digits, the
// year unpadded, a 24-hour clock). Empty for an invalid time.
QString formatMeetingWhen(const QDateTime& time);

// "Meeting - 05 Mar 2026, 14:07" from a local time, without converting it again.
QString defaultMeetingTitle(const QDateTime& localTime);

}  // namespace quillon
