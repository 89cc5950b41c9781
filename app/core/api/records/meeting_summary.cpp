/*
 * Reads a listed meeting and words its one-line description. fromJson fills the fields through the
 * shared lenient readers, and savedDetail later joins whenLabel, the status label and the line
 * count from those fields. No label is stored, so each call reflects the fields as they are.
 */
#include "app/core/api/records/meeting_summary.h"

#include "app/core/api/records/meeting_labels.h"
#include "app/core/api/records/meeting_record_reading.h"

#include <QStringList>

#include <limits>

namespace quillon {

MeetingSummary MeetingSummary::fromJson(const Json& object) {
    MeetingSummary meeting;
    meeting.id = meetingTextOr(object, "id", QString());
    // The field's own initial value serves as the fallback, here and for the status, so each
    // default is written only in the struct.
    meeting.title = meetingTextOr(object, "title", meeting.title);
    meeting.status = meetingTextOr(object, "status", meeting.status);
    meeting.participants = meetingTextOr(object, "participants", QString());
    // A negative count means nothing a user could read; it lists as no lines.
    meeting.segmentCount =
        static_cast<int>(clampedIntegerOr(object, "segment_count", 0, std::numeric_limits<int>::max(), 0));
    meeting.createdAt = meetingTime(object, "created_at");
    meeting.scheduledFor = meetingTime(object, "scheduled_for");
    meeting.startTime = meetingTime(object, "start_time");
    return meeting;
}

QString MeetingSummary::whenLabel() const {
    // The order of this list is the order of preference; pointers avoid copying the optionals,
    // hence the double dereference below.
    for (const auto* time : {&startTime, &scheduledFor, &createdAt}) {
        if (*time) return formatMeetingWhen(**time);
    }
    return QString();
}

QString MeetingSummary::savedDetail() const {
    const QString lines = segmentCount == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(segmentCount);
    QStringList parts;
    for (const QString& part : {whenLabel(), meetingStatusLabel(status), lines}) {
        if (!part.isEmpty()) parts.append(part);
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

}  // namespace quillon
