// MeetingSummary: a saved meeting as the backend lists it: its id, title, status, participants,
// how many transcript segments it holds, and the times it was created, scheduled for and
// started. The backend's meeting object carries more (agenda, language, audio source, consent,
// keep-audio, error message, end time); the list and the page headers need none of it.
//
// An immutable value, made by fromJson; the meeting recorder keeps it in its state and the
// note-taker and office assistant views show it. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillon {

struct MeetingSummary {
    QString id = QString();
    QString title = QStringLiteral("Untitled meeting");
    QString status = QStringLiteral("draft");
    QString participants = QString();
    int segmentCount = 0;
    std::optional<QDateTime> createdAt = std::nullopt;
    std::optional<QDateTime> scheduledFor = std::nullopt;
    std::optional<QDateTime> startTime = std::nullopt;

    // From one meeting object. Never throws: a missing or null member takes its default (an
    // empty title stays empty), a number or boolean where text belongs is taken in its literal
    // form, an object or list as missing; `segment_count` is a number truncated and kept within
    // 0 and the largest int, anything else 0; a time that is blank or does not parse is none.
    static MeetingSummary fromJson(const Json& object);

    // The first of startTime, scheduledFor and createdAt that is set, as formatMeetingWhen
    // writes it; empty when none is.
    QString whenLabel() const;
    // "05 Mar 2026, 14:07 · Completed · 3 lines": when, status label and line count, with an
    // empty when left out.
    QString savedDetail() const;

    bool operator==(const MeetingSummary&) const = default;
};

}  // namespace quillon
